/*
 * Shows what is computed after a design is calculated: the bent sheet's numbers and deviation
 * chart on one page, the optics table, intercept chart and spacing advice on another, and a status
 * line with progress and Cancel on the panel itself. analyse drops the old results through clear,
 * then hands a job to the AnalysisRunner. On the run's thread the sheet is solved and thinned to a
 * curve, which is posted back to sheet_ and curve_; the optics are then traced and posted to
 * optics_. showSheet, showOptics and showStatus rebuild their widgets from sheet_, curve_,
 * optics_, stage_, problem_ and cancelled_, so a unit switch only has to call them again.
 */
#include "SheetResultsPanel.h"

#include "AnalysisRunner.h"
#include "BentSheetPlot.h"
#include "DesignValues.h"
#include "NumText.h"
#include "WorkshopData.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// kSheetColour is used by both the intercept chart and the deviation chart, so the bent sheet has
// the same green in each.
const QColor kParabolaColour(0, 0, 255);
const QColor kSheetColour(0, 140, 0);

// Read-only, whole-row selection, no row numbers, and a fixed row height of one font line plus 4
// pixels; buildSheetPage sizes sheetTable from that same height.
QTableWidget* makeTable(QWidget* parent, const QStringList& headers, const QString& name)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

// A new item for every cell, owned by the table; vertical centring is always added to the
// horizontal alignment given.
void setCell(QTableWidget* table, int row, int column, const QString& text,
             Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

// Lengths of the charts in the display unit.
double shown(double metres, Unit unit)
{
    return static_cast<double>(FromMetres(metres, unit));
}

QString percentText(double share)
{
    // share is a fraction, so 0.1234 gives 12.34 with two decimals.
    return FormatFixed(share * 100.0L, 2);
}

QString diameterText(double metres, Unit unit)
{
    // A diameter that is not finite (infinite or NaN) shows as "none" instead of a number.
    return std::isfinite(metres) ? WorkshopLengthText(metres, unit) : QStringLiteral("none");
}

// Shown in the status line and in both charts while no design has been calculated.
const QString kPressOk =
    QStringLiteral("Press OK to compute the bent sheet and the light on the tube.");

// A row of the optics table: one value for each surface, or one for both.
struct OpticsRow {
    QString label;
    QString ideal;
    QString bent; // null: one value for both surfaces
    QString unit;
};

// Builds the table's rows in a fixed order. both adds a row whose bent text is a null QString,
// which fillOpticsTable spans across both surface columns. each formats one value per surface and
// shows an en dash for a surface that was not traced. tubeFor is each applied to one diameter
// member, picked by member pointer.
std::vector<OpticsRow> opticsRows(const OpticsAnalysis& a, Unit shownUnit)
{
    const QString unit = UnitName(shownUnit);
    std::vector<OpticsRow> rows;
    const auto both = [&](const QString& label, const QString& value, const QString& u) {
        rows.push_back({label, value, QString(), u});
    };
    const auto each = [&](const QString& label, const auto& text, const QString& u) {
        rows.push_back({label, a.idealTraced ? text(a.ideal) : QStringLiteral("\u2013"),
                        a.bentTraced ? text(a.bent) : QStringLiteral("\u2013"), u});
    };
    const auto tubeFor = [&](const QString& label, double RayTraceResult::*diameter) {
        each(
            label, [&](const RayTraceResult& r) { return diameterText(r.*diameter, shownUnit); },
            unit);
    };
    // The label says when the tube diameter was chosen automatically rather than typed.
    both(a.tubeIsDefault ? QStringLiteral("Tube diameter (default)")
                         : QStringLiteral("Tube diameter"),
         WorkshopLengthText(a.tubeDiameter, shownUnit), unit);
    each(
        QStringLiteral("Intercept"),
        [](const RayTraceResult& r) {
            return QStringLiteral("%1 \u00b1 %2")
                .arg(percentText(r.intercept), percentText(r.interceptHalfWidth));
        },
        QStringLiteral("%"));
    tubeFor(QStringLiteral("Tube for 90 %"), &RayTraceResult::diameter90);
    tubeFor(QStringLiteral("Tube for 95 %"), &RayTraceResult::diameter95);
    tubeFor(QStringLiteral("Tube for 99 %"), &RayTraceResult::diameter99);
    // Concentration and shadow are shown once for both surfaces: from the parabola when it was
    // traced, else from the bent sheet.
    const RayTraceResult& any = a.idealTraced ? a.ideal : a.bent;
    both(QStringLiteral("Geometric concentration"), FormatFixed(any.concentration, 1), QString());
    both(QStringLiteral("Shadow of the tube"), percentText(any.shadowShare), QStringLiteral("%"));
    each(
        QStringLiteral("Rays traced"),
        [](const RayTraceResult& r) { return QString::number(r.rays); }, QString());
    both(QStringLiteral("Sun, optical error"),
         QStringLiteral("%1; %2 mrad").arg(SunShapeText(a.sun), FormatFixed(a.opticalErrorMrad, 2)),
         QString());
    return rows;
}

void fillOpticsTable(QTableWidget* table, const std::vector<OpticsRow>& rows)
{
    // Old spans are not removed here; showOptics calls clearSpans before filling.
    table->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const OpticsRow& row = rows[size_t(i)];
        setCell(table, i, 0, row.label);
        setCell(table, i, 1, row.ideal, Qt::AlignRight);
        // One value for both surfaces stands between their columns.
        if (row.bent.isNull()) {
            // Column 1 is merged into column 2, no item is set in column 2, and the value is
            // centred across both.
            table->setSpan(i, 1, 1, 2);
            table->item(i, 1)->setTextAlignment(Qt::AlignCenter);
        } else {
            setCell(table, i, 2, row.bent, Qt::AlignRight);
        }
        setCell(table, i, 3, row.unit);
    }
    table->resizeColumnsToContents();
}

