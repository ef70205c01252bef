#include "logwindow/NSLoggingSidebarOutlineView.h"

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
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral(
        "QTreeWidget { background: transparent; outline: 0; }"
        "QTreeWidget::item { padding-left: 12px; border-radius: 6px; margin: 0px 6px; }"
        "QTreeWidget::branch, QTreeWidget::branch:selected { background: transparent; }"
        "QTreeWidget::item:selected { color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #4f7cf3, stop:1 #9b5cf0); }"));
}

void NSLoggingSidebarOutlineView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const
{
    // No disclosure triangles: the one group is always open.
}

QItemSelectionModel::SelectionFlags NSLoggingSidebarOutlineView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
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
    return groupItem()->indexOfChild(items.first()) + 1;
}

QTreeWidgetItem* NSLoggingSidebarOutlineView::itemAtRow(int row) const
{
    if (!groupItem())
        return nullptr;
    if (row == 0)
        return groupItem();
    return row > 0 && row <= groupItem()->childCount() ? groupItem()->child(row - 1) : nullptr;
}

void NSLoggingSidebarOutlineView::selectRow(int row)
{
    QTreeWidgetItem* item = itemAtRow(row);
    if (!item || row == 0) {
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
}
