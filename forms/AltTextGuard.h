// Keeps an Alt+letter out of the window's inputs: a typed Alt+key that no
// menu's mnemonic took is no text for a field (Qt's line edits and combo
// boxes would take its letter).
#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// True for a key press with Alt (without Control: AltGr on some systems is
// Control+Alt and types real characters) that carries a text.
bool IsAltText(const QKeyEvent* key);

class AltTextGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Guards every line edit and combo box inside root, as they are now.
    void guardInputsOf(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
