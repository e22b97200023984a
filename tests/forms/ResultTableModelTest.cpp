// The result-table model takes a table over without copying its rows.
#include "ResultTableModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace {

std::vector<TableRow> someRows(int count)
{
    std::vector<TableRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({float(i) * 0.001f, float(i) * 0.002f, float(i % 90)});
    return rows;
}

TEST(ResultTableModel, MovedRowsAreTakenOverWithoutACopy)
{
    int unit = 1;
    ResultTableModel model(&unit);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::vector<TableRow> rows = someRows(1000);
    const TableRow* storage = rows.data();
    model.setRows(std::move(rows));
    EXPECT_EQ(model.rows().data(), storage);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.cellText(999, 0), QStringLiteral("0,999"));
    EXPECT_EQ(resets.count(), 1);
}

TEST(ResultTableModel, RowsHandedOverByReferenceAreCopiedAndKept)
{
    int unit = 0;
    ResultTableModel model(&unit);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const std::vector<TableRow> rows = someRows(3);
    model.setRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(model.rows().data(), rows.data());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.cellText(2, 1), QStringLiteral("4,0"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}

} // namespace