// The intercept over the tube diameter for both surfaces, the chosen tube and
// the target marked.
SmallChart interceptChartOf(const OpticsAnalysis& a, Unit unit)
{
    // Each traced surface gives one series, with diameters in the display unit and intercepts in
    // percent: a point at 0.02 m with intercept 0.93 becomes (20, 93) in millimetres. The vertical
    // line marks the chosen tube and the horizontal line the target. Both axes start at zero and y
    // ends at 100.
    SmallChart chart;
    chart.xTitle = QStringLiteral("Tube diameter [%1]").arg(UnitName(unit));
    chart.yTitle = QStringLiteral("Light on the tube [%]");
    const auto curveOf = [unit](const RayTraceResult& r, const QString& name, const QColor& c) {
        ChartSeries s{name, c, {}};
        for (const InterceptPoint& p : r.curve)
            s.points.emplace_back(shown(p.diameter, unit), p.intercept * 100.0);
        return s;
    };
    if (a.idealTraced)
        chart.series.push_back(curveOf(a.ideal, QStringLiteral("Parabola"), kParabolaColour));
    if (a.bentTraced)
        chart.series.push_back(curveOf(a.bent, QStringLiteral("Bent sheet"), kSheetColour));
    chart.xLine = shown(a.tubeDiameter, unit);
    chart.yLine = a.target * 100.0;
    chart.xMin = 0.0;
    chart.yMin = 0.0;
    chart.yMax = 100.0;
    return chart;
}

} // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    // The 200 pixel minimum width is also what arrangeOptics reserves for the intercept chart.
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartWidget::setChart(SmallChart chart)
{
    // Setting a chart clears the text, and setText clears the chart, so paintEvent draws at most
    // one of them.
    chart_ = std::move(chart);
    text_.clear();
    update();
}

void ChartWidget::setText(const QString& text)
{
    chart_.reset();
    text_ = text;
    update();
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The chart is inset by 4 pixels. With neither a chart nor a text, only the white fill shows.
    if (chart_) {
        PaintSmallChart(painter, QRectF(rect()).adjusted(4, 4, -4, -4), *chart_);
    } else if (!text_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text_);
    }
}

