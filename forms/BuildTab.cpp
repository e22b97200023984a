#include "BuildTab.h"

#include "DesignFile.h"
#include "DesignValues.h"
#include "NumText.h"
#include "SheetResultsPanel.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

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

// Sizes each column of view to its header and the widest of its rows, as
// resizeColumnsToContents does, but looks only at the rows at both ends of a
// long table: the beams' numbers grow or shrink steadily from the centre to
// the edge, so the widest stand there, and ten thousand rows laid out as
// text would cost OK a tenth of a second.
void fitColumnsToEnds(QTableView* view)
{
    constexpr int kRowsAtEachEnd = 50;
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    if (rows <= 2 * kRowsAtEachEnd) {
        view->resizeColumnsToContents();
        return;
    }
    for (int column = 0; column < model->columnCount(); ++column) {
        int content = 0;
        for (int row = 0; row < rows; ++row) {
            if (row == kRowsAtEachEnd)
                row = rows - kRowsAtEachEnd;
            content = std::max(content, view->sizeHintForIndex(model->index(row, column)).width());
        }
        if (view->showGrid())
            ++content;
        const int header = view->horizontalHeader()->sectionSizeHint(column);
        view->horizontalHeader()->resizeSection(column, std::max(content, header));
    }
}

QTableWidgetItem* cellItem(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// The beams shown, each row's texts made when the view asks for them: ten
// thousand rows of table items would cost OK a tenth of a second.
class BuildBeamModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setBeams(std::vector<WorkshopBeam> beams, Unit unit)
    {
        beginResetModel();
        beams_ = std::move(beams);
        unit_ = unit;
        headers_ = beams_.empty() ? QStringList() : WorkshopBeamHeaders(unit);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(beams_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(headers_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole)
            return {};
        return WorkshopBeamCellText(beams_[size_t(index.row())], index.row() + 1, index.column(),
                                    unit_);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < headers_.size())
            return twoLines(headers_[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // A long column name on two lines, broken at the blank nearest its
    // middle, so that the column is no wider than its numbers need.
    static QString twoLines(QString name)
    {
        if (name.size() <= 10)
            return name;
        qsizetype best = -1;
        for (qsizetype i = name.indexOf(' '); i >= 0; i = name.indexOf(' ', i + 1))
            if (best < 0 || std::abs(i - name.size() / 2) < std::abs(best - name.size() / 2))
                best = i;
        if (best >= 0)
            name[best] = QLatin1Char('\n');
        return name;
    }

    std::vector<WorkshopBeam> beams_;
    Unit unit_ = Unit::Millimetres;
    QStringList headers_;
};

BuildTab::BuildTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buildTab"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(buildInputsGroup());
    buildMessages(column);
    column->addWidget(buildPages(), 1);
    column->addWidget(results);
    setInputs(DefaultSheetThicknessText(Unit::Millimetres), DefaultRibDepthText(Unit::Millimetres),
              DefaultOpticalErrorText(), Unit::Millimetres);
}

// The three inputs side by side, so that the tables keep the height.
QWidget* BuildTab::buildInputsGroup()
{
    auto* inputsGroup = new QGroupBox(QStringLiteral("Workshop"), this);
    auto* row = new QHBoxLayout(inputsGroup);
    const auto inputRow = [&](const QString& label, const QString& name, QLabel** unit) {
        auto* edit = new QLineEdit(inputsGroup);
        edit->setObjectName(name);
        edit->setMaximumWidth(60);
        auto* unitLabel = new QLabel(inputsGroup);
        row->addWidget(new QLabel(label, inputsGroup));
        row->addWidget(edit);
        row->addWidget(unitLabel);
        row->addSpacing(8);
        if (unit)
            *unit = unitLabel;
        return std::pair{edit, unitLabel};
    };
    sheetThicknessEdit = inputRow(QStringLiteral("Sheet Thickness"),
                                  QStringLiteral("sheetThicknessEdit"), &thicknessUnitLabel)
                             .first;
    ribDepthEdit =
        inputRow(QStringLiteral("Rib Depth"), QStringLiteral("ribDepthEdit"), &ribDepthUnitLabel)
            .first;
    const auto optical =
        inputRow(QStringLiteral("Optical Error"), QStringLiteral("opticalErrorEdit"), nullptr);
    opticalErrorEdit = optical.first;
    optical.second->setText(QStringLiteral("mrad"));
    row->addStretch(1);
    return inputsGroup;
}

void BuildTab::buildMessages(QVBoxLayout* column)
{
    messageLabel = new QLabel(QStringLiteral("Press OK to compute the build numbers."), this);
    // The message's and the tables' object names are what tests find them by.
    messageLabel->setObjectName(QStringLiteral("buildMessageLabel"));
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);
    edgeLabel = new QLabel(this);
    edgeLabel->setObjectName(QStringLiteral("buildEdgeLabel"));
    edgeLabel->setWordWrap(true);
    edgeLabel->hide();
    column->addWidget(edgeLabel);
}

QWidget* BuildTab::buildPages()
{
    numbersTable = makeTable(this);
    numbersTable->setObjectName(QStringLiteral("buildNumbersTable"));
    numbersTable->setColumnCount(3);
    numbersTable->setHorizontalHeaderLabels(
        {QStringLiteral("Quantity"), QStringLiteral("Value"), QStringLiteral("Unit")});
    numbersTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    beamsView = new QTableView(this);
    beamsView->setObjectName(QStringLiteral("buildBeamsTable"));
    beamsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    beamsView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    beamsView->verticalHeader()->setDefaultSectionSize(beamsView->fontMetrics().height() + 4);
    beamsView->horizontalHeader()->setStretchLastSection(true);
    beamsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    beamsView->verticalHeader()->hide();
    beamsView->setWordWrap(false);
    beamModel = new BuildBeamModel(this);
    beamsView->setModel(beamModel);
    // The workshop numbers, the bent sheet and the light on the tube each
    // on a page of their own, so that each gets the tab's height; the
    // status of the bent sheet and the light below them, seen from every page.
    results = new SheetResultsPanel(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("buildPages"));
    // The numbers and the beams on pages of their own: side by side, the
    // beams' columns hid behind a scroll bar at the window's start size.
    pages->addTab(numbersTable, QStringLiteral("Numbers"));
    pages->addTab(beamsView, QStringLiteral("Beams"));
    for (QWidget* page : {results->sheetPage, results->opticsPage}) {
        // A small window scrolls the page rather than squeezing its charts.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        page->setMinimumSize(420, 280);
        scroll->setWidget(page);
        pages->addTab(scroll, page == results->sheetPage ? QStringLiteral("Bent Sheet")
                                                         : QStringLiteral("Light on the Tube"));
    }
    return pages;
}

void BuildTab::setInputs(const QString& thickness, const QString& ribDepth,
                         const QString& opticalError, Unit unit)
{
    unit_ = unit;
    lengths_.show(sheetThicknessEdit, thickness, {thickness, unit});
    lengths_.show(ribDepthEdit, ribDepth, {ribDepth, unit});
    opticalErrorEdit->setText(opticalError);
    thicknessUnitLabel->setText(UnitName(unit));
    ribDepthUnitLabel->setText(UnitName(unit));
    showNumbers();
}

void BuildTab::switchUnit(Unit unit)
{
    if (unit == unit_)
        return;
    for (QLineEdit* edit : {sheetThicknessEdit, ribDepthEdit}) {
        // A text that is not a number stays as typed; OK will say so.
        const ExactLength exact = lengths_.exact(edit, unit_);
        if (const auto value = ParseNumber(ExactLengthText(exact, unit)))
            lengths_.show(edit, LengthText(*value, unit), exact);
    }
    unit_ = unit;
    thicknessUnitLabel->setText(UnitName(unit));
    ribDepthUnitLabel->setText(UnitName(unit));
    results->switchUnit(unit);
    showNumbers();
}

QString BuildTab::inputText(const QLineEdit* edit) const
{
    if (edit == sheetThicknessEdit || edit == ribDepthEdit)
        return lengths_.valueText(edit, unit_);
    return edit->text();
}

std::optional<WorkshopInput> BuildTab::inputFor(const DesignResult& result, Unit unit,
                                                QString* error, size_t mostBeams) const
{
    // The tube diameter is the results panel's: it does not change the build.
    const BuildInputsRead read = ReadBuildInputs({lengths_.valueText(sheetThicknessEdit, unit),
                                                  lengths_.valueText(ribDepthEdit, unit),
                                                  opticalErrorEdit->text(), QString()});
    if (read.status != BuildInputsRead::Status::Read) {
        if (error) {
            *error = read.reason();
            (*error)[0] = error->at(0).toUpper();
        }
        return std::nullopt;
    }
    return WorkshopInputOf(result, read.values, unit, mostBeams);
}

QString BuildTab::showDesign(std::shared_ptr<const DesignResult> design, Unit unit,
                             const DesignInput* input)
{
    if (design && input) {
        const std::optional<double> opticalError = ParseNumber(opticalErrorEdit->text());
        results->analyse(
            design, *input, opticalError,
            QStringLiteral("The optical error %1").arg(NotANumberMessage(opticalErrorEdit->text())),
            unit);
    } else {
        results->clear();
    }
    unit_ = unit;
    design_.reset();
    data_.reset();
    totalBeams_ = 0;
    refusal_.clear();
    std::optional<WorkshopInput> workshop =
        design ? inputFor(*design, unit, &refusal_, kMostBeamRowsShown) : std::nullopt;
    if (workshop) {
        // The tab computes the beams it shows, and the rib of those to learn
        // whether it can be cut; the exports compute everything from the
        // design when asked. A million beams would otherwise cost OK a second
        // and the window a hundred megabytes for numbers nobody looks at.
        const size_t total = design->beamRows.size();
        WorkshopData data;
        RibOutline rib;
        if (ComputeWorkshopData(*workshop, &data, &refusal_) &&
            MakeRibOutline(*workshop, &rib, &refusal_)) {
            totalBeams_ = total;
            data_ = std::move(data);
            design_ = std::move(design);
        }
    }
    showNumbers();
    return refusal_;
}

bool BuildTab::fullData(WorkshopData* data, RibOutline* rib, QString* error) const
{
    if (!design_ || !data_) {
        if (error)
            *error =
                refusal_.isEmpty() ? QStringLiteral("There are no build numbers yet.") : refusal_;
        return false;
    }
    // Every beam of the design, with the inputs as they were for the beams shown.
    const WorkshopInput& shown = data_->input;
    const WorkshopInput input =
        WorkshopInputOf(*design_, shown.sheetThickness, shown.ribDepth, shown.opticalErrorMrad);
    return (!data || ComputeWorkshopData(input, data, error)) &&
           (!rib || MakeRibOutline(input, rib, error));
}

void BuildTab::clear()
{
    results->clear();
    design_.reset();
    data_.reset();
    totalBeams_ = 0;
    refusal_.clear();
    showNumbers();
}

void BuildTab::showNumbers()
{
    numbersTable->setRowCount(0);
    edgeLabel->setVisible(data_.has_value());
    edgeLabel->setText(data_ ? WorkshopEdgeText(*data_, unit_) : QString());
    if (!data_) {
        beamModel->setBeams({}, unit_);
        messageLabel->setText(refusal_.isEmpty()
                                  ? QStringLiteral("Press OK to compute the build numbers.")
                                  : refusal_);
        return;
    }
    messageLabel->setText(QStringLiteral("Beam marks are measured along the flat sheet, from its "
                                         "centre line and from its edge, before bending."));
    const auto rows = WorkshopNumberTexts(*data_, unit_);
    numbersTable->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const WorkshopTextRow& row = rows[size_t(i)];
        numbersTable->setItem(i, 0, cellItem(row.label, Qt::AlignLeft));
        numbersTable->setItem(i, 1, cellItem(row.value, Qt::AlignRight));
        numbersTable->setItem(i, 2, cellItem(row.unit, Qt::AlignLeft));
    }
    numbersTable->resizeColumnsToContents();
    // A table widget of a million rows would take the window down; the beam
    // marks export and the report hold every beam.
    if (totalBeams_ > data_->beams.size()) {
        messageLabel->setText(QStringLiteral("The first %1 of %2 beams are shown; File > Export > "
                                             "Beam Marks (CSV) writes them all.")
                                  .arg(data_->beams.size())
                                  .arg(totalBeams_));
    }
    beamModel->setBeams(data_->beams, unit_);
    fitColumnsToEnds(beamsView);
}
