#include "HelpDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList HelpDialog::helpLines()
{
    // Trailing blanks are part of the text.
    return {
        QStringLiteral("General:"),
        QStringLiteral("This tool will help you to design a parabolic trough and give you the "),
        QStringLiteral("information you will need to build a simple one on your own."),
        QString(),
        QString(),
        QStringLiteral("Reflector Width: "),
        QStringLiteral(
            "Here you can enter the width of the reflector. The length of the parabolic "),
        QStringLiteral("trough is not necessary."),
        QString(),
        QStringLiteral("Supporting Beams:"),
        QStringLiteral("To stabilize the parabolic shape, it is useful to place some supporting "),
        QStringLiteral("beams along the curve. The middle is always fixed to x=0 and the outer "),
        QStringLiteral("one to the highest point of the reflector."),
        QString(),
        QStringLiteral("Focal Point Height:"),
        QStringLiteral("Vardelo calculates the curve by selecting the damping of the "),
        QStringLiteral(
            "parabola. The height of the focal point is the most important variable you "),
        QStringLiteral("have to select to get good results. The higher this value is, the lower "),
        QStringLiteral("are the shadowing effects. Keep in mind that this will also increase the "),
        QStringLiteral("vulnerability to inaccuracy. A good starting point should be 30cm-1m for "),
        QStringLiteral("1mX2m base frames and 3/4\" absorbers."),
        QString(),
        QStringLiteral("Parabola Width:"),
        QStringLiteral("Is the shortest distance between both ends of the reflector. You can use "),
        QStringLiteral("this as a starting point for the width of the base frame."),
        QStringLiteral(" "),
    };
}

HelpDialog::HelpDialog(QWidget* owner) : FixedTextDialog(owner, QStringLiteral("Help"), helpLines())
{
    setObjectName(QStringLiteral("helpDialog"));
    // The text's and the button's object names are what tests find them by.
    text_->setObjectName(QStringLiteral("memHelp"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    close_->setObjectName(QStringLiteral("btnClose"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("buttonPanel"));
    panel->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 8, 8, 8);
    buttons->addStretch();
    close_->setFixedSize(75, 25);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text_);
    layout->addWidget(panel);
    setFixedSize(365, 311);
}
