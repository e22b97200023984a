// The main window's controls and menu, placed as designed.
#include "MainWindow.h"

#include "AltTextGuard.h"
#include "BuildTab.h"
#include "PlotImageWidget.h"
#include "ResultTableModel.h"
#include "SheetResultsPanel.h"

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

// Places a label at a fixed position and sizes it to its text, since the panel uses no layout.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Fields have a fixed size at an absolute position.
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // Wide enough for "100000,00".
    edit->setGeometry(x, y, 66, 21);
    return edit;
}

// A length's caption, field and unit, the field at (112, y), the texts on
// its baseline; objects named name + "Label", "Edit" and "UnitLabel".
void makeLengthRow(QWidget* parent, const QString& name, const QString& caption,
                   const QString& text, int y, QLineEdit** edit, QLabel** unit, int unitX = 185)
{
    // The captions and unit labels sit 8 pixels lower than the field's top, on its text baseline.
    makeLabel(parent, name + QStringLiteral("Label"), caption, 16, y + 8);
    *edit = makeEdit(parent, name + QStringLiteral("Edit"), text, 112, y);
    *unit = makeLabel(parent, name + QStringLiteral("UnitLabel"), QString(), unitX, y + 8);
}

} // namespace

// Input panel on the left at its fixed width; the view tabs take all the rest of the width
// (stretch 1). The signal connections come after the panel and tabs are built, because they use
// the edits and buttons those create.
void MainWindow::buildLayout()
{
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildInputPanel(central));
    row->addWidget(buildViewTabs(central), 1);
    setCentralWidget(central);

    // Only the three length fields are filtered by the window's own event filter; the Build inputs
    // are not.
    for (QLineEdit* edit : {sheetWidthEdit, beamSpacingEdit, focalHeightEdit})
        edit->installEventFilter(this);
    // No input of the window, the Build tab's included, takes an Alt+letter.
    (new AltTextGuard(this))->guardInputsOf(central);
    // The title's modified marker follows every input as it is typed.
    for (QLineEdit* edit :
         {sheetWidthEdit, beamSpacingEdit, focalHeightEdit, buildTab->sheetThicknessEdit,
          buildTab->ribDepthEdit, buildTab->opticalErrorEdit, buildTab->results->tubeDiameterEdit})
        connect(edit, &QLineEdit::textChanged, this, &MainWindow::refreshModified);
    // Enter in a Build input runs OK, as it does in the length fields.
    for (QLineEdit* edit : {buildTab->sheetThicknessEdit, buildTab->ribDepthEdit,
                            buildTab->opticalErrorEdit, buildTab->results->tubeDiameterEdit})
        connect(edit, &QLineEdit::returnPressed, this, &MainWindow::calculate);
    // activated fires only on a user choice, so changing the index in code does not switch the
    // unit.
    connect(unitCombo, &QComboBox::activated, this, &MainWindow::switchUnit);
    connect(okButton, &QPushButton::clicked, this, &MainWindow::calculate);
    connect(clearViewButton, &QPushButton::clicked, this, &MainWindow::clearView);
}

QWidget* MainWindow::buildInputPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("inputPanel"));
    // The fixed width matches the absolute geometry of the groups, which are 241 wide at x 16.
    panel->setFixedWidth(273);
    buildScalingGroup(panel);
    buildMaterialGroup(panel);
    buildParabolaGroup(panel);

    // The buttons sit below the Parabola group, which ends at 281.
    okButton = new QPushButton(QStringLiteral("OK"), panel);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(152, 294, 75, 25);
    clearViewButton = new QPushButton(QStringLiteral("Clear View"), panel);
    clearViewButton->setObjectName(QStringLiteral("clearViewButton"));
    clearViewButton->setGeometry(32, 294, 75, 25);

    // Keyboard order; the disabled unit system box and aperture field are skipped.
    setTabOrder(unitCombo, sheetWidthEdit);
    setTabOrder(sheetWidthEdit, beamSpacingEdit);
    setTabOrder(beamSpacingEdit, focalHeightEdit);
    setTabOrder(focalHeightEdit, okButton);
    setTabOrder(okButton, clearViewButton);
    return panel;
}

