/*
 * Drives QtPrompts through the real Qt dialogs it opens. Each prompt blocks in a modal event loop,
 * so a test first arms whenShown, then calls the prompt. Inside that loop a poll timer finds the
 * active modal widget of the wanted type, runs the test's action on it, and arms a three-second
 * watchdog that rejects anything left open. FileDialogSeen and look() copy a file dialog's
 * settings while it is still open, so they can be checked after the prompt returns.
 */
#include "QtPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs act on the modal dialog of type D as soon as it is shown. act must
// close the dialog; a dialog that never shows up fails the test.
template <class D> void whenShown(std::function<void(D*)> act)
{
    // The poll timer is owned by the application and deletes itself once the
    // dialog was found or given up on.
    auto* poll = new QTimer(qApp);
    // 10 ms between polls and 200 attempts give up after about two seconds.
    poll->setInterval(10);
    // attempts lives in the mutable lambda, so the count carries over between timeouts. With poll
    // as the context object, the connection ends when the timer is deleted.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, attempts = 0]() mutable {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopped before act so it cannot fire again inside a nested event loop that act may
            // start; deleteLater frees it once this slot returns.
            poll->stop();
            poll->deleteLater();
            // A dialog that stays open, or a further one opened from inside
            // act (a question of Qt's own, say), would block the test for ever.
            QTimer::singleShot(3000, dialog, [dialog] {
                // The watchdog uses the dialog as its context, so it is dropped if the dialog is
                // destroyed within three seconds.
                auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ADD_FAILURE()
                    << "still open after 3 s: "
                    << (other ? other->windowTitle() : dialog->windowTitle()).toStdString();
                // A second dialog sits on top, so it is rejected first. The original is rejected
                // on a later event-loop pass, after the nested loop unwinds.
                if (other && other != dialog)
                    other->reject();
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            });
            act(dialog);
            return;
        }
        if (++attempts > 200) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the dialog never appeared";
        }
    });
    poll->start();
}

struct FileDialogSeen {
    QString title;
    QStringList nameFilters;
    QString selectedNameFilter;
    // The defaults differ from the expected values, so a passing check proves look() overwrote
    // them. "unset" tells an untouched suffix apart from an empty one.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    bool confirmsOverwrite = true;
    QString defaultSuffix = "unset";
    QStringList selectedFiles;
};

void look(QFileDialog* dialog, FileDialogSeen* seen)
{
    seen->title = dialog->windowTitle();
    seen->nameFilters = dialog->nameFilters();
    seen->selectedNameFilter = dialog->selectedNameFilter();
    seen->acceptMode = dialog->acceptMode();
    seen->fileMode = dialog->fileMode();
    // Stored as the inverse of the DontConfirmOverwrite option.
    seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    seen->defaultSuffix = dialog->defaultSuffix();
    seen->selectedFiles = dialog->selectedFiles();
}

class QtPromptsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // No parent widget, so the dialogs open as top-level windows.
    QtPrompts prompts{nullptr};

    void makeFile(const QString& name)
    {
        QFile f(dir.filePath(name));
        // The file holds "old" so it exists when the save dialog proposes its name.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
};

TEST_F(QtPromptsTest, SaveDialogProposesTheNameAndLeavesOverwriteAndExtensionToTheCommand)
{
    makeFile("Curve.csv");
    FileDialogSeen seen;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        look(dialog, &seen);
        dialog->selectFile(dir.filePath("Curve.csv"));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
    });
    // The filter is description|pattern pairs and the index counts from 1, so 1 selects "csv files
    // (*.csv)". "*.*" is shown as "*".
    const auto chosen = prompts.saveFile(
        {QString(), "csv files (*.csv)|*.csv|All files (*.*)|*.*", 1, dir.filePath("Curve.csv")});

    ASSERT_TRUE(chosen.has_value()) << "an existing file is returned without Qt's own question";
    EXPECT_EQ(*chosen, dir.filePath("Curve.csv"));
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    EXPECT_FALSE(seen.confirmsOverwrite);
    EXPECT_EQ(seen.defaultSuffix, QString());
    EXPECT_EQ(seen.nameFilters, QStringList({"csv files (*.csv)", "All files (*)"}));
    EXPECT_EQ(seen.selectedNameFilter, "csv files (*.csv)");
    EXPECT_EQ(seen.selectedFiles, QStringList{dir.filePath("Curve.csv")});
}

