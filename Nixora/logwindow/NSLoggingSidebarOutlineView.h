#pragma once

#include <QTreeWidget>

// The sidebar list of logs: one group, "Recent Logs", without disclosure
// triangles; display row 0 is the group, row r >= 1 is the r-th log.
class NSLoggingSidebarOutlineView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit NSLoggingSidebarOutlineView(QWidget* parent = nullptr);

    QTreeWidgetItem* groupItem() const { return topLevelItem(0); }
    // -1 when nothing (or the group) is selected.
    int selectedRow() const;
    void selectRow(int row);
    QTreeWidgetItem* itemAtRow(int row) const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};