// The system combo is local because nothing reads it. unitCombo's index 0 is mm and index 1 is m;
// NumberOfUnit and UnitOfNumber convert between these indexes and units.
void MainWindow::buildScalingGroup(QWidget* panel)
{
    auto* group = new QGroupBox(QStringLiteral("Scaling"), panel);
    group->setObjectName(QStringLiteral("scalingGroup"));
    group->setGeometry(16, 40, 241, 73);
    makeLabel(group, QStringLiteral("unitSystemLabel"), QStringLiteral("Type"), 16, 24);
    // Shown, never chosen: metric is the only system, and design files say so
    // with Type=0.
    auto* unitSystemCombo = new QComboBox(group);
    unitSystemCombo->setObjectName(QStringLiteral("unitSystemCombo"));
    unitSystemCombo->addItem(QStringLiteral("Metric"));
    unitSystemCombo->setEnabled(false);
    unitSystemCombo->setGeometry(80, 16, 73, 21);
    makeLabel(group, QStringLiteral("unitLabel"), QStringLiteral("Unit"), 16, 48);
    unitCombo = new QComboBox(group);
    unitCombo->setObjectName(QStringLiteral("unitCombo"));
    unitCombo->addItems({QStringLiteral("mm"), QStringLiteral("m")});
    unitCombo->setCurrentIndex(0);
    unitCombo->setGeometry(80, 40, 73, 21);
}

// The unit labels are empty until the window is first shown (onFirstShow).
void MainWindow::buildMaterialGroup(QWidget* panel)
{
    auto* group = new QGroupBox(QStringLiteral("Material"), panel);
    group->setObjectName(QStringLiteral("materialGroup"));
    group->setGeometry(16, 120, 241, 73);
    makeLengthRow(group, QStringLiteral("sheetWidth"), QStringLiteral("Reflector Width"),
                  QStringLiteral("1000"), 16, &sheetWidthEdit, &sheetWidthUnitLabel, 186);
    makeLengthRow(group, QStringLiteral("beamSpacing"), QStringLiteral("Supporting Beams"),
                  QStringLiteral("100"), 40, &beamSpacingEdit, &beamSpacingUnitLabel);
}

void MainWindow::buildParabolaGroup(QWidget* panel)
{
    auto* group = new QGroupBox(QStringLiteral("Parabolar"), panel);
    group->setObjectName(QStringLiteral("parabolaGroup"));
    group->setGeometry(16, 200, 241, 81);
    makeLengthRow(group, QStringLiteral("focalHeight"), QStringLiteral("Focal Point Height"),
                  QStringLiteral("250"), 24, &focalHeightEdit, &focalHeightUnitLabel);
    // The aperture row is built like the others; its field then gets disabled.
    makeLengthRow(group, QStringLiteral("aperture"), QStringLiteral("Parabola Width"),
                  QStringLiteral("0"), 48, &apertureEdit, &apertureUnitLabel);
    // Calculated, never typed.
    apertureEdit->setEnabled(false);
}

QTabWidget* MainWindow::buildViewTabs(QWidget* parent)
{
    viewTabs = new QTabWidget(parent);
    viewTabs->setObjectName(QStringLiteral("viewTabs"));

    // The plot fills its tab with no margins. A minimum of 1 pixel lets the window shrink the plot
    // freely.
    auto* plotTab = new QWidget;
    plotTab->setObjectName(QStringLiteral("plotTab"));
    plotTab->setMinimumSize(1, 1);
    auto* plotLayout = new QHBoxLayout(plotTab);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotWidget = new PlotImageWidget(plotTab);
    plotWidget->setObjectName(QStringLiteral("plotWidget"));
    plotWidget->setMinimumSize(1, 1);
    plotLayout->addWidget(plotWidget);
    viewTabs->addTab(plotTab, QStringLiteral("Plot"));

    // The models exist from the start, so OK and the exports work on them;
    // their views are built when the tab is first shown.
    curveTableModel = new ResultTableModel(&state_.values.unit, this);
    beamTableModel = new ResultTableModel(&state_.values.unit, this);
    tablesTab = new QWidget;
    tablesTab->setObjectName(QStringLiteral("tablesTab"));
    // The tables are cut off by a narrow window rather than widening it.
    tablesTab->setMinimumSize(1, 1);
    viewTabs->addTab(tablesTab, QStringLiteral("Tables"));
    // The Build tab is built here, before buildLayout connects its inputs, so its edits exist by
    // then.
    buildTab = new BuildTab;
    // Like the tables, cut off by a narrow window rather than widening it.
    buildTab->setMinimumSize(1, 1);
    viewTabs->addTab(buildTab, QStringLiteral("Build"));
    viewTabs->setCurrentIndex(0);
    // The tables are built on the first switch to that tab; later switches return early in
    // buildTablesTab.
    connect(viewTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (viewTabs->widget(index) == tablesTab)
            buildTablesTab();
    });
    return viewTabs;
}

