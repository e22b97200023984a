/*
 * Implements Prompts with modal Qt dialogs over parent_. Open and save both go through one
 * QFileDialog helper. Both print prompts go through another helper and differ only in title.
 * Questions use QMessageBox, with the clicked button mapped to the interface's answer. Each call
 * builds, runs and discards its own dialog, so only what the QPrinter keeps carries from one
 * prompt to the next.
 */
#include "QtPrompts.h"

#include "FileNames.h"
#include "ShownText.h"
#include "TemplateOptionsDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(mode);
    // Open accepts a typed name of a missing file too: the command itself
    // reports "File does not exist.".
    dialog.setFileMode(QFileDialog::AnyFile);
    // The commands ask about replacing a file and add extensions themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An empty default suffix keeps the dialog from appending an extension to a typed name.
    dialog.setDefaultSuffix(QString());

    const QStringList filters = NameFiltersFromPairs(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1; a value outside 1..count falls back to the first filter, so
        // index 3 with two filters selects filters[0].
        const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                              ? request.filterIndex - 1
                              : 0;
        dialog.selectNameFilter(filters[index]);
    }
    if (!request.fileName.isEmpty()) {
        const QFileInfo proposed(request.fileName);
        // The proposed path is split into the folder the dialog opens in and the name preselected
        // there.
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selection, or an empty one, is treated like a cancel.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    if (request.chosenFilterIndex)
        *request.chosenFilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return chosen.first();
}

bool runPrintDialog(QWidget* parent, QPrinter& printer, const QString& title)
{
    QPrintDialog dialog(&printer, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // No page range or selection to choose. Printing to a file stays on: on
    // this system it is the PDF printer, the only one when none is installed.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

QtPrompts::QtPrompts(QWidget* parent) : parent_(parent) {}

std::optional<QString> QtPrompts::openFile(const FileDialogRequest& request)
{
    return runFileDialog(parent_, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPrompts::saveFile(const FileDialogRequest& request)
{
    return runFileDialog(parent_, request, QFileDialog::AcceptSave);
}

bool QtPrompts::askYesNo(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, EscapeControls(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    // Plain-text format keeps the question from being interpreted as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

SaveChoice QtPrompts::askSaveChanges(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    box.setDefaultButton(QMessageBox::Save);
    // Escape gives Cancel, and any result other than Save or Discard falls to the default branch
    // and cancels.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

void QtPrompts::showMessage(const QString& text, const QString& caption)
{
    // Messages name files and quote values: plain text, control characters
    // escaped, so that a name can neither format nor garble the message.
    QMessageBox box(QMessageBox::NoIcon, caption, EscapeControls(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPrompts::printDialog(QPrinter& printer)
{
    // An empty title leaves the print dialog's own title in place.
    return runPrintDialog(parent_, printer, {});
}

bool QtPrompts::printerSetup(QPrinter& printer)
{
    // Print Setup is the same print dialog under another title, so it configures the printer in
    // the same way.
    return runPrintDialog(parent_, printer, QStringLiteral("Print Setup"));
}

std::optional<TemplateOptions>
QtPrompts::templateOptions(const TemplateOptions& proposed,
                           const std::function<QString(const TemplateOptions&)>& describe)
{
    TemplateOptionsDialog dialog(parent_, proposed, describe);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}
