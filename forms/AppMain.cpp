#include "AppMain.h"

#include "ClassicFont.h"
#include "DesignCalc.h"
#include "KeyFilter.h"
#include "NumText.h"
#include "PlotDrawing.h"
#include "PlotImageWidget.h"
#include "PrintCommands.h"
#include "QtPrintSurface.h"
#include "QtPrompts.h"
#include "ResultTableModel.h"
#include "dlgHelp.h"
#include "dlgInfo.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

constexpr int kMinOuterWidth = 520;
constexpr int kMinOuterHeight = 300;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, 49, 21);
    return edit;
}

// Keys that move the cursor, select, delete or use the clipboard pass the
// filter untouched; the filter only judges typed characters.
bool isEditingKey(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Insert:
        return true;
    default:
        return key->text().isEmpty();
    }
}

} // namespace

TMainForm::TMainForm(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent), prompts_(std::move(prompts))
{
    if (!prompts_)
        prompts_ = std::make_unique<QtPrompts>(this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vardelo by Orvenhal"));
    setFont(ClassicFont());
    buildLayout();
    buildMenu();

    state_.firstPaint = true;
    state_.plotDraw = new CDraw(imgPlot->image());
    state_.plotDraw->Clear();
    state_.parabola = new CParabola;

    resize(790, 400 + menuBar()->sizeHint().height());
    move(423, 247);
}

TMainForm::~TMainForm()
{
    FormClose();
}

QPrinter& TMainForm::printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        UseProgramResolution(*printer_);
    }
    return *printer_;
}

void TMainForm::mmPrintSamplesClick()
{
    PrintBeamTableCommand(*prompts_, printer(), sbTableModel->rows(), state_.values.UnitIndex);
}

void TMainForm::mmPrintPlotClick()
{
    PrintCurveCommand(*prompts_, printer(), imgPlot->image()->raster());
}

void TMainForm::mmPrintOneClick()
{
    PrintOneCommand(this, *prompts_, printer(), plotTableModel->rows());
}

