// The Build tab's results beyond the workshop numbers: the bent sheet against
// the parabola and the light on the receiver tube, with the advice on the
// beam spacing. Computed after OK off the window's thread (AnalysisRunner),
// with a progress bar and Cancel when it takes a while.
//
// The panel itself is the status line (what is computed, the progress and
// Cancel); its two pages, the bent sheet and the light on the tube, are
// placed by the Build tab, which takes them over.
#pragma once

#include "DesignCalc.h"
#include "SheetAnalysis.h"
#include "SmallChart.h"

#include <QWidget>

#include <memory>
#include <optional>

class AnalysisRunner;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// A SmallChart on screen, or a line of text in its place.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);
    void setChart(SmallChart chart);
    // No chart: the text in the middle ("" leaves the area empty).
    void setText(const QString& text);
    const std::optional<SmallChart>& chart() const { return chart_; }
    QSize sizeHint() const override { return {320, 190}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SmallChart> chart_;
    QString text_;
};

class SheetResultsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SheetResultsPanel(QWidget* parent = nullptr);
    ~SheetResultsPanel() override;

    // The receiver tube's diameter in the display unit; empty: the smallest
    // receiver diameter rounded up to a whole millimetre.
    QLineEdit* tubeDiameterEdit;
    QPushButton* cancelButton;
    QProgressBar* progressBar;
    // The pages: owned by the panel until placed in another widget.
    QWidget* sheetPage;
    QWidget* opticsPage;

    // Sets the tube's text in the unit, e.g. from a design file.
    void setTubeDiameterText(const QString& text, Unit unit);
    // Converts the tube's text to the new unit and shows the results in it.
    void switchUnit(Unit unit);

    // Forgets the results shown and starts computing those of a calculated
    // design (input is what OK calculated it from; the advisor recalculates
    // it with other spacings). opticalErrorMrad: the Build tab's input, or
    // nothing and opticalErrorProblem when it is not a number. A run still
    // going is cancelled and its results are dropped.
    void analyse(std::shared_ptr<const DesignResult> design, const DesignInput& input,
                 std::optional<double> opticalErrorMrad, const QString& opticalErrorProblem,
                 Unit unit);
    // Cancels a run and forgets the results (Clear View).
    void clear();
    // Cancels the running computation; what it had not shown yet is dropped.
    void cancel();

    bool running() const;
    // The bent sheet of the shown design once solved or refused; null before,
    // while it is computed and after Clear View or Cancel.
    const SheetAnalysis* sheet() const { return sheet_.get(); }
    // The solved sheet's deviation curve (BentSheetDeviationCurve), made
    // with it on the run's thread; null when there is none.
    const std::vector<BentSheetDeviationPoint>* sheetCurve() const { return curve_.get(); }
    // The optics of the shown design once done or refused; null before.
    const OpticsAnalysis* optics() const { return optics_.get(); }
    // The focal height (metres) of the design the results are of.
    double focalHeight() const { return design_ ? design_->focalHeight : 0.0; }
    // The status line: what is computed, or why something is not.
    QString statusText() const;
    // The advisor's line as shown.
    QString adviceText() const;
    AnalysisRunner* runner() const { return runner_; }

signals:
    // The bent sheet was solved, refused or forgotten: the plot redraws.
    void sheetChanged();
    // A run has ended, with its results or without them.
    void analysisFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStatusRow();
    void buildSheetPage();
    void buildOpticsPage();
    void connectRunner();
    void showSheet();
    void showOptics();
    // The optics table beside its chart where the page is wide enough for
    // all its columns and the chart, else above it.
    void arrangeOptics();
    void showStatus();

    AnalysisRunner* runner_;
    Unit unit_ = Unit::Millimetres;
    std::shared_ptr<const DesignResult> design_;
    // Shared with the run that made them: the optics trace the sheet on the
    // run's thread while the window shows it.
    std::shared_ptr<const SheetAnalysis> sheet_;
    std::shared_ptr<const std::vector<BentSheetDeviationPoint>> curve_;
    std::shared_ptr<const OpticsAnalysis> optics_;
    bool cancelled_ = false; // the last run was cancelled before its end
    QString stage_;          // what is being computed
    QString problem_;        // why the optics were not computed, when they were not

    QLabel* statusLabel;
    QLabel* tubeUnitLabel;
    QTableWidget* sheetTable;
    ChartWidget* deviationChart;
    QTableWidget* opticsTable;
    ChartWidget* interceptChart;
    QBoxLayout* opticsRow;
    QLabel* adviceLabel;
};
