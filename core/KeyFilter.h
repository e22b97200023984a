// The key filter of the length fields: digits, backspace and one decimal comma.
#pragma once

#include <QChar>
#include <QString>

// Returns the character the field receives for a typed character, or a null
// QChar when it is discarded. A full stop becomes a comma unless the whole
// current text already holds one (also inside a selection the key would
// replace); a typed comma itself is discarded, so the only way to type the
// separator is the full stop.
QChar FilterLengthKey(const QString& currentText, QChar typed);