// All widgets are built before connectRunner, because it connects cancelButton. The two show calls
// make both pages start with kPressOk.
SheetResultsPanel::SheetResultsPanel(QWidget* parent)
    : QWidget(parent), runner_(new AnalysisRunner(this))
{
    setObjectName(QStringLiteral("sheetResultsPanel"));
    buildStatusRow();
    buildSheetPage();
    buildOpticsPage();
    connectRunner();
    showSheet();
    showOptics();
}

// What is computed, with the progress and Cancel while it takes a while.
void SheetResultsPanel::buildStatusRow()
{
    // The status row is the panel's own layout. The pages are made without a parent and are laid
    // out by whoever takes them.
    auto* statusRow = new QHBoxLayout(this);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusLabel = new QLabel(kPressOk, this);
    statusLabel->setObjectName(QStringLiteral("sheetStatusLabel"));
    statusLabel->setWordWrap(true);
    // Two lines' room, so that the tabs above keep their height.
    statusLabel->setMinimumHeight(2 * statusLabel->fontMetrics().lineSpacing());
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("sheetProgress"));
    // Values from the runner's progressed signal go straight to setValue, so they are read on this
    // 0 to 1000 scale.
    progressBar->setRange(0, 1000);
    progressBar->setMaximumWidth(160);
    // The bar and Cancel stay hidden until the runner reports that the run is slow.
    progressBar->hide();
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("sheetCancelButton"));
    cancelButton->hide();
    statusRow->addWidget(statusLabel, 1);
    statusRow->addWidget(progressBar);
    statusRow->addWidget(cancelButton);
}

// The bent sheet: its numbers above the deviation across the sheet.
void SheetResultsPanel::buildSheetPage()
{
    // Without a parent, the page belongs to the panel only through the destructor until another
    // widget takes it.
    sheetPage = new QWidget;
    sheetPage->setObjectName(QStringLiteral("sheetPage"));
    auto* sheetColumn = new QVBoxLayout(sheetPage);
    sheetTable = makeTable(
        sheetPage, {QStringLiteral("Quantity"), QStringLiteral("Value"), QStringLiteral("Unit")},
        QStringLiteral("sheetNumbersTable"));
    // Fixed at six times makeTable's row height plus 4 pixels, with no vertical scroll bar, so the
    // table does not grow and the chart gets the rest of the page.
    sheetTable->setFixedHeight(6 * (sheetTable->fontMetrics().height() + 4) + 4);
    sheetTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    deviationChart = new ChartWidget(sheetPage);
    deviationChart->setObjectName(QStringLiteral("deviationChart"));
    sheetColumn->addWidget(sheetTable);
    sheetColumn->addWidget(deviationChart, 1);
}

