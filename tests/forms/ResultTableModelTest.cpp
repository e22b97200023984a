// The result-table model takes a table over without copying its rows.
#include "ResultTableModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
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
    Unit unit = Unit::Metres;
    ResultTableModel model(&unit);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::vector<TableRow> rows = someRows(1000);
    // The buffer address is taken before the move so the check below can see that the model holds
    // that very buffer.
    const TableRow* storage = rows.data();
    model.setRows(std::move(rows));
    EXPECT_EQ(model.rows().data(), storage);
    EXPECT_EQ(model.rowCount(), 1000);
    // Row 999's first value, 0.999, is expected in metres with a decimal comma.
    EXPECT_EQ(model.cellText(999, 0), QStringLiteral("0,999"));
    EXPECT_EQ(resets.count(), 1);
}

TEST(ResultTableModel, RowsHandedOverByReferenceAreCopiedAndKept)
{
    Unit unit = Unit::Millimetres;
    ResultTableModel model(&unit);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const std::vector<TableRow> rows = someRows(3);
    model.setRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(model.rows().data(), rows.data());
    EXPECT_EQ(model.rowCount(), 3);
    // Row 2's second value, 0.004, is expected to read "4,0" in millimetres.
    EXPECT_EQ(model.cellText(2, 1), QStringLiteral("4,0"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // There is one reset for setRows and one for clear.
    EXPECT_EQ(resets.count(), 2);
}

TEST(ResultTableModel, HeldRowsAreShownWithoutACopyAndKeptWhileShown)
{
    Unit unit = Unit::Millimetres;
    ResultTableModel model(&unit);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    auto held = std::make_shared<const std::vector<TableRow>>(someRows(5));
    // The weak_ptr watches the rows without keeping them alive, so expired() shows whether the
    // model still holds a share.
    const std::weak_ptr<const std::vector<TableRow>> watch = held;
    model.showRows(held);
    EXPECT_EQ(model.rows().data(), held->data());
    EXPECT_EQ(model.cellText(4, 0), QStringLiteral("4,0"));

    // The owner lets go: the model still shows the rows.
    held.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(model.rowCount(), 5);
    // Null drops the model's share; as the last owner it frees the rows, and the model then shows
    // none.
    model.showRows(nullptr);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.cellText(0, 0).isEmpty());
    EXPECT_EQ(resets.count(), 2);
}

} // namespace
