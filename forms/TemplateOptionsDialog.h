// The choices of a full-scale template export: paper, orientation, layout,
// margin, overlap, one piece. They are remembered for the next export.
#pragma once

#include "TemplateSheets.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

class TemplateOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // describe tells what the template will be for the choices as they stand;
    // it is shown under them and updated with every change.
    TemplateOptionsDialog(QWidget* parent, const TemplateOptions& proposed,
                          std::function<QString(const TemplateOptions&)> describe);

    TemplateOptions options() const;

    QComboBox* paperCombo = nullptr;
    // "Automatic" (the one that prints fewer sheets), "Portrait", "Landscape".
    QComboBox* orientationCombo = nullptr;
    // Where the curve lies on the sheets: "fewest" or "centred".
    QComboBox* layoutCombo = nullptr;
    QDoubleSpinBox* marginSpin = nullptr;
    QDoubleSpinBox* overlapSpin = nullptr;
    QCheckBox* onePieceCheck = nullptr;
    // The roll's width, for the paper "Roll" (a roll plotter).
    QDoubleSpinBox* rollWidthSpin = nullptr;
    QLabel* summaryLabel = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void buildPaperBoxes(const TemplateOptions& proposed);
    void buildLayoutBoxes(const TemplateOptions& proposed);
    void buildSheetBoxes(const TemplateOptions& proposed);
    void arrange();
    void connectUpdates();
    void update();

    std::function<QString(const TemplateOptions&)> describe_;
};
