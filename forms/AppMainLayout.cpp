// The main window's controls and menu, placed as designed.
#include "AppMain.h"

#include "BuildTab.h"
#include "PlotImageWidget.h"
#include "ResultTableModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Places a label at fixed coordinates inside parent, which owns it; adjustSize fits it to its
// text, since no layout sizes these absolutely placed controls.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Every length field gets the same fixed 66 by 21 box at its position.
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // Wide enough for "100000,00".
    edit->setGeometry(x, y, 66, 21);
    return edit;
}

} // namespace

void TMainForm::buildLayout()
{
    // One row: the fixed-width input panel at the left, the tab widget taking all the remaining
    // width through its stretch of 1.
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* panel1 = new QWidget(central);
    panel1->setObjectName(QStringLiteral("Panel1"));
    // The panel never resizes: its group boxes sit at x 16 with width 241, ending at 257 inside
    // its 273.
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
    // With a single item and disabled, the user cannot change the type; loadDesignFile still sets
    // the index a file holds.
    cbType->setEnabled(false);
    cbType->setGeometry(80, 16, 73, 21);
    makeLabel(gbScaling, QStringLiteral("lblUnit"), QStringLiteral("Unit"), 16, 48);
    cbUnit = new QComboBox(gbScaling);
    cbUnit->setObjectName(QStringLiteral("cbUnit"));
    // Index 0 is mm and 1 is m; these indices are what Save writes and Open restores.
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
                                     QStringLiteral("lblReflectorWithUnit"), 186, 24);
    makeLabel(gbMaterial, QStringLiteral("lblSampling"), QStringLiteral("Supporting Beams"), 16,
              48);
    edSampling = makeEdit(gbMaterial, QStringLiteral("edSampling"), QStringLiteral("100"), 112, 40);
    lblSamlingUnit = makeLabel(gbMaterial, QStringLiteral("lblSamlingUnit"),
                               QStringLiteral("lblSamlingUnit"), 185, 48);

    auto* gbParabolar = new QGroupBox(QStringLiteral("Parabolar"), panel1);
    gbParabolar->setObjectName(QStringLiteral("gbParabolar"));
    gbParabolar->setGeometry(16, 200, 241, 81);
    makeLabel(gbParabolar, QStringLiteral("lblFocalPointHeight"),
              QStringLiteral("Focal Point Height"), 16, 32);
    edFocalPointHeight =
        makeEdit(gbParabolar, QStringLiteral("edFocalPointHeight"), QStringLiteral("250"), 112, 24);
    lblFocalPointHeigtUnit = makeLabel(gbParabolar, QStringLiteral("lblFocalPointHeigtUnit"),
                                       QStringLiteral("lblFocalPointHeigtUnit"), 185, 32);
    makeLabel(gbParabolar, QStringLiteral("lblParabolaWidth"), QStringLiteral("Parabola Width"), 16,
              56);
    edParabolarWidth =
        makeEdit(gbParabolar, QStringLiteral("edParabolarWidth"), QStringLiteral("0"), 112, 48);
    // Disabled, so the user cannot type into the parabola width; loadDesignFile writes it.
    edParabolarWidth->setEnabled(false);
    lblParabolaWidthUnit = makeLabel(gbParabolar, QStringLiteral("lblParabolaWidthUnit"),
                                     QStringLiteral("lblParabolaWidthUnit"), 185, 56);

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

    // Made without a parent; addTab gives the page to pcView.
    auto* tsPlot = new QWidget;
    tsPlot->setObjectName(QStringLiteral("tsPlot"));
    // The 1 by 1 minimums keep the plot page and its image from holding the window at a larger
    // minimum size.
    tsPlot->setMinimumSize(1, 1);
    auto* plotLayout = new QHBoxLayout(tsPlot);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    imgPlot = new PlotImageWidget(tsPlot);
    imgPlot->setObjectName(QStringLiteral("imgPlot"));
    imgPlot->setMinimumSize(1, 1);
    plotLayout->addWidget(imgPlot);
    pcView->addTab(tsPlot, QStringLiteral("Plot"));

    // The models exist from the start, so OK and the exports work on them;
    // their views are built when the tab is first shown.
    plotTableModel = new ResultTableModel(&state_.values.UnitIndex, this);
    sbTableModel = new ResultTableModel(&state_.values.UnitIndex, this);
    tsTables = new QWidget;
    tsTables->setObjectName(QStringLiteral("tsTables"));
    // The tables are cut off by a narrow window rather than widening it.
    tsTables->setMinimumSize(1, 1);
    pcView->addTab(tsTables, QStringLiteral("Tables"));
    // Made without a parent, like the other pages, and handed to pcView by addTab.
    tsBuild = new BuildTab;
    // Like the tables, cut off by a narrow window rather than widening it.
    tsBuild->setMinimumSize(1, 1);
    pcView->addTab(tsBuild, QStringLiteral("Build"));
    // The window starts on the plot page, so the tables' views are not built at start.
    pcView->setCurrentIndex(0);
    // Every switch to the Tables page calls buildTablesTab; its early return makes every visit
    // after the first do nothing.
    connect(pcView, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcView->widget(index) == tsTables)
            buildTablesTab();
    });

    setCentralWidget(central);

    // The event filter lets eventFilter see the three editable length fields' events; the disabled
    // parabola width field is not among them.
    for (QLineEdit* edit : {edReflectorWidh, edSampling, edFocalPointHeight})
        edit->installEventFilter(this);
    // activated comes only from the user's choice, so setting an index in code, as loading a file
    // does, never runs these handlers.
    connect(cbUnit, &QComboBox::activated, this, &TMainForm::cbUnitChange);
    connect(cbType, &QComboBox::activated, this, &TMainForm::cbTypeChange);
    connect(btnOk, &QPushButton::clicked, this, &TMainForm::btnOkClick);
    connect(btnClearView, &QPushButton::clicked, this, &TMainForm::btnClearViewClick);
}

