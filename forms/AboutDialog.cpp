/*
 * Builds the Info dialog from a fixed list of text lines handed to FixedTextDialog. It then names
 * the text box and the close button, places both at fixed pixel positions and fixes the dialog's
 * size.
 */
#include "AboutDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

// Static, so the lines can be read without building a dialog.
QStringList AboutDialog::aboutLines()
{
    return {
        QStringLiteral("Vardelo"),
        QStringLiteral("Designs parabolic troughs bent from a flat reflector sheet."),
        QString(),
        QStringLiteral("Tested on Debian 12 (Linux)."),
        QString(),
        QStringLiteral("Usage without warranty."),
        QStringLiteral("Check every measure before you cut material;"),
        QStringLiteral("a test print of the 1:1 template shows the scale."),
        QString(),
        QStringLiteral("Version 1.0"),
        QStringLiteral("Built with Qt."),
    };
}

AboutDialog::AboutDialog(QWidget* owner)
    : FixedTextDialog(owner, QStringLiteral("Info"), aboutLines())
{
    setObjectName(QStringLiteral("aboutDialog"));
    // The text's and the button's object names are what tests find them by.
    text_->setObjectName(QStringLiteral("aboutText"));
    // With both scroll bars off, the text box's fixed size has to hold every line, or the last
    // ones cannot be reached.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setGeometry(16, 16, 273, 161);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setGeometry(112, 192, 75, 25);
    setFixedSize(307, 225);
}
