// A Prompts double for tests: answers from a script, records every request.
//
// Answers are consumed in the order they were scripted, and each must match
// the kind of prompt that arrives (a file choice for a file dialog, Yes or No
// for a question, ...). A prompt with no answer left, or with an answer of
// another kind, fails the running test and is answered as cancel / No.
// Answers left over when the double is destroyed fail the test as well.
#pragma once

#include "Prompts.h"

#include <gtest/gtest.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <deque>
#include <functional>
#include <vector>

class ScriptedPrompts : public Prompts {
public:
    enum class Kind {
        OpenFile,
        SaveFile,
        YesNo,
        SaveChanges,
        Message,
        PrintDialog,
        PrinterSetup,
        TemplateOptions
    };

    // One prompt as the code under test asked for it.
    struct Request {
        Kind kind;
        QString title; // file dialogs
        QString filter;
        int filterIndex = 0;
        QString fileName;
        QString text; // questions and messages; what the template options describe
        QString caption;
        std::optional<TemplateOptions> proposed; // template options
    };

    using PrinterConfig = std::function<void(QPrinter&)>;

    ~ScriptedPrompts() override
    {
        for (const Answer& a : answers_)
            ADD_FAILURE() << "scripted answer never asked for: " << answerName(a.kind);
    }

    // --- the script -------------------------------------------------------
    // A file dialog (open or save) returns path.
    ScriptedPrompts& choose(const QString& path) { return push({AnswerKind::File, true, path}); }
    // A file dialog returns path, chosen under the filter entry filterIndex (from 1).
    ScriptedPrompts& chooseWithFilter(const QString& path, int filterIndex)
    {
        Answer answer{AnswerKind::File, true, path};
        answer.filterIndex = filterIndex;
        return push(std::move(answer));
    }
    // A file dialog is cancelled.
    ScriptedPrompts& cancelFile() { return push({AnswerKind::File, false}); }
    ScriptedPrompts& answerYes() { return push({AnswerKind::YesNo, true}); }
    ScriptedPrompts& answerNo() { return push({AnswerKind::YesNo, false}); }
    // The question about unsaved changes is answered with Save, Discard or Cancel.
    ScriptedPrompts& answerSave() { return pushChoice(SaveChoice::Save); }
    ScriptedPrompts& answerDiscard() { return pushChoice(SaveChoice::Discard); }
    ScriptedPrompts& answerCancel() { return pushChoice(SaveChoice::Cancel); }
    // A message box is closed with OK.
    ScriptedPrompts& acknowledge() { return push({AnswerKind::Message, true}); }
    // The print dialog is confirmed after configure (if any) has set up the printer.
    ScriptedPrompts& confirmPrint(PrinterConfig configure = {})
    {
        return push({AnswerKind::Print, true, {}, std::move(configure)});
    }
    ScriptedPrompts& cancelPrint() { return push({AnswerKind::Print, false}); }
    ScriptedPrompts& confirmPrinterSetup(PrinterConfig configure = {})
    {
        return push({AnswerKind::PrinterSetup, true, {}, std::move(configure)});
    }
    ScriptedPrompts& cancelPrinterSetup() { return push({AnswerKind::PrinterSetup, false}); }
    // The template options are confirmed as chosen (nothing: as proposed).
    ScriptedPrompts& chooseTemplateOptions(std::optional<TemplateOptions> chosen = std::nullopt)
    {
        Answer answer{AnswerKind::TemplateOptions, true};
        answer.options = chosen;
        return push(std::move(answer));
    }
    ScriptedPrompts& cancelTemplateOptions() { return push({AnswerKind::TemplateOptions, false}); }

    // A printer configuration that prints into a PDF file on the given paper
    // (portrait, no margins) at dotsPerInch.
    static PrinterConfig PdfPrinter(const QString& pdfPath,
                                    QPageSize::PageSizeId paper = QPageSize::A4,
                                    int dotsPerInch = 600,
                                    QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        return [=](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            printer.setResolution(dotsPerInch);
            printer.setPageSize(QPageSize(paper));
            printer.setPageOrientation(orientation);
            printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        };
    }

    // --- what happened ----------------------------------------------------
    const std::vector<Request>& requests() const { return requests_; }
    bool allAnswersUsed() const { return answers_.empty(); }

