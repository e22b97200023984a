// The help opened by Help > Use Help: the whole program explained for
// builders, in paragraphs that wrap with the window, which can be resized.
#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* owner);

    // The help as HTML (the resource forms/help/help.html).
    static QString helpHtml();

    QTextBrowser* textBox() const { return text_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextBrowser* text_;
    QPushButton* close_;
};