// The light on the tube: the tube, the numbers of both surfaces beside the
// intercept over the tube diameter, and the advice on the spacing.
void SheetResultsPanel::buildOpticsPage()
{
    opticsPage = new QWidget;
    opticsPage->setObjectName(QStringLiteral("opticsPage"));
    auto* opticsColumn = new QVBoxLayout(opticsPage);
    auto* tubeRow = new QHBoxLayout;
    tubeRow->addWidget(new QLabel(QStringLiteral("Tube Diameter"), opticsPage));
    tubeDiameterEdit = new QLineEdit(opticsPage);
    tubeDiameterEdit->setObjectName(QStringLiteral("tubeDiameterEdit"));
    tubeDiameterEdit->setMaximumWidth(60);
    tubeDiameterEdit->setPlaceholderText(QStringLiteral("auto"));
    tubeDiameterEdit->setToolTip(
        QStringLiteral("The receiver tube's outer diameter. Empty: the smallest receiver "
                       "diameter rounded up to a whole millimetre."));
    // Starts in millimetres, matching unit_'s initial value; setTubeDiameterText, switchUnit and
    // analyse change it.
    tubeUnitLabel = new QLabel(UnitName(Unit::Millimetres), opticsPage);
    tubeRow->addWidget(tubeDiameterEdit);
    tubeRow->addWidget(tubeUnitLabel);
    tubeRow->addStretch(1);
    opticsColumn->addLayout(tubeRow);
    opticsTable = makeTable(opticsPage,
                            {QStringLiteral("Quantity"), QStringLiteral("Parabola"),
                             QStringLiteral("Bent Sheet"), QStringLiteral("Unit")},
                            QStringLiteral("opticsNumbersTable"));
    interceptChart = new ChartWidget(opticsPage);
    interceptChart->setObjectName(QStringLiteral("interceptChart"));
    opticsRow = new QBoxLayout(QBoxLayout::LeftToRight);
    opticsRow->addWidget(opticsTable, 1);
    opticsRow->addWidget(interceptChart, 1);
    opticsColumn->addLayout(opticsRow, 1);
    // The filter passes the page's resize events to the panel, which then calls arrangeOptics.
    opticsPage->installEventFilter(this);

    adviceLabel = new QLabel(opticsPage);
    adviceLabel->setObjectName(QStringLiteral("spacingAdviceLabel"));
    adviceLabel->setWordWrap(true);
    adviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = adviceLabel->font();
    bold.setBold(true);
    adviceLabel->setFont(bold);
    opticsColumn->addWidget(adviceLabel);
}

void SheetResultsPanel::connectRunner()
{
    connect(cancelButton, &QPushButton::clicked, this, &SheetResultsPanel::cancel);
    // The bar restarts at 0 each time a run reports that it is slow.
    connect(runner_, &AnalysisRunner::slow, this, [this] {
        progressBar->setValue(0);
        progressBar->show();
        cancelButton->show();
    });
    connect(runner_, &AnalysisRunner::progressed, progressBar, &QProgressBar::setValue);
    // Clearing stage_ lets showStatus fall through to the outcome, and cancelled_ decides whether
    // that outcome reads "Cancelled".
    connect(runner_, &AnalysisRunner::finished, this, [this](bool cancelled) {
        progressBar->hide();
        cancelButton->hide();
        stage_.clear();
        cancelled_ = cancelled;
        showStatus();
        emit analysisFinished();
    });
}

bool SheetResultsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == opticsPage && event->type() == QEvent::Resize)
        arrangeOptics();
    // The resize is not consumed, so the page still handles it.
    return QWidget::eventFilter(watched, event);
}

// The width the table needs is both frames, room for a vertical scroll bar, and for each column
// the larger of its header hint and its contents hint. The table sits beside the chart when the
// page's inner width holds that width plus the row's spacing plus the chart's minimum width. For
// example, columns of 400, frames of 1 and a 15 pixel scroll bar give 417; with a spacing of 6 and
// the 200 pixel chart, the page needs 623 inner pixels.
void SheetResultsPanel::arrangeOptics()
{
    // Every column as wide as its name and its cells want.
    const QAbstractItemView* view = opticsTable;
    const QHeaderView* header = opticsTable->horizontalHeader();
    int tableWidth =
        2 * opticsTable->frameWidth() + opticsTable->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < opticsTable->columnCount(); ++c)
        tableWidth += std::max(header->sectionSizeHint(c), view->sizeHintForColumn(c));
    const QMargins margins = opticsPage->layout()->contentsMargins();
    const int room = opticsPage->width() - margins.left() - margins.right();
    const bool beside = room >= tableWidth + opticsRow->spacing() + interceptChart->minimumWidth();
    opticsRow->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Above the chart the table shows every row; the page scrolls instead.
    opticsTable->setMinimumHeight(beside ? 0
                                         : 2 * opticsTable->frameWidth() +
                                               header->sizeHint().height() +
                                               opticsTable->verticalHeader()->length());
}

SheetResultsPanel::~SheetResultsPanel()
{
    // The runs' threads end before anything they report to goes.
    runner_->stop();
    // A page placed in another widget is deleted by its new parent; a page never placed has no
    // parent and is deleted here.
    for (QWidget* page : {sheetPage, opticsPage})
        if (!page->parent())
            delete page;
}

