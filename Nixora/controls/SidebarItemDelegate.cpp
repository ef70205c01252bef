/*
 * Draws sidebar rows itself. install makes the view's highlight and base colours transparent and
 * drops its frame and viewport fill. paint then draws a gradient pill behind selected rows,
 * followed by the icon and the elided text. The row height comes from the model's SizeHintRole
 * when it supplies one.
 */
#include "controls/SidebarItemDelegate.h"

#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void SidebarItemDelegate::install(QAbstractItemView* view)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::AlternateBase, Qt::transparent);
    view->setPalette(palette);
    view->setItemDelegate(new SidebarItemDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
}

QSize SidebarItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    return QStyledItemDelegate::sizeHint(option, index);
}

void SidebarItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Saved and restored so the antialiasing, font and pen set here don't carry over to other
    // rows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const bool selectable = index.flags() & Qt::ItemIsSelectable;
    // The pill is inset 6 px on each side and 1 px top and bottom, leaving gaps between rows.
    const QRect pill = option.rect.adjusted(6, 1, -6, -1);
    if (selected) {
        QLinearGradient gradient(pill.topLeft(), pill.topRight());
        gradient.setColorAt(0, QColor(0x4f, 0x7c, 0xf3));
        gradient.setColorAt(1, QColor(0x9b, 0x5c, 0xf0));
        QPainterPath path;
        path.addRoundedRect(QRectF(pill), 6, 6);
        painter->fillPath(path, gradient);
    }

    // Selectable rows indent their content 10 px and others 8 px; both stop 8 px short of the
    // pill's right end.
    QRect content = pill.adjusted(selectable ? 10 : 8, 0, -8, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QSize size = option.decorationSize;
        // The icon is centred vertically: a 16 px icon in a 24 px pill starts 4 px down.
        const QRect iconRect(content.left(), content.top() + (content.height() - size.height()) / 2, size.width(),
                             size.height());
        icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        // The text starts 9 px past the icon's right edge.
        content.setLeft(iconRect.right() + 9);
    }

    QFont font = option.font;
    const QVariant fontData = index.data(Qt::FontRole);
    if (fontData.isValid())
        font = fontData.value<QFont>();
    painter->setFont(font);
    QColor color = option.palette.color(QPalette::WindowText);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.isValid())
        color = foreground.value<QBrush>().color();
    // Selection forces white over any model foreground so the text reads on the gradient.
    if (selected)
        color = Qt::white;
    painter->setPen(color);
    // Long names are cut in the middle so both ends stay visible within the remaining width.
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                       content.width());
    painter->drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}
