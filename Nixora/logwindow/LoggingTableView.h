#pragma once

#include <QTableView>

class QMenu;

// The table of a log's rows. Remembers the row under the pointer when its
// context menu is asked for, so that the menu's actions know their row.
class LoggingTableView : public QTableView
{
    Q_OBJECT

public:
    explicit LoggingTableView(QWidget* parent = nullptr);

    int menuRowIndex = -1;
    void setRowMenu(QMenu* menu) { m_menu = menu; }
    QMenu* rowMenu() const { return m_menu; }
    // The menu for a context-menu request at `pos` (viewport coordinates);
    // an empty menu over empty space. Sets menuRowIndex.
    QMenu* menuForPosition(const QPoint& pos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_menu = nullptr;
    QMenu* m_emptyMenu;
};