void TMainForm::buildTablesTab()
{
    // Both views are made together, so the one null check covers the pair.
    if (vstPlotTable)
        return;
    // tsTables gets its layout only here, on the first build.
    auto* tablesLayout = new QHBoxLayout(tsTables);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->setSpacing(0);
    auto* gbPlotTable = new QGroupBox(QStringLiteral("Curve Table"), tsTables);
    gbPlotTable->setObjectName(QStringLiteral("gbPlotTable"));
    auto* gbSampling = new QGroupBox(QStringLiteral("Supporting Beams Table"), tsTables);
    gbSampling->setObjectName(QStringLiteral("gbSampling"));
    vstPlotTable = buildTable(gbPlotTable, plotTableModel);
    vstPlotTable->setObjectName(QStringLiteral("vstPlotTable"));
    vstSBTable = buildTable(gbSampling, sbTableModel);
    vstSBTable->setObjectName(QStringLiteral("vstSBTable"));
    tablesLayout->addWidget(gbPlotTable);
    tablesLayout->addWidget(gbSampling);
    // The stretch takes the spare width, so the two fixed-width boxes stay packed at the left.
    tablesLayout->addStretch(1);
}

QTableView* TMainForm::buildTable(QGroupBox* box, ResultTableModel* model)
{
    // 180 less the 2 + 2 margins leaves 176, the sum of the widths 50, 50 and 76 set below; the
    // stretched last section then gives the scroll bar's width back.
    box->setFixedWidth(180);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* view = new QTableView(box);
    view->setModel(model);
    view->setShowGrid(true);
    // One whole row can be selected at a time, and no cell can be edited.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A scroll bar that is always shown keeps the columns' width the same whether or not the rows
    // overflow, so a calculation filling the table does not shift them.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Uniform rows keep filling and scrolling cheap for very long tables.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 4 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    QHeaderView* header = view->horizontalHeader();
    // The user may reorder the columns and drag their widths, down to 20 pixels.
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
    mmRecent = datei1->addMenu(QStringLiteral("Recent Designs"));
    mmRecent->setObjectName(QStringLiteral("mmRecent"));
    // Recent Designs is filled once here, as the menu is made.
    updateRecentMenu();
    datei1->addSeparator();
    mmPrintSamples = datei1->addAction(QStringLiteral("Print Supporting Beam Table"));
    mmPrintPlot = datei1->addAction(QStringLiteral("Print Curve"));
    mmPrintOne = datei1->addAction(QStringLiteral("Print 1:1"));
    // The ellipsis marks the one file command that opens its own dialog.
    mmPrinterCalibration = datei1->addAction(QStringLiteral("Printer Calibration\u2026"));
    datei1->addSeparator();
    QMenu* mmExport = datei1->addMenu(QStringLiteral("Export"));
    mmExport->setObjectName(QStringLiteral("mmExport"));
    mmeExportSB = mmExport->addAction(QStringLiteral("Supporting Beam Table"));
    mmePlotTable = mmExport->addAction(QStringLiteral("Curve Table"));
    mmeCurve = mmExport->addAction(QStringLiteral("Curve"));
    mmExport->addSeparator();
    mmeRibDxf = mmExport->addAction(QStringLiteral("Rib (DXF)"));
    mmeRibSvg = mmExport->addAction(QStringLiteral("Rib (SVG)"));
    mmeBuildSheet = mmExport->addAction(QStringLiteral("Build Sheet (PDF)"));
    mmeTemplatePdf = mmExport->addAction(QStringLiteral("Full-Scale Template (PDF)"));
    datei1->addSeparator();
    mmExit = datei1->addAction(QStringLiteral("Exit"));

    QMenu* hilfe1 = menuBar()->addMenu(QStringLiteral("Help"));
    hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    mmUseHelp = hilfe1->addAction(QStringLiteral("Use Help"));
    mmInfo = hilfe1->addAction(QStringLiteral("Info"));

    // The shortcuts users expect of a desktop program.
    mmOpen->setShortcut(QKeySequence::Open);
    mmSave->setShortcut(QKeySequence::Save);
    mmSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The platform's Print key goes to Print 1:1, not to the table or curve print.
    mmPrintOne->setShortcut(QKeySequence::Print);
    mmExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mmUseHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // Every fixed action goes to its handler; the Recent Designs entries are not among them, as
    // updateRecentMenu fills that submenu.
    connect(mmOpen, &QAction::triggered, this, &TMainForm::mmOpenClick);
    connect(mmSave, &QAction::triggered, this, &TMainForm::mmSaveClick);
    connect(mmSaveAs, &QAction::triggered, this, &TMainForm::mmSaveAsClick);
    connect(mmeExportSB, &QAction::triggered, this, &TMainForm::mmeExportSBClick);
    connect(mmePlotTable, &QAction::triggered, this, &TMainForm::mmePlotTableClick);
    connect(mmeCurve, &QAction::triggered, this, &TMainForm::mmeCurveClick);
    connect(mmeRibDxf, &QAction::triggered, this, &TMainForm::mmeRibDxfClick);
    connect(mmeRibSvg, &QAction::triggered, this, &TMainForm::mmeRibSvgClick);
    connect(mmeBuildSheet, &QAction::triggered, this, &TMainForm::mmeBuildSheetClick);
    connect(mmeTemplatePdf, &QAction::triggered, this, &TMainForm::mmeTemplatePdfClick);
    connect(mmPrintSamples, &QAction::triggered, this, &TMainForm::mmPrintSamplesClick);
    connect(mmPrintPlot, &QAction::triggered, this, &TMainForm::mmPrintPlotClick);
    connect(mmPrintOne, &QAction::triggered, this, &TMainForm::mmPrintOneClick);
    connect(mmPrinterCalibration, &QAction::triggered, this, &TMainForm::mmPrinterCalibrationClick);
    connect(mmExit, &QAction::triggered, this, &TMainForm::mmExitClick);
    connect(mmUseHelp, &QAction::triggered, this, &TMainForm::mmUseHelpClick);
    connect(mmInfo, &QAction::triggered, this, &TMainForm::mmInfoClick);
}
