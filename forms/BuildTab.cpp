#include "BuildTab.h"

#include "DesignFile.h"
#include "DesignValues.h"
#include "NumText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr size_t kMostBeamRowsShown = 10000;

QTableWidget* makeTable(QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    return table;
}

QTableWidgetItem* cellItem(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

BuildTab::BuildTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsBuild"));
    auto* column = new QVBoxLayout(this);

    // The three inputs side by side, so that the tables keep the height.
    auto* gbInputs = new QGroupBox(QStringLiteral("Workshop"), this);
    auto* row = new QHBoxLayout(gbInputs);
    const auto inputRow = [&](const QString& label, const QString& name, QLabel** unit) {
        auto* edit = new QLineEdit(gbInputs);
        edit->setObjectName(name);
        edit->setMaximumWidth(60);
        auto* unitLabel = new QLabel(gbInputs);
        row->addWidget(new QLabel(label, gbInputs));
        row->addWidget(edit);
        row->addWidget(unitLabel);
        row->addSpacing(8);
        if (unit)
            *unit = unitLabel;
        return std::pair{edit, unitLabel};
    };
    edSheetThickness = inputRow(QStringLiteral("Sheet Thickness"),
                                QStringLiteral("edSheetThickness"), &lblThicknessUnit)
                           .first;
    edRibDepth =
        inputRow(QStringLiteral("Rib Depth"), QStringLiteral("edRibDepth"), &lblRibDepthUnit).first;
    const auto optical =
        inputRow(QStringLiteral("Optical Error"), QStringLiteral("edOpticalError"), nullptr);
    edOpticalError = optical.first;
    optical.second->setText(QStringLiteral("mrad"));
    row->addStretch(1);
    column->addWidget(gbInputs);

    lblMessage = new QLabel(QStringLiteral("Press OK to compute the build numbers."), this);
    lblMessage->setObjectName(QStringLiteral("lblBuildMessage"));
    lblMessage->setWordWrap(true);
    column->addWidget(lblMessage);

    auto* tables = new QHBoxLayout;
    numbers = makeTable(this);
    numbers->setObjectName(QStringLiteral("tblBuildNumbers"));
    numbers->setColumnCount(3);
    numbers->setHorizontalHeaderLabels(
        {QStringLiteral("Quantity"), QStringLiteral("Value"), QStringLiteral("Unit")});
    numbers->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    beams = makeTable(this);
    beams->setObjectName(QStringLiteral("tblBuildBeams"));
    tables->addWidget(numbers, 1);
    tables->addWidget(beams, 1);
    column->addLayout(tables, 1);

    setInputs(DefaultSheetThicknessText(0), DefaultRibDepthText(0), DefaultOpticalErrorText(), 0);
}

void BuildTab::setInputs(const QString& thickness, const QString& ribDepth,
                         const QString& opticalError, int unitIndex)
{
    unitIndex_ = unitIndex;
    edSheetThickness->setText(thickness);
    edRibDepth->setText(ribDepth);
    edOpticalError->setText(opticalError);
    lblThicknessUnit->setText(WorkshopUnitName(unitIndex));
    lblRibDepthUnit->setText(WorkshopUnitName(unitIndex));
    showNumbers();
}

void BuildTab::switchUnit(int unitIndex)
{
    if (unitIndex == unitIndex_)
        return;
    const long double factor = unitIndex == 1 ? 0.001L : 1000.0L;
    for (QLineEdit* edit : {edSheetThickness, edRibDepth}) {
        // A text that is not a number stays as typed; OK will say so.
        if (const auto value = ParseNumber(edit->text()))
            edit->setText(LengthText(static_cast<double>(*value * factor), unitIndex));
    }
    unitIndex_ = unitIndex;
    lblThicknessUnit->setText(WorkshopUnitName(unitIndex));
    lblRibDepthUnit->setText(WorkshopUnitName(unitIndex));
    showNumbers();
}

