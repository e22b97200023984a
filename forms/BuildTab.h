// The "Build" tab: the workshop inputs and the numbers a builder marks, cuts
// and checks by, filled on OK.
#pragma once

#include "DesignCalc.h"
#include "ExactLengthFields.h"
#include "RibOutline.h"
#include "WorkshopData.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class QLineEdit;
class BuildBeamModel;
class SheetResultsPanel;
class QTableView;
class QTableWidget;

class BuildTab : public QWidget {
    Q_OBJECT
public:
    explicit BuildTab(QWidget* parent = nullptr);

    // Inputs as shown: sheet thickness and rib depth in the display unit, the
    // optical error in milliradians.
    QLineEdit* sheetThicknessEdit;
    QLineEdit* ribDepthEdit;
    QLineEdit* opticalErrorEdit;
    // The bent sheet and the light on the tube, with the tube's input.
    SheetResultsPanel* results;

    // Sets the input texts, e.g. from a design file, and the unit they are in.
    void setInputs(const QString& thickness, const QString& ribDepth, const QString& opticalError,
                   Unit unit);
    // Converts the two length inputs into the new unit and shows the numbers
    // in it; the exact values stay behind the rounded texts.
    void switchUnit(Unit unit);
    // An input's value as a text in the unit shown: the exact value behind a
    // length field's rounded text, else the text as typed.
    QString inputText(const QLineEdit* edit) const;

    // Computes the build numbers of a calculated design with the inputs as
    // they stand, and keeps the design (the window's own, not a copy) for
    // the exports; on a refusal the tab says why and the exports are not
    // possible. Returns the refusal, empty on success. With the input the
    // design was calculated from, the bent sheet and the optics are computed
    // too, off the window's thread.
    QString showDesign(std::shared_ptr<const DesignResult> design, Unit unit,
                       const DesignInput* input = nullptr);
    // Forgets the shown design (Clear View).
    void clear();

    // The numbers of the last design, when it gave any, with the beams the
    // tab shows: the first 10,000.
    const std::optional<WorkshopData>& data() const { return data_; }
    // How many beams the design has, shown or not.
    size_t beamCount() const { return totalBeams_; }
    // The numbers with every beam and the rib outline of the last design, for
    // the exports (either may be null); false and the reason when there is
    // no design with numbers.
    bool fullData(WorkshopData* data, RibOutline* rib, QString* error) const;
    // Why there are no numbers ("" when there are).
    const QString& refusal() const { return refusal_; }
    // The workshop input of a design with the inputs as they stand now, in
    // metres, with its first mostBeams beams; nothing and a reason when an
    // input is not a number.
    std::optional<WorkshopInput> inputFor(const DesignResult& result, Unit unit, QString* error,
                                          size_t mostBeams = SIZE_MAX) const;

private:
    QWidget* buildInputsGroup();
    void buildMessages(QVBoxLayout* column);
    QWidget* buildPages();
    void showNumbers();

    Unit unit_ = Unit::Millimetres;
    ExactLengthFields lengths_;
    QLabel* thicknessUnitLabel;
    QLabel* ribDepthUnitLabel;
    QLabel* messageLabel;
    QLabel* edgeLabel; // where the sheet's edge lands, past which the curve and the rib run
    QTableWidget* numbersTable;
    QTableView* beamsView;
    BuildBeamModel* beamModel;
    std::shared_ptr<const DesignResult> design_; // the shown design, when it gave numbers
    std::optional<WorkshopData> data_;           // the beams shown
    size_t totalBeams_ = 0;
    QString refusal_;
};