bool SheetResultsPanel::running() const
{
    return runner_->running();
}

void SheetResultsPanel::setTubeDiameterText(const QString& text, Unit unit)
{
    // The text is taken as already in the given unit, without conversion. The results are redrawn
    // only when the unit changes.
    tubeDiameterEdit->setText(text);
    if (unit != unit_) {
        unit_ = unit;
        tubeUnitLabel->setText(UnitName(unit));
        showSheet();
        showOptics();
    }
}

void SheetResultsPanel::switchUnit(Unit unit)
{
    if (unit == unit_)
        return;
    // A text that is not a number stays as typed; OK will say so.
    if (const auto value = ParseNumber(tubeDiameterEdit->text())) {
        tubeDiameterEdit->setText(
            LengthText(static_cast<double>(FromMetres(ToMetres(*value, unit_), unit)), unit));
    }
    unit_ = unit;
    tubeUnitLabel->setText(UnitName(unit));
    showSheet();
    showOptics();
}

void SheetResultsPanel::clear()
{
    // The placeholder goes back to "auto" because showOptics replaces it with the default diameter
    // it stands for. sheetChanged tells the plot that the sheet is gone.
    runner_->cancel();
    tubeDiameterEdit->setPlaceholderText(QStringLiteral("auto"));
    design_.reset();
    sheet_.reset();
    curve_.reset();
    optics_.reset();
    problem_.clear();
    cancelled_ = false;
    showSheet();
    showOptics();
    showStatus();
    emit sheetChanged();
}

void SheetResultsPanel::cancel()
{
    runner_->cancel();
}

void SheetResultsPanel::analyse(std::shared_ptr<const DesignResult> design,
                                const DesignInput& input, std::optional<double> opticalErrorMrad,
                                const QString& opticalErrorProblem, Unit unit)
{
    // clear cancels any run still going and drops its results before the new run starts. unit_ is
    // set without converting the tube text, which is read in this unit.
    clear();
    unit_ = unit;
    tubeUnitLabel->setText(UnitName(unit));
    // A missing or unfinished design leaves everything cleared and starts no run.
    if (!design || design->status != DesignResult::Status::Done)
        return;
    design_ = std::move(design);

    OpticsRequest request;
    if (opticalErrorMrad)
        request.opticalErrorMrad = *opticalErrorMrad;
    else
        problem_ = opticalErrorProblem;
    const QString tubeText = tubeDiameterEdit->text().trimmed();
    if (!tubeText.isEmpty()) {
        if (const auto tube = ParseNumber(tubeText))
            request.tubeDiameter = static_cast<double>(ToMetres(*tube, unit));
        else
            problem_ = QStringLiteral("The tube diameter %1").arg(NotANumberMessage(tubeText));
    }
    const bool traceOptics = problem_.isEmpty();

    // The bent sheet's share of the progress: nothing for a few beams,
    // most of it for a million, which take the solver longer than the traces.
    const double beams = double(design_->beamRows.size());
    // With 1,000 beams the share is 1000/401000, about 0.0025; with 400,000 it is 0.5; with a
    // million about 0.714.
    const double sheetShare = beams / (beams + 400000.0);
    stage_ = QStringLiteral("Solving the bent sheet\u2026");
    showStatus();
    // design is a copy of the shared pointer, so the design outlives a clear that drops design_
    // while the job runs. input and request are copied by value.
    runner_->start([this, design = design_, input, request, traceOptics,
                    sheetShare](AnalysisRunner::Job& job) {
        // On the run's thread: only the captured copies and the job are
        // touched here; the window is changed by what is posted.
        BentSheetControl sheetControl;
        sheetControl.cancel = job.cancelFlag();
        // The sheet fills progress from 0 to sheetShare and the traces fill the rest: with
        // sheetShare 0.5, a trace at 0.4 reports 0.7.
        sheetControl.progress = [&job, sheetShare](double p) { job.setProgress(p * sheetShare); };
        auto sheet =
            std::make_shared<const SheetAnalysis>(AnalyseBentSheet(*design, &sheetControl));
        // Checked after each long step, so a cancelled run posts nothing.
        if (job.cancelled())
            return;
        // Thinned to what a chart shows: on a million beams a second's work.
        auto curve = std::make_shared<const std::vector<BentSheetDeviationPoint>>(
            sheet->solved() ? BentSheetDeviationCurve(sheet->sheet, kBentSheetCurvePoints)
                            : std::vector<BentSheetDeviationPoint>());
        if (job.cancelled())
            return;
        // The sheet is posted before the traces start, so it is shown while the light is traced.
        // stage_ moves on to tracing, or is cleared when no tracing follows.
        job.post([this, sheet, curve, traceOptics] {
            sheet_ = sheet;
            curve_ = curve;
            stage_ =
                traceOptics ? QStringLiteral("Tracing the light on the tube\u2026") : QString();
            showSheet();
            showStatus();
            emit sheetChanged();
        });
        if (!traceOptics)
            return;
        RayTraceControl traceControl;
        traceControl.cancel = job.cancelFlag();
        traceControl.progress = [&job, sheetShare](double p) {
            job.setProgress(sheetShare + (1.0 - sheetShare) * p);
        };
        auto optics = std::make_shared<const OpticsAnalysis>(
            AnalyseOptics(input, *design, sheet.get(), request, &traceControl));
        // A cancelled trace is dropped; an optics result with any other status is posted, so its
        // message shows.
        if (job.cancelled() || optics->status == OpticsAnalysis::Status::Cancelled)
            return;
        job.post([this, optics] {
            optics_ = optics;
            showOptics();
            showStatus();
        });
    });
}

