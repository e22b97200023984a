// The full-scale template's choices, remembered from one export to the next
// in the user's settings under "Template/".
#pragma once

#include "TemplateSheets.h"

class QSettings;

// The choices kept in settings, or the defaults: a paper of another name, a
// margin or overlap that is not a number or out of range falls back to its
// default, each on its own. The orientation is "Automatic", "Portrait" or
// "Landscape" under Orientation (without it, a Landscape set true is a
// choice, false leaves it to the program); the layout "fewest" or "centred".
TemplateOptions LoadTemplateOptions(QSettings& settings);
void SaveTemplateOptions(QSettings& settings, const TemplateOptions& options);

// The same in the user's settings (QSettings IniFormat, UserScope, "Vardelo").
TemplateOptions StoredTemplateOptions();
void StoreTemplateOptions(const TemplateOptions& options);
