// Text handed to a file being written (WriteStreamAtomically) in pieces of
// 64 KiB: a file of a million marks is never held whole, and the system is
// called once per piece, not once per number.
#pragma once

#include "AtomicFile.h"

#include <cstring>
#include <memory>
#include <string_view>

class TextChunks {
public:
    explicit TextChunks(const AtomicWrite& write) : write_(write) {}
    TextChunks(const TextChunks&) = delete;
    TextChunks& operator=(const TextChunks&) = delete;

    void append(std::string_view text)
    {
        if (text.size() > kSize - used_) {
            pass();
            if (text.size() > kSize) {
                if (ok_)
                    ok_ = write_(text.data(), qsizetype(text.size()));
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void append(char c)
    {
        if (used_ == kSize)
            pass();
        buffer_[used_++] = c;
    }
    // Room for n more bytes (at most 1 KiB) at the returned place; the
    // caller writes there and then says where it stopped with wrote().
    char* room(size_t n)
    {
        if (n > kSize - used_)
            pass();
        return buffer_.get() + used_;
    }
    void wrote(const char* end) { used_ = size_t(end - buffer_.get()); }

    // Hands over what is left; false when a write failed.
    bool finish()
    {
        pass();
        return ok_;
    }

private:
    void pass()
    {
        if (ok_ && used_ > 0)
            ok_ = write_(buffer_.get(), qsizetype(used_));
        used_ = 0;
    }

    const AtomicWrite& write_;
    static constexpr size_t kSize = 1 << 16;
    std::unique_ptr<char[]> buffer_{new char[kSize]};
    size_t used_ = 0;
    bool ok_ = true;
};
