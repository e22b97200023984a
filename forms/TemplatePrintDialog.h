// "Print 1:1": the full-scale print dialog. Shows the sheets the template
// needs on the chosen printer's paper, lets the user drag the curve into
// place on them and prints the template: the overview, then every sheet that
// carries some of the curve, exactly as the PDF export draws them.
#pragma once

#include "PlotImageWidget.h"
#include "TemplatePreview.h"
#include "TemplateSheets.h"

#include <QDialog>

class Prompts;
class QPrinter;
class QLabel;
class QPushButton;

// What the dialog's handlers share; readable by tests through state().
struct TemplatePrintState {
    TemplateRequest request; // the design; paper, margin and placement follow the printer
    bool printerReady = false;
    bool firstShow = true;
    TemplatePlan plan; // of the last setup or placement, ready when printerReady
    TemplatePreview preview;
    QPoint grab; // pointer in curveOverlay when the drag entered it
};

class TemplatePrintDialog : public QDialog {
    Q_OBJECT
public:
    // The printer setup goes through prompts; both prompts and printer must
    // outlive the dialog.
    TemplatePrintDialog(QWidget* owner, TemplateRequest request, Prompts& prompts,
                        QPrinter& printer);
    ~TemplatePrintDialog() override;

    const TemplatePrintState& state() const { return state_; }

    QWidget* previewPanel = nullptr;
    // Says why there is no preview (no curve, no usable printer, too many
    // sheets) in place of an empty panel.
    QLabel* notReadyLabel = nullptr;
    PlotImageWidget* sheetsImage = nullptr;
    PlotImageWidget* curveOverlay = nullptr;
    QWidget* buttonPanel = nullptr;
    // How many sheets will print, on which paper.
    QLabel* sheetsLabel = nullptr;
    QPushButton* setupButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;

    // Offers the printer setup once, the first time the dialog is shown.
    void onFirstShow();
    // Printer choice, then the plan for its paper and the preview with the
    // curve centred on the sheets.
    void setUpPrinter();
    // Prints the template as the preview shows it; does nothing unless ready.
    void printTemplate();
    // What the last Print did, for the main window to tell: "5 sheets printed
    // to /home/u/trough-Template.pdf"; empty when nothing was printed.
    const QString& printedSummary() const { return printedSummary_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Plans for the printer as it stands, with the vertex where the user put
    // it (or centred), and shows the result.
    void replan(std::optional<QPointF> vertexMm);
    void showPlan();
    QString sheetsText() const;
    // The overlay left where the user dropped it: the curve goes there.
    void placeFromOverlay();
    void layoutPanels();
    void setClientSize(QSize size);
    void moveOverlay(QPoint pointer);

    Prompts& prompts_;
    QPrinter& printer_;
    TemplatePrintState state_;
    QString printedSummary_;
    int buttonsHeight_ = kButtonsPanelHeight; // the text's lines may need more
    bool dragging_ = false;
    bool pointerInside_ = false;
};