QString SheetResultsPanel::statusText() const
{
    return statusLabel->text();
}

QString SheetResultsPanel::adviceText() const
{
    return adviceLabel->text();
}

void SheetResultsPanel::showStatus()
{
    // The checks run in priority order: a running stage, no design, a cancel that lost results, a
    // problem, refused optics, a fully shaded aperture, then the done line. A cancel counts only
    // when the sheet never arrived, or when the optics were due and never arrived. In any other
    // state the text stays empty.
    QString text;
    if (!stage_.isEmpty())
        text = stage_;
    else if (!design_)
        text = kPressOk;
    else if (cancelled_ && (!sheet_ || (problem_.isEmpty() && !optics_)))
        text = QStringLiteral("Cancelled. ") + kPressOk;
    else if (!problem_.isEmpty())
        text = problem_;
    else if (optics_ && optics_->status != OpticsAnalysis::Status::Done)
        text = optics_->message;
    else if (optics_ && optics_->idealTraced && optics_->ideal.reflectedRays == 0)
        text = QStringLiteral("The tube shades the whole aperture: no light reaches the sheet.");
    else if (optics_) {
        // The larger of the two half-widths: both intercepts are at least this close.
        const double halfWidth =
            std::max(optics_->idealTraced ? optics_->ideal.interceptHalfWidth : 0.0,
                     optics_->bentTraced ? optics_->bent.interceptHalfWidth : 0.0);
        // The half-width is rounded up to hundredths of a percentage point: 0.01234 becomes
        // ceil(123.4) = 124, shown as 1.24.
        text = QStringLiteral("Done. The intercepts are within \u00b1%1 percentage points (95 % "
                              "confidence); the bent sheet is pinned at the beams and free at "
                              "its edges.")
                   .arg(FormatFixed(std::ceil(halfWidth * 1e4) / 100.0, 2)); // rounded up
    }
    statusLabel->setText(text);
}