void TMainForm::buildLayout()
{
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* panel1 = new QWidget(central);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedWidth(273);
    row->addWidget(panel1);

    auto* gbScaling = new QGroupBox(QStringLiteral("Scaling"), panel1);
    gbScaling->setObjectName(QStringLiteral("gbScaling"));
    gbScaling->setGeometry(16, 40, 241, 73);
    makeLabel(gbScaling, QStringLiteral("lblType"), QStringLiteral("Type"), 16, 24);
    cbType = new QComboBox(gbScaling);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addItem(QStringLiteral("Metric"));
    cbType->setCurrentIndex(0);
    cbType->setEnabled(false);
    cbType->setGeometry(80, 16, 73, 21);
    makeLabel(gbScaling, QStringLiteral("lblUnit"), QStringLiteral("Unit"), 16, 48);
    cbUnit = new QComboBox(gbScaling);
    cbUnit->setObjectName(QStringLiteral("cbUnit"));
    cbUnit->addItems({QStringLiteral("mm"), QStringLiteral("m")});
    cbUnit->setCurrentIndex(0);
    cbUnit->setGeometry(80, 40, 73, 21);

    auto* gbMaterial = new QGroupBox(QStringLiteral("Material"), panel1);
    gbMaterial->setObjectName(QStringLiteral("gbMaterial"));
    gbMaterial->setGeometry(16, 120, 241, 73);
    makeLabel(gbMaterial, QStringLiteral("lblReflectorWidth"), QStringLiteral("Reflector Width"),
              16, 24);
    edReflectorWidh =
        makeEdit(gbMaterial, QStringLiteral("edReflectorWidh"), QStringLiteral("1000"), 112, 16);
    lblReflectorWithUnit = makeLabel(gbMaterial, QStringLiteral("lblReflectorWithUnit"),
                                     QStringLiteral("lblReflectorWithUnit"), 169, 24);
    makeLabel(gbMaterial, QStringLiteral("lblSampling"), QStringLiteral("Supporting Beams"), 16,
              48);
    edSampling = makeEdit(gbMaterial, QStringLiteral("edSampling"), QStringLiteral("100"), 112, 40);
    lblSamlingUnit = makeLabel(gbMaterial, QStringLiteral("lblSamlingUnit"),
                               QStringLiteral("lblSamlingUnit"), 168, 48);

    auto* gbParabolar = new QGroupBox(QStringLiteral("Parabolar"), panel1);
    gbParabolar->setObjectName(QStringLiteral("gbParabolar"));
    gbParabolar->setGeometry(16, 200, 241, 81);
    makeLabel(gbParabolar, QStringLiteral("lblFocalPointHeight"),
              QStringLiteral("Focal Point Height"), 16, 32);
    edFocalPointHeight =
        makeEdit(gbParabolar, QStringLiteral("edFocalPointHeight"), QStringLiteral("250"), 112, 24);
    lblFocalPointHeigtUnit = makeLabel(gbParabolar, QStringLiteral("lblFocalPointHeigtUnit"),
                                       QStringLiteral("lblFocalPointHeigtUnit"), 168, 32);
    makeLabel(gbParabolar, QStringLiteral("lblParabolaWidth"), QStringLiteral("Parabola Width"), 16,
              56);
    edParabolarWidth =
        makeEdit(gbParabolar, QStringLiteral("edParabolarWidth"), QStringLiteral("0"), 112, 48);
    edParabolarWidth->setEnabled(false);
    lblParabolaWidthUnit = makeLabel(gbParabolar, QStringLiteral("lblParabolaWidthUnit"),
                                     QStringLiteral("lblParabolaWidthUnit"), 168, 56);

    btnOk = new QPushButton(QStringLiteral("OK"), panel1);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(152, 294, 75, 25);
    btnClearView = new QPushButton(QStringLiteral("Clear View"), panel1);
    btnClearView->setObjectName(QStringLiteral("btnClearView"));
    btnClearView->setGeometry(32, 294, 75, 25);

    // Keyboard order; the disabled type combo and aperture field are skipped.
    setTabOrder(cbUnit, edReflectorWidh);
    setTabOrder(edReflectorWidh, edSampling);
    setTabOrder(edSampling, edFocalPointHeight);
    setTabOrder(edFocalPointHeight, btnOk);
    setTabOrder(btnOk, btnClearView);

    pcView = new QTabWidget(central);
    pcView->setObjectName(QStringLiteral("pcView"));
    row->addWidget(pcView, 1);

    auto* tsPlot = new QWidget;
    tsPlot->setObjectName(QStringLiteral("tsPlot"));
    tsPlot->setMinimumSize(1, 1);
    auto* plotLayout = new QHBoxLayout(tsPlot);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    imgPlot = new PlotImageWidget(tsPlot);
    imgPlot->setObjectName(QStringLiteral("imgPlot"));
    imgPlot->setMinimumSize(1, 1);
    plotLayout->addWidget(imgPlot);
    pcView->addTab(tsPlot, QStringLiteral("Plot"));

    auto* tsTables = new QWidget;
    tsTables->setObjectName(QStringLiteral("tsTables"));
    // The tables are cut off by a narrow window rather than widening it.
    tsTables->setMinimumSize(1, 1);
    auto* tablesLayout = new QHBoxLayout(tsTables);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->setSpacing(0);
    auto* gbPlotTable = new QGroupBox(QStringLiteral("Curve Table"), tsTables);
    gbPlotTable->setObjectName(QStringLiteral("gbPlotTable"));
    auto* gbSampling = new QGroupBox(QStringLiteral("Supporting Beams Table"), tsTables);
    gbSampling->setObjectName(QStringLiteral("gbSampling"));
    plotTableModel = new ResultTableModel(&state_.values.UnitIndex, this);
    sbTableModel = new ResultTableModel(&state_.values.UnitIndex, this);
    vstPlotTable = buildTable(gbPlotTable, plotTableModel);
    vstPlotTable->setObjectName(QStringLiteral("vstPlotTable"));
    vstSBTable = buildTable(gbSampling, sbTableModel);
    vstSBTable->setObjectName(QStringLiteral("vstSBTable"));
    tablesLayout->addWidget(gbPlotTable);
    tablesLayout->addWidget(gbSampling);
    tablesLayout->addStretch(1);
    pcView->addTab(tsTables, QStringLiteral("Tables"));
    pcView->setCurrentIndex(0);

    setCentralWidget(central);

    for (QLineEdit* edit : {edReflectorWidh, edSampling, edFocalPointHeight})
        edit->installEventFilter(this);
    connect(cbUnit, &QComboBox::activated, this, &TMainForm::cbUnitChange);
    connect(cbType, &QComboBox::activated, this, &TMainForm::cbTypeChange);
    connect(btnOk, &QPushButton::clicked, this, &TMainForm::btnOkClick);
    connect(btnClearView, &QPushButton::clicked, this, &TMainForm::btnClearViewClick);
}

