// A small modal dialog showing a fixed, read-only text and a "Close" button.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class QKeyEvent;

// The keys of a dialog that only shows text: Enter on the Close button
// presses it, Escape closes the dialog, Enter in the text does nothing.
// Each returns true when it took the event.
bool CloseButtonTakesKey(QPushButton* close, QObject* watched, QEvent* event);
bool TextDialogTakesKey(QDialog* dialog, QKeyEvent* event);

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