TEST_F(QtPromptsTest, OpenDialogShowsTitleAndFilterIndexAndAcceptsAMissingFile)
{
    FileDialogSeen seen;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        look(dialog, &seen);
        // Typed into the name field, as a user names a file that does not
        // exist yet; selectFile() races with the dialog's background listing,
        // which may put the proposed name back.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("typed.ini"));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
    });
    const auto chosen = prompts.openFile(
        {"Open", "ini files (*.ini)|*.ini|All files (*.*)|*.*", 2, dir.filePath("Designs.ini")});

    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath("typed.ini"));
    EXPECT_EQ(seen.title, "Open");
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    // AnyFile lets the dialog accept a name that does not exist yet.
    EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(seen.selectedNameFilter, "All files (*)");
}

TEST_F(QtPromptsTest, CancelledFileDialogGivesNothing)
{
    // Rejecting the dialog makes saveFile return an empty optional.
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(prompts.saveFile({"Save As", "ini files (*.ini)|*.ini", 1, dir.filePath("a.ini")})
                     .has_value());
}

TEST_F(QtPromptsTest, QuestionHasYesAndNoAndNoIcon)
{
    // whenShown is armed anew for each answer, because its poll timer deletes itself after one
    // dialog.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        QString text, title;
        // Starts as Warning, so reading NoIcon proves the box set its own icon.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QMessageBox::StandardButtons buttons;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(button)->click();
        });
        const bool yes = prompts.askYesNo("File already exists. Overwrite?", "Question");
        EXPECT_EQ(yes, button == QMessageBox::Yes);
        EXPECT_EQ(text, "File already exists. Overwrite?");
        EXPECT_EQ(title, "Question");
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

TEST_F(QtPromptsTest, MessageHasOneOkButtonAndNoIcon)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    prompts.showMessage("File does not exist.", "File Error");
    EXPECT_EQ(text, "File does not exist.");
    EXPECT_EQ(title, "File Error");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::Ok);

    // A name with control characters or markup is shown as it is, escaped.
    Qt::TextFormat format = Qt::RichText;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    prompts.showMessage("The file <b>\x1b]0;x\x07.ini could not be written", "File Error");
    // The markup stays literal and the escape and bell bytes appear as backslash sequences.
    EXPECT_EQ(text, "The file <b>\\x1b]0;x\\x07.ini could not be written");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(QtPromptsTest, PrintDialogsOfferNoPageRangeAndReportCancel)
{
    QPrinter printer;
    // printDialog is tried first, then printerSetup. Both are rejected, and both must return false
    // and hide the range, selection and current-page choices.
    for (const bool setup : {false, true}) {
        QAbstractPrintDialog::PrintDialogOptions options;
        QString title;
        whenShown<QPrintDialog>([&](QPrintDialog* dialog) {
            options = dialog->options();
            title = dialog->windowTitle();
            dialog->reject();
        });
        EXPECT_FALSE(setup ? prompts.printerSetup(printer) : prompts.printDialog(printer));
        EXPECT_FALSE(options.testFlag(QAbstractPrintDialog::PrintPageRange));
        EXPECT_FALSE(options.testFlag(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(options.testFlag(QAbstractPrintDialog::PrintCurrentPage));
        if (setup) {
            // Only the setup dialog's title is checked.
            EXPECT_EQ(title, "Print Setup");
        }
    }
}

} // namespace
