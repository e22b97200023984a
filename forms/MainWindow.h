// The main window: inputs, unit switch, "OK", plot, result tables, menus.
#pragma once

#include "DesignCalc.h"
#include "DesignDirtyState.h"
#include "DesignValues.h"
#include "ExactLengthFields.h"
#include "PlotPainter.h"
#include "Prompts.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;
class PlotImageWidget;
class ResultTableModel;
class BuildTab;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // What the window's handlers share: the design values, the owned plot
    // canvas and the first-show flag.
    struct State {
        DesignValues values;
        PlotPainter* plotDraw = nullptr;
        bool firstShow = true;
    };

    // prompts: where modal questions go; null selects the real dialogs.
    explicit MainWindow(std::unique_ptr<Prompts> prompts = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    const State& state() const { return state_; }
    // The last calculated design; null before OK and after Clear View.
    std::shared_ptr<const DesignResult> shownDesign() const { return shownDesign_; }
    // The full-scale template of the shown design (no curve before OK).
    TemplateRequest shownTemplateRequest() const;
    // The same for Print 1:1, with the margin and overlap last chosen.
    TemplateRequest templatePrintRequest() const;

    // Opens the design file at path as Open does after its dialog, with the
    // same messages for a file that cannot be used, then calculates it as
    // "OK" does. Returns false, the window unchanged but for the messages
    // and the recent designs, when the file could not be loaded.
    bool openDesignFile(const QString& path);
    // True when the inputs differ from the design file (or the start design).
    bool designModified() const;
    // The inputs as the design file would hold them now.
    DesignInputs currentInputs() const;
    Prompts& prompts() { return *prompts_; }
    // Builds the two table views in the Tables tab unless they exist; the
    // tab does it when first shown, so that starting the window skips them.
    void buildTablesTab();

    // Fills the fields and unit labels before the window is first painted;
    // later shows leave them alone.
    void onFirstShow();
    // Keeps the outer size at least 520 x 300 and draws the plot at its new size.
    void onResize();
    // Lets go of the plot canvas when the window closes.
    void releasePlot();

    // The commands of the buttons, the unit box and the menu.
    void calculate(); // OK
    void clearView();
    void switchUnit();
    void showHelp();
    void showAbout();
    void openDesign();
    // Open from File > Recent Designs: asks about unsaved changes first.
    void openRecentDesign(const QString& path);
    // False when the design was not written (cancelled or failed).
    bool saveDesign();
    bool saveDesignAs();
    void exportBeamTable();
    void exportCurveTable();
    void exportCurvePicture();
    void exportBentSheet();
    void exportRibDxf();
    void exportRibSvg();
    void exportBuildSheet();
    void exportBeamMarks();
    void exportTemplatePdf();
    void printBeamTable();
    void printCurve();
    void printTemplate();
    void calibratePrinter();

    // Controls.
    QComboBox* unitCombo;
    QLineEdit* sheetWidthEdit;
    QLineEdit* beamSpacingEdit;
    QLineEdit* focalHeightEdit;
    QLineEdit* apertureEdit;
    QLabel* sheetWidthUnitLabel;
    QLabel* beamSpacingUnitLabel;
    QLabel* focalHeightUnitLabel;
    QLabel* apertureUnitLabel;
    QPushButton* okButton;
    QPushButton* clearViewButton;
    QTabWidget* viewTabs;
    PlotImageWidget* plotWidget;
    QWidget* tablesTab;
    // Null until the Tables tab is first shown (buildTablesTab).
    QTableView* curveTableView = nullptr;
    QTableView* beamTableView = nullptr;
    ResultTableModel* curveTableModel;
    ResultTableModel* beamTableModel;
    BuildTab* buildTab;

    QAction* openAction;
    QAction* saveAction;
    QAction* saveAsAction;
    QMenu* recentMenu;
    QAction* printBeamTableAction;
    QAction* printCurveAction;
    QAction* printTemplateAction;
    QAction* printerCalibrationAction;
    QAction* exportBeamTableAction;
    QAction* exportCurveTableAction;
    QAction* exportRibDxfAction;
    QAction* exportRibSvgAction;
    QAction* exportBuildSheetAction;
    QAction* exportBeamMarksAction;
    QAction* exportTemplatePdfAction;
    QAction* exportCurvePictureAction;
    QAction* exportBentSheetAction;
    // View > Bent Sheet in Plot: off by default.
    QAction* showBentSheetAction;
    QAction* exitAction;
    QAction* helpAction;
    QAction* aboutAction;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildInputPanel(QWidget* parent);
    void buildScalingGroup(QWidget* panel);
    void buildMaterialGroup(QWidget* panel);
    void buildParabolaGroup(QWidget* panel);
    QTabWidget* buildViewTabs(QWidget* parent);
    void buildMenu();
    // Each input's tooltip: what it is and its unit.
    void setInputToolTips();
    void connectMenu();
    QTableView* buildTable(QGroupBox* box, ResultTableModel* model);
    // The design value a length field edits; null for any other field.
    double* lengthValueOf(const QLineEdit* edit);
    // Leaving a length field: parse, keep the old value on failure, rewrite.
    void leaveLengthField(QLineEdit* edit);
    // The standard error display of a command.
    void showCommandError(const QString& message);

    // A file that could not be read or written: "File Error" box.
    void showFileError(const QString& message);
    // The rows the two tables show; none before OK.
    const std::vector<TableRow>& curveRows() const;
    const std::vector<TableRow>& beamRows() const;
    // Writes a table; refusal is said instead when it has no rows (before OK).
    void exportTable(const std::vector<TableRow>& rows, const QString& proposedName,
                     const QString& title, const QString& refusal);
    // The save dialog of an export, proposing the design's folder and name.
    std::optional<QString> chooseExportTarget(const QString& title, const QString& filter,
                                              const QString& genericName, const QString& extension);
    // After an export was written: remember its folder, say so in the status bar.
    void exported(const QString& path);
    // Asks for a target and writes one workshop file with write(path, error);
    // nothing to write before OK has given build numbers. Where filterIndex
    // is given, the dialog proposes that filter entry and it receives the one
    // chosen. True when the file was written.
    bool exportWorkshopFile(const QString& title, const QString& filter,
                            const QString& proposedName, const QString& extension,
                            const std::function<bool(const QString&, QString*)>& write,
                            int* filterIndex = nullptr);
    // Tells, after a rib file was written, what the builder must know of it.
    void tellRibNote(const QString& note, const QString& title);
    // Refills File > Recent Designs from the user's settings.
    void updateRecentMenu();
    // Draws the last calculated design in the unit shown, or the empty axes.
    void drawPlot();
    // Open after its dialog: true when the design was loaded into the fields.
    bool loadDesignFile(const QString& path);
    // Writes the design to path, which becomes its file; false on failure.
    bool saveDesignTo(const QString& path);
    // Before a command drops the design: true when there are no unsaved
    // changes, or the user saved or discarded them; false to stay.
    bool mayDropChanges();
    // The inputs as they stand are what the file holds now.
    void markSaved();
    // The title (file name, modified marker) after any change.
    void refreshModified();

    State state_;
    // The last calculated design, held once for the plot, the tables, the
    // Build tab, the exports and the printouts; Clear View drops it. Only its
    // label scale changes after OK, with the unit shown.
    std::shared_ptr<DesignResult> shownDesign_;
    // The beam rows shown: the shown design's, or those of the last design
    // that had beams when the shown one has none.
    std::shared_ptr<const std::vector<TableRow>> shownBeams_;
    // The design of those beams as OK calculated it (sheet width, beam
    // spacing, focal height, aperture), for the printout's heading in any unit.
    std::array<ExactLength, 4> shownBeamsDesign_;
    // The printer the print dialogs configure; made on first use.
    QPrinter& printer();

    // The exact values behind the three length inputs.
    ExactLengthFields lengthFields_;
    DesignDirtyState dirty_;

    std::unique_ptr<Prompts> prompts_;
    std::unique_ptr<QPrinter> printer_;
    bool inResize_ = false;
};
