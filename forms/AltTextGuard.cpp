#include "AltTextGuard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

bool IsAltText(const QKeyEvent* key)
{
    return (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
           !key->text().isEmpty();
}

void AltTextGuard::guardInputsOf(QWidget* root)
{
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    // A combo box would jump to the item the letter starts.
    for (QComboBox* combo : root->findChildren<QComboBox*>())
        combo->installEventFilter(this);
}

bool AltTextGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Only the key press: the shortcut override before it is how a menu's
    // mnemonic still opens its menu from inside a field.
    if (event->type() == QEvent::KeyPress && IsAltText(static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
