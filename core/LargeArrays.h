// Large arrays the calculation fills at once (the curve's samples and rows of
// a design of a thousand metres: tens of megabytes).
#pragma once

#include <cstddef>
#include <vector>

// Asks the system to back the reserved room of a large array with huge pages
// where it can: the first write to each 2 MiB then takes one page fault
// instead of 512, which on a fresh array cost more than the numbers written
// into it. A hint only; arrays under a few megabytes and systems without it
// are left as they are.
void AdviseHugePages(const void* data, std::size_t bytes);

// Reserves room for count elements of v and gives the hint for it.
template <typename T> void ReserveLarge(std::vector<T>& v, std::size_t count)
{
    v.reserve(count);
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}
