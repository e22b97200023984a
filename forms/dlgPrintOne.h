// "Print 1:1": the full-scale print dialog. Shows the sheets the curve needs,
// lets the user drag the curve's outline into place and prints it tiled.
#pragma once

#include "Cdraw.h"
#include "FullScalePlan.h"
#include "FullScalePrint.h"
#include "PageTiling.h"
#include "PlotImageWidget.h"

#include <QDialog>

#include <memory>
#include <vector>

class Prompts;
class QPrinter;
class QLabel;
class QPushButton;

// What the dialog's handlers share; readable by tests through state().
struct PrintOneState {
    std::vector<CurvePoint> curvePoints; // upright copy of the right half, vertex first
    int pointCount = 0;
    float curveScale = 1000.0f; // paper millimetres per curve unit
    bool printerReady = false;
    bool firstPaint = true;
    SheetMetrics sheet;
    CurveSizeMm curve;
    PreviewLayout preview;
    FullScaleRequest request; // of the last setup that made the dialog ready
    QPoint grab;              // pointer in imgCurve when the drag entered it
    std::vector<PageTile> tiles;
};

class TPrintOneForm : public QDialog {
    Q_OBJECT
public:
    // The points are copied; the caller keeps ownership of its array. The
    // printer setup goes through prompts; both prompts and printer must
    // outlive the dialog.
    TPrintOneForm(QWidget* owner, const CurvePoint* points, int count, float scale,
                  Prompts& prompts, QPrinter& printer);
    ~TPrintOneForm() override;

    const PrintOneState& state() const { return state_; }

    QWidget* panImg = nullptr;
    // Says why there is no preview (no curve, no usable printer) in place of
    // an empty panel.
    QLabel* lblNotReady = nullptr;
    PlotImageWidget* imgPaper = nullptr;
    PlotImageWidget* imgCurve = nullptr;
    QWidget* panButtons = nullptr;
    QPushButton* btnSetupDlg = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

    // Offers the printer setup once, the first time the dialog is shown.
    void FormPaint();
    // Printer choice, then the preview and the overlay in the top-left corner.
    void btnSetupDlgClick();
    // Prints the curve where the overlay lies; does nothing unless ready.
    void btnPrintClick();
    void btnCloseClick();
    // What the last Print did, for the main window to tell: "5 sheets printed
    // to /home/u/trough-Template.pdf"; empty when nothing was printed.
    const QString& printedSummary() const { return printedSummary_; }
    // Rebuilds the tiles from the overlay's current position.
    void BuildTiles();
    void FreeTiles();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way of closing (Close, the title bar, Escape) ends here.
    void done(int result) override;

private:
    void FormClose();
    // The plan's input as the printer and the preview panel stand now.
    FullScaleRequest planRequest() const;
    void layoutPanels();
    void setClientSize(QSize size);
    void moveOverlay(QPoint pointer);

    Prompts& prompts_;
    QPrinter& printer_;
    PrintOneState state_;
    bool setupAvailable_ = true; // the setup dialog exists until the form closes
    std::unique_ptr<CDraw> paperDraw_;
    std::unique_ptr<CDraw> curveDraw_;
    QString printedSummary_;
    bool dragging_ = false;
    bool pointerInside_ = false;
};
