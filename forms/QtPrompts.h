// The prompts of the main window as real Qt dialogs and message boxes.
#pragma once

#include "Prompts.h"

class QtPrompts : public Prompts {
public:
    // The dialogs are modal over parent (may be null).
    explicit QtPrompts(QWidget* parent);

    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    SaveChoice askSaveChanges(const QString& text, const QString& caption) override;
    void showMessage(const QString& text, const QString& caption) override;
    bool printDialog(QPrinter& printer) override;
    bool printerSetup(QPrinter& printer) override;
    std::optional<TemplateOptions>
    templateOptions(const TemplateOptions& proposed,
                    const std::function<QString(const TemplateOptions&)>& describe) override;

private:
    QWidget* parent_;
};
