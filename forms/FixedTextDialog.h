// A small modal dialog showing a fixed, read-only text and a "Close" button.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class FixedTextDialog : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit* textBox() const { return text_; }
    QPushButton* closeButton() const { return close_; }

protected:
    FixedTextDialog(QWidget* owner, const QString& caption, const QStringList& lines);
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPlainTextEdit* text_;
    QPushButton* close_;
};
