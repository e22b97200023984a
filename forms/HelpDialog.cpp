#include "HelpDialog.h"

#include "ClassicFont.h"
#include "FixedTextDialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

QString HelpDialog::helpHtml()
{
    QFile file(QStringLiteral(":/help/help.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

HelpDialog::HelpDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("helpDialog"));
    setWindowTitle(QStringLiteral("Help"));
    setFont(ClassicFont());

    // The text's and the button's object names are what tests find them by.
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("helpText"));
    // The contents' links jump within the text; nothing opens outside.
    text_->setOpenLinks(true);
    text_->setOpenExternalLinks(false);
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    text_->setTabChangesFocus(true);
    text_->document()->setDocumentMargin(10);
    text_->setHtml(helpHtml());

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    // Neither default nor cancel button: Enter closes only while the button
    // has the focus (see eventFilter), and the text has it first.
    close_->setDefault(false);
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, [this] { done(0); });
    close_->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 8, 8);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);

    setTabOrder(text_, close_);
    text_->setFocus();
    // Room for a good line of text; any size the user drags it to.
    setSizeGripEnabled(true);
    setMinimumSize(280, 200);
    resize(620, 560);
}

bool HelpDialog::eventFilter(QObject* watched, QEvent* event)
{
    return CloseButtonTakesKey(close_, watched, event) || QDialog::eventFilter(watched, event);
}

void HelpDialog::keyPressEvent(QKeyEvent* event)
{
    if (!TextDialogTakesKey(this, event))
        QDialog::keyPressEvent(event);
}
