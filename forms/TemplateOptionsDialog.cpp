/*
 * A dialog that edits the TemplateOptions of a full-scale template: paper or roll width,
 * orientation, layout, margin, overlap and one piece. The constructor builds the widgets in Tab
 * order from the proposed options, lays them out, connects every change to update and calls update
 * once. update enables only the boxes that apply, and when describe_ is set it shows describe_'s
 * text for options() in the summary. options() reads the current boxes back into a fresh
 * TemplateOptions.
 */
#include "TemplateOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Every length box has one decimal, a range from 0 to max, steps of 1 and a " mm" suffix. The
// value is set after the range, so a proposed value above max is clamped to it.
QDoubleSpinBox* lengthBox(QWidget* parent, double max, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    // The decimal comma, as every length in the program.
    QLocale comma(QLocale::German, QLocale::Germany);
    comma.setNumberOptions(QLocale::OmitGroupSeparator);
    box->setLocale(comma);
    box->setDecimals(1);
    box->setRange(0.0, max);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

TemplateOptionsDialog::TemplateOptionsDialog(
    QWidget* parent, const TemplateOptions& proposed,
    std::function<QString(const TemplateOptions&)> describe)
    : QDialog(parent), describe_(std::move(describe))
{
    setWindowTitle(QStringLiteral("Full-Scale Template"));
    // Made in the order the Tab key visits them.
    buildPaperBoxes(proposed);
    buildLayoutBoxes(proposed);
    buildSheetBoxes(proposed);
    arrange();
    connectUpdates();
    update();
}

// The paper, or a roll and its width.
void TemplateOptionsDialog::buildPaperBoxes(const TemplateOptions& proposed)
{
    paperCombo = new QComboBox(this);
    // The item's data is the paper's name, which options() looks up again. The text also shows the
    // sheet size in German number format.
    for (PaperKind paper : kPaperKinds) {
        const QSizeF size = PaperSizeMm(paper);
        paperCombo->addItem(QStringLiteral("%1 (%2 \u00d7 %3 mm)")
                                .arg(PaperName(paper),
                                     QLocale(QLocale::German).toString(size.width()),
                                     QLocale(QLocale::German).toString(size.height())),
                            PaperName(paper));
        if (paper == proposed.paper)
            paperCombo->setCurrentIndex(paperCombo->count() - 1);
    }
    // Roll is added last with the data "Roll". A proposed roll width above 0 selects it,
    // overriding the paper matched above.
    paperCombo->addItem(QStringLiteral("Roll (panels across its width)"), QStringLiteral("Roll"));
    if (proposed.rollWidthMm > 0)
        paperCombo->setCurrentIndex(paperCombo->count() - 1);
    rollWidthSpin =
        lengthBox(this, kMaxRollWidthMm, proposed.rollWidthMm > 0 ? proposed.rollWidthMm : 914.0);
    rollWidthSpin->setMinimum(kMinRollWidthMm);
    rollWidthSpin->setToolTip(QStringLiteral("The width of the plotter's roll, e.g. 610, 914 or "
                                             "1067 mm; each panel is at most 5080 mm long"));
}

void TemplateOptionsDialog::buildLayoutBoxes(const TemplateOptions& proposed)
{
    orientationCombo = new QComboBox(this);
    orientationCombo->addItem(QStringLiteral("Automatic (fewer sheets)"),
                              QStringLiteral("Automatic"));
    orientationCombo->addItem(QStringLiteral("Portrait"), QStringLiteral("Portrait"));
    orientationCombo->addItem(QStringLiteral("Landscape"), QStringLiteral("Landscape"));
    // Index 0 is Automatic, 1 Portrait and 2 Landscape; chooseOrientation takes precedence over
    // landscape.
    orientationCombo->setCurrentIndex(proposed.chooseOrientation ? 0 : proposed.landscape ? 2 : 1);
    orientationCombo->setToolTip(QStringLiteral("Automatic turns the paper where that prints "
                                                "fewer sheets; centred, it is portrait"));
    layoutCombo = new QComboBox(this);
    layoutCombo->addItem(QStringLiteral("Fewest sheets"),
                         TemplateLayoutName(TemplateLayout::Fewest));
    layoutCombo->addItem(QStringLiteral("Centred on the sheets"),
                         TemplateLayoutName(TemplateLayout::Centred));
    // Any layout other than Centred shows as Fewest sheets.
    layoutCombo->setCurrentIndex(proposed.layout == TemplateLayout::Centred ? 1 : 0);
    layoutCombo->setToolTip(QStringLiteral("Fewest sheets moves the curve on the sheets where "
                                           "that saves some, or puts its halves on two pieces "
                                           "joined at the axis where that saves more; otherwise "
                                           "it stays centred"));
}

// The margin, the overlap, one piece, the summary and the buttons.
void TemplateOptionsDialog::buildSheetBoxes(const TemplateOptions& proposed)
{
    marginSpin = lengthBox(this, kMaxTemplateMarginMm, proposed.marginMm);
    marginSpin->setToolTip(QStringLiteral("Paper left free at every edge; at least what your "
                                          "printer cannot print on"));
    overlapSpin = lengthBox(this, kMaxTemplateOverlapMm, proposed.overlapMm);
    overlapSpin->setToolTip(
        QStringLiteral("How far each sheet lies over its neighbour, for gluing; "
                       "0 puts them edge to edge"));
    onePieceCheck =
        new QCheckBox(QStringLiteral("One piece (for a plotter or roll printer)"), this);
    onePieceCheck->setChecked(proposed.onePiece);
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);
    summaryLabel->setMinimumWidth(320);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
}

