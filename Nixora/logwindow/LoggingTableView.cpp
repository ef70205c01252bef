/*
 * Sets up a single-selection row table and picks its context menu for a point: the row menu over a
 * row, otherwise a fallback menu that is always empty. The chosen row is stored in menuRowIndex so
 * the menu's actions can read it.
 */
#include "logwindow/LoggingTableView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

LoggingTableView::LoggingTableView(QWidget* parent)
    : QTableView(parent)
    , m_emptyMenu(new QMenu(this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QMenu* LoggingTableView::menuForPosition(const QPoint& pos)
{
    // rowAt gives -1 below the last row, and menuRowIndex keeps that -1, so an action can tell
    // that no row was hit.
    menuRowIndex = rowAt(pos.y());
    if (menuRowIndex < 0 || !m_menu)
        return m_emptyMenu;
    return m_menu;
}

void LoggingTableView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForPosition(event->pos());
    // The empty fallback menu is never popped up, but the event is still accepted so it does not
    // travel on to the parent.
    if (!menu->isEmpty())
        menu->popup(event->globalPos());
    event->accept();
}
