// The main window: inputs, unit switch, "OK", plot, result tables, menus.
#pragma once

#include "Cdraw.h"
#include "DesignCalc.h"
#include "DesignValues.h"
#include "Prompts.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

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

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The full-scale template of the shown design (no curve before OK).
    TemplateRequest shownTemplateRequest() const;
    // The same for Print 1:1, with the margin and overlap last chosen.
    TemplateRequest printOneRequest() const;
    // What the window's handlers share: the design values, the owned plot
    // canvas, and the first-paint flag.
    struct ModuleState {
        DesignValues values;
        CDraw* plotDraw = nullptr;
        bool firstPaint = true;
    };

    // prompts: where modal questions go; null selects the real dialogs.
    explicit TMainForm(std::unique_ptr<Prompts> prompts = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    const ModuleState& state() const { return state_; }

    // Opens the design file at path as Open does after its dialog, with the
    // same messages for a file that cannot be used, then calculates it as
    // "OK" does. Returns false, the window unchanged but for the messages
    // (and the name a later Save uses, for a missing file), when the file
    // could not be loaded.
    bool openDesignFile(const QString& path);
    Prompts& prompts() { return *prompts_; }
    // Builds the two table views in the Tables tab unless they exist; the
    // tab does it when first shown, so that starting the window skips them.
    void buildTablesTab();

    // Event handlers.
    void FormPaint();
    void FormResize();
    void FormClose();
    void btnOkClick();
    void btnClearViewClick();
    void mmExitClick();
    void mmUseHelpClick();
    void mmInfoClick();
    void cbUnitChange();
    void cbTypeChange();
    void edReflectorWidhExit();
    void edSamplingExit();
    void edFocalPointHeightExit();
    void mmOpenClick();
    void mmSaveClick();
    void mmSaveAsClick();
    void mmeExportSBClick();
    void mmePlotTableClick();
    void mmeCurveClick();
    void mmeRibDxfClick();
    void mmeRibSvgClick();
    void mmeBuildSheetClick();
    void mmeTemplatePdfClick();
    void mmPrintSamplesClick();
    void mmPrintPlotClick();
    void mmPrintOneClick();
    void mmPrinterCalibrationClick();

    // Controls, named as the handlers refer to them.
    QComboBox* cbType;
    QComboBox* cbUnit;
    QLineEdit* edReflectorWidh;
    QLineEdit* edSampling;
    QLineEdit* edFocalPointHeight;
    QLineEdit* edParabolarWidth;
    QLabel* lblReflectorWithUnit;
    QLabel* lblSamlingUnit;
    QLabel* lblFocalPointHeigtUnit;
    QLabel* lblParabolaWidthUnit;
    QPushButton* btnOk;
    QPushButton* btnClearView;
    QTabWidget* pcView;
    PlotImageWidget* imgPlot;
    QWidget* tsTables;
    // Null until the Tables tab is first shown (buildTablesTab).
    QTableView* vstPlotTable = nullptr;
    QTableView* vstSBTable = nullptr;
    ResultTableModel* plotTableModel;
    ResultTableModel* sbTableModel;
    BuildTab* tsBuild;

    QAction* mmOpen;
    QAction* mmSave;
    QAction* mmSaveAs;
    QMenu* mmRecent;
    QAction* mmPrintSamples;
    QAction* mmPrintPlot;
    QAction* mmPrintOne;
    QAction* mmPrinterCalibration;
    QAction* mmeExportSB;
    QAction* mmePlotTable;
    QAction* mmeRibDxf;
    QAction* mmeRibSvg;
    QAction* mmeBuildSheet;
    QAction* mmeTemplatePdf;
    QAction* mmeCurve;
    QAction* mmExit;
    QAction* mmUseHelp;
    QAction* mmInfo;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    QTableView* buildTable(QGroupBox* box, ResultTableModel* model);
    bool isLengthField(const QLineEdit* edit) const;
    // Runs the exit handler of a length field.
    void leaveLengthField(QLineEdit* edit);
    // Leaving a length field: parse, keep the old value on failure, rewrite.
    void exitLengthField(QLineEdit* edit, double& value);
    // The standard error display of a command.
    void showCommandError(const QString& message);

    // A file that could not be read or written: "File Error" box.
    void showFileError(const QString& message);
    // Asks for a file to write until the user accepts one or cancels; the
    // extension is added when the chosen path has no "." at all.
    std::optional<QString> chooseTargetFile(const FileDialogRequest& request,
                                            const QString& extension);
    void exportTable(const ResultTableModel& model, const QString& proposedName,
                     const QString& title);
    // Asks for a target and writes one workshop file with write(path, error);
    // nothing to write before OK has given build numbers.
    void exportWorkshopFile(const QString& title, const QString& filter,
                            const QString& proposedName, const QString& extension,
                            const std::function<bool(const QString&, QString*)>& write);
    // What Open and Save As propose.
    QString proposedDesignName() const;
    // Refills File > Recent Designs from the user's settings.
    void updateRecentMenu();
    // Draws the last calculated design in the unit shown, or the empty axes.
    void drawPlot();
    // Open after its dialog: true when the design was loaded into the fields.
    bool loadDesignFile(const QString& path);

    ModuleState state_;
    // The last calculated design, kept so that a resize or a unit switch can
    // draw it again; its table rows live in the models. Clear View drops it.
    std::optional<DesignResult> shownDesign_;
    // The printer the print dialogs configure; made on first use.
    QPrinter& printer();

    std::unique_ptr<Prompts> prompts_;
    std::unique_ptr<QPrinter> printer_;
    bool inResize_ = false;
};