void SheetResultsPanel::showSheet()
{
    // The rows are cleared first. With no sheet the chart is left empty while a design is
    // computed, and shows kPressOk when there is no design.
    sheetTable->setRowCount(0);
    if (!sheet_) {
        deviationChart->setText(design_ ? QString() : kPressOk);
        return;
    }
    const auto rows = BentSheetNumberTexts(*sheet_, unit_);
    sheetTable->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const WorkshopTextRow& row = rows[size_t(i)];
        setCell(sheetTable, i, 0, row.label);
        // Values are right-aligned only when the sheet is solved.
        setCell(sheetTable, i, 1, row.value, sheet_->solved() ? Qt::AlignRight : Qt::AlignLeft);
        setCell(sheetTable, i, 2, row.unit);
    }
    sheetTable->resizeColumnsToContents();
    if (!sheet_->solved()) {
        deviationChart->setText(sheet_->sheet.message);
        return;
    }
    // The whole width, the left half mirrored; the deviation scaled to the
    // chart's height, which is what makes hundredths of a millimetre visible.
    const QString unit = UnitName(unit_);
    SmallChart chart;
    chart.xTitle = QStringLiteral("x [%1]").arg(unit);
    chart.yTitle = QStringLiteral("Distance from the parabola [%1], + towards the focus").arg(unit);
    // curve_ is set together with sheet_ in the same posted job and cleared with it, so it is
    // present whenever a solved sheet_ is.
    const std::vector<BentSheetDeviationPoint>& curve = *curve_;
    ChartSeries series{QStringLiteral("Bent sheet"), kSheetColour, {}};
    series.points.reserve(2 * curve.size());
    // The reversed, negated points come first so that x rises across the series: a curve at x 0,
    // 0.5 and 1 gives −1, −0.5, −0, 0, 0.5, 1.
    for (auto it = curve.rbegin(); it != curve.rend(); ++it)
        series.points.emplace_back(-shown(it->x, unit_), shown(it->deviation, unit_));
    for (const BentSheetDeviationPoint& p : curve)
        series.points.emplace_back(shown(p.x, unit_), shown(p.deviation, unit_));
    chart.series.push_back(std::move(series));
    // A million beams would only fill the chart grey: the marks are drawn
    // while they stand apart.
    if (sheet_->sheet.pins.size() <= 200) {
        // A pin at x = 0 is marked once; every other pin is also mirrored to the left.
        for (const BentSheetPin& pin : sheet_->sheet.pins) {
            chart.xMarks.push_back(shown(pin.x, unit_));
            if (pin.x > 0)
                chart.xMarks.push_back(-shown(pin.x, unit_));
        }
        chart.xMarksName = QStringLiteral("Beams");
    }
    chart.yLine = 0.0;
    // A sheet within a micrometre of the parabola shows as a flat line, not
    // as its rounding noise enlarged to the chart's height.
    if (sheet_->sheet.maxDeviation < 1e-6) {
        chart.yMin = -shown(1e-6, unit_);
        chart.yMax = shown(1e-6, unit_);
    }
    deviationChart->setChart(std::move(chart));
}

void SheetResultsPanel::showOptics()
{
    // Spans are cleared because fillOpticsTable adds new ones, and stale spans would merge cells
    // of the new rows.
    opticsTable->clearSpans();
    opticsTable->setRowCount(0);
    adviceLabel->clear();
    if (!optics_ || optics_->status != OpticsAnalysis::Status::Done) {
        // Without a design the chart shows kPressOk. With refused optics it shows their message,
        // otherwise problem_, which is empty while the light is still being traced.
        interceptChart->setText(!design_ ? kPressOk : (optics_ ? optics_->message : problem_));
        return;
    }
    const OpticsAnalysis& a = *optics_;
    // An empty field shows the diameter it stands for.
    if (a.tubeIsDefault)
        tubeDiameterEdit->setPlaceholderText(LengthText(shown(a.tubeDiameter, unit_), unit_));
    fillOpticsTable(opticsTable, opticsRows(a, unit_));
    // The column widths have just changed, so the table and chart are placed again without waiting
    // for a resize.
    arrangeOptics();
    interceptChart->setChart(interceptChartOf(a, unit_));
    adviceLabel->setText(SpacingAdviceText(a, design_ ? design_->beamSpacing : 0.0, unit_));
}