QTableView* TMainForm::buildTable(QGroupBox* box, ResultTableModel* model)
{
    box->setFixedWidth(180);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* view = new QTableView(box);
    view->setModel(model);
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Uniform rows keep filling and scrolling cheap for very long tables.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(20);
    header->resizeSection(0, 50);
    header->resizeSection(1, 50);
    header->resizeSection(2, 76);
    // "Angle" takes the remaining width, so the three columns fit the box.
    header->setStretchLastSection(true);
    layout->addWidget(view);
    return view;
}

void TMainForm::buildMenu()
{
    QMenu* datei1 = menuBar()->addMenu(QStringLiteral("File"));
    datei1->setObjectName(QStringLiteral("Datei1"));
    mmOpen = datei1->addAction(QStringLiteral("Open"));
    mmSave = datei1->addAction(QStringLiteral("Save"));
    mmSaveAs = datei1->addAction(QStringLiteral("Save As"));
    datei1->addSeparator();
    mmPrintSamples = datei1->addAction(QStringLiteral("Print Supporting Beam Table"));
    mmPrintPlot = datei1->addAction(QStringLiteral("Print Curve"));
    mmPrintOne = datei1->addAction(QStringLiteral("Print 1:1"));
    datei1->addSeparator();
    QMenu* mmExport = datei1->addMenu(QStringLiteral("Export"));
    mmExport->setObjectName(QStringLiteral("mmExport"));
    mmeExportSB = mmExport->addAction(QStringLiteral("Supporting Beam Table"));
    mmePlotTable = mmExport->addAction(QStringLiteral("Curve Table"));
    mmeCurve = mmExport->addAction(QStringLiteral("Curve"));
    datei1->addSeparator();
    mmExit = datei1->addAction(QStringLiteral("Exit"));

    QMenu* hilfe1 = menuBar()->addMenu(QStringLiteral("Help"));
    hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    mmUseHelp = hilfe1->addAction(QStringLiteral("Use Help"));
    mmInfo = hilfe1->addAction(QStringLiteral("Info"));

    connect(mmOpen, &QAction::triggered, this, &TMainForm::mmOpenClick);
    connect(mmSave, &QAction::triggered, this, &TMainForm::mmSaveClick);
    connect(mmSaveAs, &QAction::triggered, this, &TMainForm::mmSaveAsClick);
    connect(mmeExportSB, &QAction::triggered, this, &TMainForm::mmeExportSBClick);
    connect(mmePlotTable, &QAction::triggered, this, &TMainForm::mmePlotTableClick);
    connect(mmeCurve, &QAction::triggered, this, &TMainForm::mmeCurveClick);
    connect(mmPrintSamples, &QAction::triggered, this, &TMainForm::mmPrintSamplesClick);
    connect(mmPrintPlot, &QAction::triggered, this, &TMainForm::mmPrintPlotClick);
    connect(mmPrintOne, &QAction::triggered, this, &TMainForm::mmPrintOneClick);
    connect(mmExit, &QAction::triggered, this, &TMainForm::mmExitClick);
    connect(mmUseHelp, &QAction::triggered, this, &TMainForm::mmUseHelpClick);
    connect(mmInfo, &QAction::triggered, this, &TMainForm::mmInfoClick);
}

void TMainForm::showEvent(QShowEvent* event)
{
    // Runs before the first paint, so the raw design texts are never seen.
    FormPaint();
    QMainWindow::showEvent(event);
}

