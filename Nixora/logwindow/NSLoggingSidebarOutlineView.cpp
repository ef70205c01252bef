/*
 * Shows the logs as a flat tree with one top-level group item whose children are the logs. Display
 * rows are mapped so that row 0 is the group and row r is child r-1. Selection ignores the group:
 * clicks on it change nothing, selectedRow reports -1 for it, and selectRow(0) clears the
 * selection.
 */
#include "logwindow/NSLoggingSidebarOutlineView.h"

#include "controls/SidebarItemDelegate.h"

#include <QHeaderView>

NSLoggingSidebarOutlineView::NSLoggingSidebarOutlineView(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(0);
    setUniformRowHeights(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideMiddle);
    SidebarItemDelegate::install(this);
}

void NSLoggingSidebarOutlineView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const
{
    // No disclosure triangles: the one group is always open.
}

QItemSelectionModel::SelectionFlags NSLoggingSidebarOutlineView::selectionCommand(const QModelIndex& index,
                                                                                  const QEvent* event) const
{
    // A click on the group header leaves the selected log selected.
    if (index.isValid() && !index.parent().isValid())
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

int NSLoggingSidebarOutlineView::selectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty() || items.first() == groupItem())
        return -1;
    // Child indexes are shifted by one past the group: the third log, child 2, is row 3.
    return groupItem()->indexOfChild(items.first()) + 1;
}

QTreeWidgetItem* NSLoggingSidebarOutlineView::itemAtRow(int row) const
{
    if (!groupItem())
        return nullptr;
    if (row == 0)
        return groupItem();
    // With 5 children, rows 1 to 5 are valid, and 6 or any negative row gives nullptr.
    return row > 0 && row <= groupItem()->childCount() ? groupItem()->child(row - 1) : nullptr;
}

void NSLoggingSidebarOutlineView::selectRow(int row)
{
    QTreeWidgetItem* item = itemAtRow(row);
    // Row 0, the group, and any out-of-range row clear the selection instead of selecting.
    if (!item || row == 0) {
        clearSelection();
        return;
    }
    // Making the item current also moves keyboard navigation to it, and setSelected marks it
    // selected as well.
    setCurrentItem(item);
    item->setSelected(true);
}
