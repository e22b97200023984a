#include "FixedTextDialog.h"

#include "ClassicFont.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

FixedTextDialog::FixedTextDialog(QWidget* owner, const QString& caption, const QStringList& lines)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(caption);
    setFont(ClassicFont());
    setAttribute(Qt::WA_DeleteOnClose, false);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setTabChangesFocus(true);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    // Neither default nor cancel button: Enter closes only while the button
    // has the focus (see keyPressEvent), and the text box has it first.
    close_->setDefault(false);
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, [this] { done(0); });
    close_->installEventFilter(this);
    setTabOrder(text_, close_);
    text_->setFocus();
}

bool CloseButtonTakesKey(QPushButton* close, QObject* watched, QEvent* event)
{
    if (watched == close && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            close->click();
            return true;
        }
    }
    return false;
}

bool TextDialogTakesKey(QDialog* dialog, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape closes, as it does every dialog of a desktop program.
        event->accept();
        dialog->done(0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Reaches the dialog only from the text: nothing happens.
        event->accept();
        return true;
    default:
        return false;
    }
}

bool FixedTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    return CloseButtonTakesKey(close_, watched, event) || QDialog::eventFilter(watched, event);
}

void FixedTextDialog::keyPressEvent(QKeyEvent* event)
{
    if (!TextDialogTakesKey(this, event))
        QDialog::keyPressEvent(event);
}