void TMainForm::FormPaint()
{
    if (!state_.firstPaint)
        return;
    state_.firstPaint = false;
    pcView->setCurrentIndex(0);
    const auto texts = LengthTexts(state_.values);
    edReflectorWidh->setText(texts[0]);
    edSampling->setText(texts[1]);
    edFocalPointHeight->setText(texts[2]);
    edParabolarWidth->setText(texts[3]);
    cbUnitChange();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    // Keep the outer size at least 520 x 300, width and height independently.
    if (!inResize_) {
        inResize_ = true;
        const QSize outer = frameGeometry().size();
        const QSize frame = outer - size();
        if (outer.width() < kMinOuterWidth)
            resize(kMinOuterWidth - frame.width(), height());
        if (frameGeometry().height() < kMinOuterHeight)
            resize(width(), kMinOuterHeight - frame.height());
        inResize_ = false;
    }
    if (!state_.plotDraw)
        return;
    // The plot area follows the window at once, so the axes fit the new size.
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
    state_.plotDraw->Clear();
    state_.plotDraw->DrawCoordinateSystem(-2, 2, 0, 1, 1, LabelScale(state_.values.UnitIndex));
    imgPlot->update();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose()
{
    delete state_.plotDraw;
    state_.plotDraw = nullptr;
    delete state_.parabola;
    state_.parabola = nullptr;
}

void TMainForm::mmExitClick()
{
    close();
}

void TMainForm::mmUseHelpClick()
{
    THelpForm dialog(this);
    dialog.exec();
}

void TMainForm::mmInfoClick()
{
    TInfoForm dialog(this);
    dialog.exec();
}

void TMainForm::btnClearViewClick()
{
    FormResize();
    plotTableModel->clear();
    sbTableModel->clear();
}

void TMainForm::cbTypeChange() {}

void TMainForm::cbUnitChange()
{
    const UnitSwitch change = SwitchUnit(state_.values, cbUnit->currentIndex());
    if (!change.changed)
        return;
    edReflectorWidh->setText(change.texts[0]);
    edSampling->setText(change.texts[1]);
    edFocalPointHeight->setText(change.texts[2]);
    edParabolarWidth->setText(change.texts[3]);
    const QString unit = cbUnit->currentText();
    for (QLabel* label :
         {lblReflectorWithUnit, lblSamlingUnit, lblFocalPointHeigtUnit, lblParabolaWidthUnit}) {
        label->setText(unit);
        label->adjustSize();
    }
    FormResize();
    plotTableModel->refreshTexts();
    sbTableModel->refreshTexts();
}

void TMainForm::exitLengthField(QLineEdit* edit, double& value)
{
    if (const auto parsed = ParseNumber(edit->text()))
        value = *parsed;
    edit->setText(LengthText(value));
}

void TMainForm::edReflectorWidhExit()
{
    exitLengthField(edReflectorWidh, state_.values.ReflectorWidth);
}

void TMainForm::edSamplingExit()
{
    exitLengthField(edSampling, state_.values.Sampling);
}

void TMainForm::edFocalPointHeightExit()
{
    exitLengthField(edFocalPointHeight, state_.values.FocalPointHeight);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || isEditingKey(key))
            return false;
        const QChar typed = key->text().at(0);
        const QChar accepted = FilterLengthKey(edit->text(), typed);
        if (accepted.isNull())
            return true;
        if (accepted != typed) {
            edit->insert(QString(accepted));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window leaves the field;
        // menus and other windows taking the focus do not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (edit == edReflectorWidh)
            edReflectorWidhExit();
        else if (edit == edSampling)
            edSamplingExit();
        else if (edit == edFocalPointHeight)
            edFocalPointHeightExit();
    }
    return false;
}

void TMainForm::showCommandError(const QString& message)
{
    prompts_->showMessage(message, QStringLiteral("Vardelo"));
}

void TMainForm::btnOkClick()
{
    DesignInput input;
    input.reflectorWidth = state_.values.ReflectorWidth;
    input.focalPointHeightText = edFocalPointHeight->text();
    input.samplingText = edSampling->text();
    input.unitIndex = state_.values.UnitIndex;
    DesignResult result;
    try {
        result = CalculateDesign(input);
    } catch (const std::bad_alloc&) {
        showCommandError(QStringLiteral("Out of memory."));
        return;
    }
    switch (result.status) {
    case DesignResult::Status::NothingToDo:
        return;
    case DesignResult::Status::ConversionError:
    case DesignResult::Status::Refused:
        showCommandError(result.message);
        return;
    case DesignResult::Status::Done:
        break;
    }
    if (!state_.plotDraw || !state_.parabola)
        return;

    state_.values.ParabolaWidth = result.parabolaWidth;
    edParabolarWidth->setText(result.parabolaWidthText);
    if (result.samplingAdjusted) {
        state_.values.Sampling = result.sampling;
        edSampling->setText(result.samplingText);
    }

    DrawDesignPlot(*state_.plotDraw, result);
    imgPlot->update();

    plotTableModel->setRows(result.curveRows);
    if (result.hasBeams)
        sbTableModel->setRows(result.beamRows);
}