void MainWindow::buildTablesTab()
{
    // curveTableView is null until the first build, which makes this the guard against building
    // twice.
    if (curveTableView)
        return;
    auto* tablesLayout = new QHBoxLayout(tablesTab);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->setSpacing(0);
    auto* curveGroup = new QGroupBox(QStringLiteral("Curve Table"), tablesTab);
    curveGroup->setObjectName(QStringLiteral("curveTableGroup"));
    auto* beamGroup = new QGroupBox(QStringLiteral("Supporting Beams Table"), tablesTab);
    beamGroup->setObjectName(QStringLiteral("beamTableGroup"));
    // The views keep their object names: tests and tools look them up by them.
    curveTableView = buildTable(curveGroup, curveTableModel);
    curveTableView->setObjectName(QStringLiteral("curveTable"));
    beamTableView = buildTable(beamGroup, beamTableModel);
    beamTableView->setObjectName(QStringLiteral("beamTable"));
    // The two tables share the width the window gives them.
    tablesLayout->addWidget(curveGroup, 1);
    tablesLayout->addWidget(beamGroup, 1);
}

QTableView* MainWindow::buildTable(QGroupBox* box, ResultTableModel* model)
{
    // Each box keeps at least 180 pixels, so the two tables need 360 before they are cut off.
    box->setMinimumWidth(180);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* view = new QTableView(box);
    view->setModel(model);
    view->setShowGrid(true);
    // Rows are selected whole and one at a time, and never edited: the tables only show results.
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
    // The first three columns get fixed starting widths of 50, 50 and 76; the user can resize and
    // reorder them.
    header->resizeSection(0, 50);
    header->resizeSection(1, 50);
    header->resizeSection(2, 76);
    // "Angle" takes the remaining width, so the three columns fit the box.
    header->setStretchLastSection(true);
    layout->addWidget(view);
    return view;
}

// The unit word is put into the texts at call time, so they name the unit chosen at that moment.
// Optical error is always in mrad and carries no unit word.
void MainWindow::setInputToolTips()
{
    const QString unit = UnitWord(state_.values.unit);
    unitCombo->setToolTip(QStringLiteral(
        "Unit: the unit of every length shown, typed, saved and exported (mm or m)"));
    sheetWidthEdit->setToolTip(QStringLiteral("Reflector Width: the width of the flat "
                                              "reflector sheet before it is bent, in %1")
                                   .arg(unit));
    beamSpacingEdit->setToolTip(
        QStringLiteral("Supporting Beams: the spacing of the beams along the curve's x, not "
                       "their number, in %1")
            .arg(unit));
    focalHeightEdit->setToolTip(
        QStringLiteral("Focal Point Height: the height of the focal point above the vertex, in %1")
            .arg(unit));
    apertureEdit->setToolTip(QStringLiteral("Parabola Width: the straight width between the two "
                                            "sheet edges, calculated by OK, in %1")
                                 .arg(unit));
    buildTab->sheetThicknessEdit->setToolTip(
        QStringLiteral("Sheet Thickness: the thickness of the reflector sheet, in %1").arg(unit));
    buildTab->ribDepthEdit->setToolTip(
        QStringLiteral("Rib Depth: how far below the vertex the ribs' base line lies, in %1")
            .arg(unit));
    buildTab->opticalErrorEdit->setToolTip(
        QStringLiteral("Optical Error: the slope error of the bent sheet, in milliradians (mrad)"));
}

