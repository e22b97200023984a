// The key filter of the length fields: digits, backspace and one decimal comma.
#pragma once

#include <QChar>
#include <QString>

// Returns the character the field receives for a typed character, or a null
// QChar when it is discarded. A full stop or a comma becomes the comma unless
// the whole current text already holds one (also inside a selection the key
// would replace): dropping a typed comma would turn 2,4 into 24.
QChar FilterLengthKey(const QString& currentText, QChar typed);
