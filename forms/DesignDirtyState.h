// Whether the design in the window differs from its file (or, before it has
// one, from the start design): compared by value, so a value typed back
// over an edit is no change.
#pragma once

#include "Unit.h"

#include <QString>

#include <array>

// The inputs a design file holds: the unit, then the sheet width, the beam
// spacing, the focal height, the sheet thickness, the rib depth, the
// optical error and the tube diameter (empty: the default) as texts in that
// unit.
struct DesignInputs {
    Unit unit = Unit::Millimetres;
    std::array<QString, 7> texts;
};

// The same unit and every input the same number (a text that is not a
// number: the same text).
bool SameDesign(const DesignInputs& a, const DesignInputs& b);

class DesignDirtyState {
public:
    // The inputs as the file (or the start design) holds them.
    void setSaved(const DesignInputs& inputs) { saved_ = inputs; }
    bool modified(const DesignInputs& now) const { return !SameDesign(saved_, now); }

private:
    DesignInputs saved_;
};
