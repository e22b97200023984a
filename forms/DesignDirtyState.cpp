/*
 * Two designs match when both or neither are in metres and each text gives the same number or,
 * when not both parse, the same trimmed text.
 */
#include "DesignDirtyState.h"

#include "NumText.h"

bool SameDesign(const DesignInputs& a, const DesignInputs& b)
{
    if ((a.unit == Unit::Metres) != (b.unit == Unit::Metres))
        return false;
    for (size_t i = 0; i < a.texts.size(); ++i) {
        const auto x = ParseNumber(a.texts[i]);
        const auto y = ParseNumber(b.texts[i]);
        if (x && y ? *x != *y : a.texts[i].trimmed() != b.texts[i].trimmed())
            return false;
    }
    return true;
}