std::optional<WorkshopInput> BuildTab::inputFor(const DesignResult& result, int unitIndex,
                                                QString* error) const
{
    double values[3] = {};
    const struct {
        const char* name;
        const QLineEdit* edit;
        double* value;
        bool length;
    } fields[] = {
        {"sheet thickness", edSheetThickness, &values[0], true},
        {"rib depth", edRibDepth, &values[1], true},
        {"optical error", edOpticalError, &values[2], false},
    };
    for (const auto& field : fields) {
        const auto value = ParseNumber(field.edit->text());
        if (!value) {
            if (error)
                *error = QStringLiteral("The %1 %2")
                             .arg(QString::fromLatin1(field.name),
                                  NotANumberMessage(field.edit->text()));
            return std::nullopt;
        }
        *field.value = field.length ? static_cast<double>(ToMetres(*value, unitIndex)) : *value;
    }
    return WorkshopInputOf(result, values[0], values[1], values[2]);
}

QString BuildTab::showDesign(const DesignResult& result, int unitIndex)
{
    unitIndex_ = unitIndex;
    data_.reset();
    rib_.reset();
    refusal_.clear();
    const std::optional<WorkshopInput> input = inputFor(result, unitIndex, &refusal_);
    WorkshopData data;
    RibOutline rib;
    if (input && ComputeWorkshopData(*input, &data, &refusal_) &&
        MakeRibOutline(*input, &rib, &refusal_)) {
        data_ = std::move(data);
        rib_ = std::move(rib);
    }
    showNumbers();
    return refusal_;
}

void BuildTab::clear()
{
    data_.reset();
    rib_.reset();
    refusal_.clear();
    showNumbers();
}

void BuildTab::showNumbers()
{
    numbers->setRowCount(0);
    beams->clear();
    beams->setRowCount(0);
    beams->setColumnCount(0);
    if (!data_) {
        lblMessage->setText(refusal_.isEmpty()
                                ? QStringLiteral("Press OK to compute the build numbers.")
                                : refusal_);
        return;
    }
    lblMessage->setText(QStringLiteral("Beam marks are measured along the flat sheet, from its "
                                       "centre line and from its edge, before bending."));
    const auto rows = WorkshopNumberTexts(*data_, unitIndex_);
    numbers->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const WorkshopTextRow& row = rows[size_t(i)];
        numbers->setItem(i, 0, cellItem(row.label, Qt::AlignLeft));
        numbers->setItem(i, 1, cellItem(row.value, Qt::AlignRight));
        numbers->setItem(i, 2, cellItem(row.unit, Qt::AlignLeft));
    }
    numbers->resizeColumnsToContents();
    // A table widget of a million rows would take the window down; the build
    // sheet and the report hold every beam.
    // Only the beams shown are copied: the whole data of a million beams
    // would double the window's memory for a moment.
    WorkshopData shown;
    const size_t shownCount = std::min(data_->beams.size(), kMostBeamRowsShown);
    shown.beams.assign(data_->beams.begin(), data_->beams.begin() + std::ptrdiff_t(shownCount));
    if (data_->beams.size() > shownCount) {
        lblMessage->setText(QStringLiteral("The first %1 of %2 beams are shown; the build sheet "
                                           "lists them all.")
                                .arg(kMostBeamRowsShown)
                                .arg(data_->beams.size()));
    }
    const QStringList headers = WorkshopBeamHeaders(unitIndex_);
    const auto beamRows = WorkshopBeamTexts(shown, unitIndex_);
    beams->setColumnCount(int(headers.size()));
    beams->setHorizontalHeaderLabels(headers);
    beams->setRowCount(int(beamRows.size()));
    for (int i = 0; i < int(beamRows.size()); ++i)
        for (int c = 0; c < beamRows[size_t(i)].size(); ++c)
            beams->setItem(i, c, cellItem(beamRows[size_t(i)][c], Qt::AlignRight));
    beams->resizeColumnsToContents();
}
