// Every modal question the main window asks goes through this interface.
#pragma once

#include "TemplateSheets.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// A file dialog as the commands describe it. The filter is written as
// "text|pattern|text|pattern" pairs ("ini files (*.ini)|*.ini|All files (*.*)|*.*");
// filterIndex counts its entries from 1.
struct FileDialogRequest {
    QString title; // empty: the platform's default title
    QString filter;
    int filterIndex = 1;
    QString fileName; // proposed path
    // Where given, receives the entry of the filter that the file was chosen
    // under (from 1), for commands whose filters choose a format too.
    int* chosenFilterIndex = nullptr;
};

// The answers to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

class Prompts {
public:
    virtual ~Prompts() = default;

    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // A question with the buttons Save, Discard and Cancel, asked before a
    // command would drop changes that are not in a file.
    virtual SaveChoice askSaveChanges(const QString& text, const QString& caption) = 0;
    // A message with one OK button and no icon.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // The print dialog: configures printer (copies included); false on cancel.
    virtual bool printDialog(QPrinter& printer) = 0;
    // Printer and paper choice: configures printer; false on cancel.
    virtual bool printerSetup(QPrinter& printer) = 0;
    // The full-scale template's paper, orientation, margin, overlap and
    // one-piece choice, starting from proposed; describe tells, for the
    // choices as they stand, what the template will be ("6 sheets of A4
    // portrait") or why it cannot be. Nothing when the user cancels.
    virtual std::optional<TemplateOptions>
    templateOptions(const TemplateOptions& proposed,
                    const std::function<QString(const TemplateOptions&)>& describe) = 0;
};
