// Texts from outside (file names, values read from a file) made safe to show
// on a terminal or in a message box.
#pragma once

#include <QString>

// The text with every control character (C0, DEL and C1) written as "\xNN",
// e.g. ESC as "\x1b": an escape sequence in a file name or a design value
// shows as text instead of retitling or clearing the terminal.
QString EscapeControls(const QString& text);