void TemplateOptionsDialog::arrange()
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Paper:"), paperCombo);
    form->addRow(QStringLiteral("Orientation:"), orientationCombo);
    form->addRow(QStringLiteral("Layout:"), layoutCombo);
    form->addRow(QStringLiteral("Roll width:"), rollWidthSpin);
    form->addRow(QStringLiteral("Margin:"), marginSpin);
    form->addRow(QStringLiteral("Overlap:"), overlapSpin);
    form->addRow(QString(), onePieceCheck);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(summaryLabel);
    layout->addWidget(buttons);
}

void TemplateOptionsDialog::connectUpdates()
{
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every box and the check box recompute the enabled state and the summary as soon as they
    // change.
    connect(paperCombo, &QComboBox::currentIndexChanged, this, &TemplateOptionsDialog::update);
    connect(orientationCombo, &QComboBox::currentIndexChanged, this,
            &TemplateOptionsDialog::update);
    connect(layoutCombo, &QComboBox::currentIndexChanged, this, &TemplateOptionsDialog::update);
    connect(marginSpin, &QDoubleSpinBox::valueChanged, this, &TemplateOptionsDialog::update);
    connect(overlapSpin, &QDoubleSpinBox::valueChanged, this, &TemplateOptionsDialog::update);
    connect(onePieceCheck, &QCheckBox::toggled, this, &TemplateOptionsDialog::update);
    connect(rollWidthSpin, &QDoubleSpinBox::valueChanged, this, &TemplateOptionsDialog::update);
}

TemplateOptions TemplateOptionsDialog::options() const
{
    TemplateOptions options;
    // The paper falls back to A4 when PaperKindNamed finds no kind for the selected data.
    // rollWidthMm is set only for Roll and otherwise keeps TemplateOptions' own value.
    options.paper = PaperKindNamed(paperCombo->currentData().toString()).value_or(PaperKind::A4);
    if (paperCombo->currentData().toString() == QStringLiteral("Roll"))
        options.rollWidthMm = rollWidthSpin->value();
    const QString orientation = orientationCombo->currentData().toString();
    // Automatic sets chooseOrientation and leaves landscape false.
    options.chooseOrientation = orientation == QStringLiteral("Automatic");
    options.landscape = orientation == QStringLiteral("Landscape");
    options.layout =
        TemplateLayoutNamed(layoutCombo->currentData().toString()).value_or(TemplateLayout::Fewest);
    options.marginMm = marginSpin->value();
    options.overlapMm = overlapSpin->value();
    options.onePiece = onePieceCheck->isChecked();
    return options;
}

// Disabled boxes keep their values, and options() still reads them.
void TemplateOptionsDialog::update()
{
    // One piece has its own page; paper, orientation and overlap do not apply.
    const bool sheets = !onePieceCheck->isChecked();
    const bool roll = paperCombo->currentData().toString() == QStringLiteral("Roll");
    paperCombo->setEnabled(sheets);
    // A roll's panels lie as the curve needs; the roll has no orientation.
    orientationCombo->setEnabled(sheets && !roll);
    layoutCombo->setEnabled(sheets);
    rollWidthSpin->setEnabled(sheets && roll);
    overlapSpin->setEnabled(sheets);
    // describe_ may be empty, in which case the summary stays blank.
    if (describe_)
        summaryLabel->setText(describe_(options()));
}
