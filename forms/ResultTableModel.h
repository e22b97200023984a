// The rows of one result table, with cell texts made on demand in the unit shown.
#pragma once

#include "CurveTypes.h"
#include "Unit.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // unit is read every time a cell text is asked for, so rows made
    // before a unit switch show in the new unit when next painted.
    ResultTableModel(const Unit* unit, QObject* parent = nullptr);

    // The rows shown; none before any are given.
    const std::vector<TableRow>& rows() const;
    // Shows rows held elsewhere, such as those of the window's calculated
    // design, without copying them: a curve table may hold a million rows.
    // The model keeps them alive while it shows them; null shows none.
    void showRows(std::shared_ptr<const std::vector<TableRow>> rows);
    // Takes the rows over without copying them.
    void setRows(std::vector<TableRow>&& rows);
    // Copies the rows, for a caller that keeps its own.
    void setRows(const std::vector<TableRow>& rows);
    void clear();
    // Asks the views to repaint every cell, e.g. after a unit switch.
    void refreshTexts();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell: column 0 x, 1 y, 2 angle.
    QString cellText(int row, int column) const;

private:
    const Unit* unit_;
    std::shared_ptr<const std::vector<TableRow>> rows_;
};