    // --- Prompts ----------------------------------------------------------
    std::optional<QString> openFile(const FileDialogRequest& request) override
    {
        return fileDialog(Kind::OpenFile, request);
    }
    std::optional<QString> saveFile(const FileDialogRequest& request) override
    {
        return fileDialog(Kind::SaveFile, request);
    }
    bool askYesNo(const QString& text, const QString& caption) override
    {
        requests_.push_back({Kind::YesNo, {}, {}, 0, {}, text, caption, {}});
        return next(AnswerKind::YesNo, text).accept;
    }
    SaveChoice askSaveChanges(const QString& text, const QString& caption) override
    {
        requests_.push_back({Kind::SaveChanges, {}, {}, 0, {}, text, caption, {}});
        const Answer answer = next(AnswerKind::SaveChanges, text);
        return answer.accept ? answer.choice : SaveChoice::Cancel;
    }
    void showMessage(const QString& text, const QString& caption) override
    {
        requests_.push_back({Kind::Message, {}, {}, 0, {}, text, caption, {}});
        next(AnswerKind::Message, text);
    }
    bool printDialog(QPrinter& printer) override
    {
        requests_.push_back({Kind::PrintDialog, {}, {}, 0, {}, {}, {}, {}});
        return answerPrinter(AnswerKind::Print, printer);
    }
    bool printerSetup(QPrinter& printer) override
    {
        requests_.push_back({Kind::PrinterSetup, {}, {}, 0, {}, {}, {}, {}});
        return answerPrinter(AnswerKind::PrinterSetup, printer);
    }
    std::optional<TemplateOptions>
    templateOptions(const TemplateOptions& proposed,
                    const std::function<QString(const TemplateOptions&)>& describe) override
    {
        const Answer answer = next(AnswerKind::TemplateOptions, QStringLiteral("template options"));
        const TemplateOptions chosen = answer.options.value_or(proposed);
        requests_.push_back({Kind::TemplateOptions,
                             {},
                             {},
                             0,
                             {},
                             describe ? describe(chosen) : QString(),
                             {},
                             proposed});
        if (!answer.accept)
            return std::nullopt;
        return chosen;
    }

private:
    enum class AnswerKind {
        File,
        YesNo,
        SaveChanges,
        Message,
        Print,
        PrinterSetup,
        TemplateOptions
    };
    struct Answer {
        Answer(AnswerKind k, bool a, QString p = {}, PrinterConfig c = {})
            : kind(k), accept(a), path(std::move(p)), configure(std::move(c))
        {
        }
        AnswerKind kind;
        bool accept;
        QString path;
        PrinterConfig configure;
        std::optional<TemplateOptions> options;
        int filterIndex = 0; // 0: the filter proposed
        SaveChoice choice = SaveChoice::Cancel;
    };

    static const char* answerName(AnswerKind kind)
    {
        switch (kind) {
        case AnswerKind::File:
            return "file dialog";
        case AnswerKind::YesNo:
            return "yes/no question";
        case AnswerKind::SaveChanges:
            return "save-changes question";
        case AnswerKind::Message:
            return "message";
        case AnswerKind::Print:
            return "print dialog";
        case AnswerKind::PrinterSetup:
            return "printer setup";
        case AnswerKind::TemplateOptions:
            return "template options";
        }
        return "?";
    }

    ScriptedPrompts& pushChoice(SaveChoice choice)
    {
        Answer answer{AnswerKind::SaveChanges, true};
        answer.choice = choice;
        return push(std::move(answer));
    }

    ScriptedPrompts& push(Answer answer)
    {
        answers_.push_back(std::move(answer));
        return *this;
    }

    // The next answer if it is of the expected kind; otherwise a failure and a refusal.
    Answer next(AnswerKind expected, const QString& what)
    {
        if (answers_.empty()) {
            ADD_FAILURE() << "unscripted " << answerName(expected) << ": " << what.toStdString();
            return {expected, false};
        }
        if (answers_.front().kind != expected) {
            ADD_FAILURE() << "a " << answerName(expected) << " arrived (" << what.toStdString()
                          << ") but the script expected a " << answerName(answers_.front().kind);
            return {expected, false};
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    std::optional<QString> fileDialog(Kind kind, const FileDialogRequest& request)
    {
        requests_.push_back({kind,
                             request.title,
                             request.filter,
                             request.filterIndex,
                             request.fileName,
                             {},
                             {},
                             {}});
        const Answer answer = next(AnswerKind::File, request.fileName);
        if (!answer.accept)
            return std::nullopt;
        if (request.chosenFilterIndex)
            *request.chosenFilterIndex =
                answer.filterIndex > 0 ? answer.filterIndex : request.filterIndex;
        return answer.path;
    }

    bool answerPrinter(AnswerKind kind, QPrinter& printer)
    {
        const Answer answer = next(kind, {});
        if (answer.accept && answer.configure)
            answer.configure(printer);
        return answer.accept;
    }

    std::deque<Answer> answers_;
    std::vector<Request> requests_;
};
