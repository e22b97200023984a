// A prompts double for printing: answers the print and printer-setup dialogs
// from lists and fails the test on any other question.
#pragma once

#include "Prompts.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include <functional>
#include <vector>

class SetupAnswerPrompts : public Prompts {
public:
    std::vector<bool> setupAnswers;           // one per setup dialog; missing ones cancel
    std::function<void(QPrinter&)> configure; // what a confirmed setup chooses
    int setupCalls = 0;
    std::vector<bool> printAnswers; // one per print dialog; missing ones cancel
    int copies = 0;                 // set by a confirmed print dialog when above 0
    int printCalls = 0;

    bool printerSetup(QPrinter& printer) override {
        const bool confirm =
            size_t(setupCalls) < setupAnswers.size() && setupAnswers[size_t(setupCalls)];
        ++setupCalls;
        if (confirm && configure)
            configure(printer);
        return confirm;
    }
    std::optional<QString> openFile(const FileDialogRequest&) override {
        ADD_FAILURE() << "unexpected open dialog";
        return std::nullopt;
    }
    std::optional<QString> saveFile(const FileDialogRequest&) override {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
    bool askYesNo(const QString& text, const QString&) override {
        ADD_FAILURE() << "unexpected question " << text.toStdString();
        return false;
    }
    void showMessage(const QString& text, const QString&) override {
        ADD_FAILURE() << "unexpected message " << text.toStdString();
    }
    bool printDialog(QPrinter& printer) override {
        const bool confirm =
            size_t(printCalls) < printAnswers.size() && printAnswers[size_t(printCalls)];
        ++printCalls;
        if (confirm) {
            if (configure)
                configure(printer);
            if (copies > 0)
                printer.setCopyCount(copies);
        }
        return confirm;
    }
};

// A4 portrait as a 600-dpi PDF file.
inline void UseA4Pdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setResolution(600);
}
