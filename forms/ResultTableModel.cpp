/*
 * Presents TableRow values as a flat three-column table of X, Y and angle texts. The rows are held
 * through a shared pointer to a const vector: setRows copies or moves them in once, and showRows
 * can share a vector with other holders. Each change resets the model. Texts are formatted on
 * demand in the unit that unit_ points at, so that unit must stay valid while the model is used,
 * and refreshTexts only has to signal that every cell changed.
 */
#include "ResultTableModel.h"

#include "NumText.h"

ResultTableModel::ResultTableModel(const Unit* unit, QObject* parent)
    : QAbstractTableModel(parent), unit_(unit)
{
}

const std::vector<TableRow>& ResultTableModel::rows() const
{
    // With no rows held, a static empty vector is returned, so the reference is valid even after
    // clear.
    static const std::vector<TableRow> none;
    return rows_ ? *rows_ : none;
}

void ResultTableModel::showRows(std::shared_ptr<const std::vector<TableRow>> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ResultTableModel::setRows(std::vector<TableRow>&& rows)
{
    showRows(std::make_shared<const std::vector<TableRow>>(std::move(rows)));
}

void ResultTableModel::setRows(const std::vector<TableRow>& rows)
{
    showRows(std::make_shared<const std::vector<TableRow>>(rows));
}

void ResultTableModel::clear()
{
    showRows(nullptr);
}

void ResultTableModel::refreshTexts()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 2), {Qt::DisplayRole});
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    // Only the root has children: any valid parent gets zero rows and columns, as a flat table
    // requires.
    return parent.isValid() ? 0 : 3;
}

QString ResultTableModel::cellText(int row, int column) const
{
    if (row < 0 || size_t(row) >= rows().size())
        return QString();
    const TableRow& r = rows()[size_t(row)];
    switch (column) {
    case 0:
        return TableLengthText(r.x, *unit_);
    case 1:
        return TableLengthText(r.y, *unit_);
    case 2:
        return AngleText(r.angle);
    default:
        return QString();
    }
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return cellText(index.row(), index.column());
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    static const char* const captions[] = {"X", "Y", "Angle"};
    return section >= 0 && section < 3 ? QString::fromLatin1(captions[section]) : QVariant();
}