void MainWindow::buildMenu()
{
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    openAction = fileMenu->addAction(QStringLiteral("&Open"));
    saveAction = fileMenu->addAction(QStringLiteral("&Save"));
    saveAsAction = fileMenu->addAction(QStringLiteral("Save &As"));
    recentMenu = fileMenu->addMenu(QStringLiteral("&Recent Designs"));
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    // Filled once here from the stored list; the file commands rebuild it after each open and
    // save.
    updateRecentMenu();
    fileMenu->addSeparator();
    // The print and calibration actions are created here and connected in connectMenu like the
    // rest.
    printBeamTableAction = fileMenu->addAction(QStringLiteral("Print Supporting &Beam Table"));
    printCurveAction = fileMenu->addAction(QStringLiteral("Print &Curve"));
    printTemplateAction = fileMenu->addAction(QStringLiteral("&Print 1:1"));
    printerCalibrationAction = fileMenu->addAction(QStringLiteral("Printer Ca&libration\u2026"));
    fileMenu->addSeparator();
    QMenu* exportMenu = fileMenu->addMenu(QStringLiteral("&Export"));
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    exportBeamTableAction = exportMenu->addAction(QStringLiteral("Supporting &Beam Table"));
    exportCurveTableAction = exportMenu->addAction(QStringLiteral("Curve &Table"));
    exportCurvePictureAction = exportMenu->addAction(QStringLiteral("&Curve"));
    exportBentSheetAction = exportMenu->addAction(QStringLiteral("Be&nt Sheet (CSV)"));
    exportMenu->addSeparator();
    exportRibDxfAction = exportMenu->addAction(QStringLiteral("&Rib (DXF)"));
    exportRibSvgAction = exportMenu->addAction(QStringLiteral("Rib (S&VG)"));
    exportBuildSheetAction = exportMenu->addAction(QStringLiteral("Build &Sheet (PDF)"));
    exportBeamMarksAction = exportMenu->addAction(QStringLiteral("Beam &Marks (CSV)"));
    exportTemplatePdfAction = exportMenu->addAction(QStringLiteral("&Full-Scale Template (PDF)"));
    fileMenu->addSeparator();
    exitAction = fileMenu->addAction(QStringLiteral("E&xit"));

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    // Off at start; toggling it redraws the plot with or without the bent sheet.
    showBentSheetAction = viewMenu->addAction(QStringLiteral("Bent Sheet in &Plot"));
    showBentSheetAction->setCheckable(true);
    showBentSheetAction->setChecked(false);

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpAction = helpMenu->addAction(QStringLiteral("&Use Help"));
    aboutAction = helpMenu->addAction(QStringLiteral("&Info"));

    // The shortcuts users expect of a desktop program.
    openAction->setShortcut(QKeySequence::Open);
    saveAction->setShortcut(QKeySequence::Save);
    saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    printTemplateAction->setShortcut(QKeySequence::Print);
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    // Connected last, once every action exists.
    connectMenu();
}

void MainWindow::connectMenu()
{
    connect(openAction, &QAction::triggered, this, &MainWindow::openDesign);
    connect(saveAction, &QAction::triggered, this, &MainWindow::saveDesign);
    connect(saveAsAction, &QAction::triggered, this, &MainWindow::saveDesignAs);
    connect(exportBeamTableAction, &QAction::triggered, this, &MainWindow::exportBeamTable);
    connect(exportCurveTableAction, &QAction::triggered, this, &MainWindow::exportCurveTable);
    connect(exportCurvePictureAction, &QAction::triggered, this, &MainWindow::exportCurvePicture);
    connect(exportBentSheetAction, &QAction::triggered, this, &MainWindow::exportBentSheet);
    // Each toggle redraws the plot with the new state.
    connect(showBentSheetAction, &QAction::toggled, this, &MainWindow::drawPlot);
    // A new bent sheet is drawn only when the plot is showing it; otherwise the plot is left
    // alone.
    connect(buildTab->results, &SheetResultsPanel::sheetChanged, this, [this] {
        if (showBentSheetAction->isChecked())
            drawPlot();
    });
    connect(exportRibDxfAction, &QAction::triggered, this, &MainWindow::exportRibDxf);
    connect(exportRibSvgAction, &QAction::triggered, this, &MainWindow::exportRibSvg);
    connect(exportBuildSheetAction, &QAction::triggered, this, &MainWindow::exportBuildSheet);
    connect(exportBeamMarksAction, &QAction::triggered, this, &MainWindow::exportBeamMarks);
    connect(exportTemplatePdfAction, &QAction::triggered, this, &MainWindow::exportTemplatePdf);
    connect(printBeamTableAction, &QAction::triggered, this, &MainWindow::printBeamTable);
    connect(printCurveAction, &QAction::triggered, this, &MainWindow::printCurve);
    connect(printTemplateAction, &QAction::triggered, this, &MainWindow::printTemplate);
    connect(printerCalibrationAction, &QAction::triggered, this, &MainWindow::calibratePrinter);
    // Exit closes the window rather than quitting, so it goes through the window's normal close
    // event.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(helpAction, &QAction::triggered, this, &MainWindow::showHelp);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
}
