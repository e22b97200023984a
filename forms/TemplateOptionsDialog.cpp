#include "TemplateOptionsDialog.h"

#include "UserSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

double lengthOr(const QVariant& value, double max, double fallback)
{
    bool ok = false;
    const double mm = value.toDouble(&ok);
    return ok && std::isfinite(mm) && mm >= 0 && mm <= max ? mm : fallback;
}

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

TemplateOptions StoredTemplateOptions()
{
    QSettings s = UserSettings();
    TemplateOptions options;
    s.beginGroup(QStringLiteral("Template"));
    options.paper =
        PaperKindNamed(s.value(QStringLiteral("Paper")).toString()).value_or(PaperKind::A4);
    options.landscape = s.value(QStringLiteral("Landscape"), false).toBool();
    options.marginMm =
        lengthOr(s.value(QStringLiteral("Margin")), kMaxTemplateMarginMm, kDefaultTemplateMarginMm);
    options.overlapMm = lengthOr(s.value(QStringLiteral("Overlap")), kMaxTemplateOverlapMm,
                                 kDefaultTemplateOverlapMm);
    options.onePiece = s.value(QStringLiteral("OnePiece"), false).toBool();
    return options;
}

void StoreTemplateOptions(const TemplateOptions& options)
{
    QSettings s = UserSettings();
    s.beginGroup(QStringLiteral("Template"));
    s.setValue(QStringLiteral("Paper"), PaperName(options.paper));
    s.setValue(QStringLiteral("Landscape"), options.landscape);
    s.setValue(QStringLiteral("Margin"), options.marginMm);
    s.setValue(QStringLiteral("Overlap"), options.overlapMm);
    s.setValue(QStringLiteral("OnePiece"), options.onePiece);
}

TemplateOptionsDialog::TemplateOptionsDialog(
    QWidget* parent, const TemplateOptions& proposed,
    std::function<QString(const TemplateOptions&)> describe)
    : QDialog(parent), describe_(std::move(describe))
{
    setWindowTitle(QStringLiteral("Full-Scale Template"));
    cbPaper = new QComboBox(this);
    for (PaperKind paper : kPaperKinds) {
        const QSizeF size = PaperSizeMm(paper);
        cbPaper->addItem(QStringLiteral("%1 (%2 \u00d7 %3 mm)")
                             .arg(PaperName(paper), QLocale(QLocale::German).toString(size.width()),
                                  QLocale(QLocale::German).toString(size.height())),
                         PaperName(paper));
        if (paper == proposed.paper)
            cbPaper->setCurrentIndex(cbPaper->count() - 1);
    }
    chkLandscape = new QCheckBox(QStringLiteral("Landscape"), this);
    chkLandscape->setChecked(proposed.landscape);
    edMargin = lengthBox(this, kMaxTemplateMarginMm, proposed.marginMm);
    edMargin->setToolTip(QStringLiteral("Paper left free at every edge; at least what your "
                                        "printer cannot print on"));
    edOverlap = lengthBox(this, kMaxTemplateOverlapMm, proposed.overlapMm);
    edOverlap->setToolTip(QStringLiteral("How far each sheet lies over its neighbour, for gluing; "
                                         "0 puts them edge to edge"));
    chkOnePiece = new QCheckBox(QStringLiteral("One piece (for a plotter or roll printer)"), this);
    chkOnePiece->setChecked(proposed.onePiece);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    lblSummary->setMinimumWidth(320);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Paper:"), cbPaper);
    form->addRow(QString(), chkLandscape);
    form->addRow(QStringLiteral("Margin:"), edMargin);
    form->addRow(QStringLiteral("Overlap:"), edOverlap);
    form->addRow(QString(), chkOnePiece);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblSummary);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbPaper, &QComboBox::currentIndexChanged, this, &TemplateOptionsDialog::update);
    connect(chkLandscape, &QCheckBox::toggled, this, &TemplateOptionsDialog::update);
    connect(edMargin, &QDoubleSpinBox::valueChanged, this, &TemplateOptionsDialog::update);
    connect(edOverlap, &QDoubleSpinBox::valueChanged, this, &TemplateOptionsDialog::update);
    connect(chkOnePiece, &QCheckBox::toggled, this, &TemplateOptionsDialog::update);
    update();
}

TemplateOptions TemplateOptionsDialog::options() const
{
    TemplateOptions options;
    options.paper = PaperKindNamed(cbPaper->currentData().toString()).value_or(PaperKind::A4);
    options.landscape = chkLandscape->isChecked();
    options.marginMm = edMargin->value();
    options.overlapMm = edOverlap->value();
    options.onePiece = chkOnePiece->isChecked();
    return options;
}

void TemplateOptionsDialog::update()
{
    // One piece has its own page; paper, orientation and overlap do not apply.
    const bool sheets = !chkOnePiece->isChecked();
    cbPaper->setEnabled(sheets);
    chkLandscape->setEnabled(sheets);
    edOverlap->setEnabled(sheets);
    if (describe_)
        lblSummary->setText(describe_(options()));
}
