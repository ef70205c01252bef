#pragma once

#include <QStyledItemDelegate>

// Draws the rows of the windows' sidebars: the selected row as a rounded
// pill in the application's blue-to-purple accent with white text and icon.
// The view's own selection colour should be transparent.
class SidebarItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Makes the view's built-in selection drawing invisible.
    static void install(class QAbstractItemView* view);
};
