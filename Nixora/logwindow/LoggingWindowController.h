#pragma once

#include <QMainWindow>

class LoggingDetailViewController;
class LoggingSidebarViewController;
class QAction;
class QLineEdit;
class QTimer;
class QToolBar;

// The activity-log window: the list of logs beside the shown log, with a
// toolbar to export or delete the selected log and to search. One window per
// application, opened by showShared().
class LoggingWindowController : public QMainWindow
{
    Q_OBJECT

public:
    explicit LoggingWindowController(QWidget* parent = nullptr);

    // Creates the shared window on first use, then shows and raises it.
    static LoggingWindowController* showShared();

    LoggingSidebarViewController* sidebar() const { return m_sidebar; }
    LoggingDetailViewController* detail() const { return m_detail; }
    QToolBar* toolbar() const { return m_toolbar; }
    // The identifier of the toolbar's fourth item: "search" or "search-expanded".
    QString searchItemIdentifier() const;

    void exportLog();
    void deleteLog();
    void search();
    void showSearch();
    void searchFieldDidEndSearching();
    void closeWindow();

    QLineEdit* searchField;
    QAction* exportAction;
    QAction* deleteAction;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endSearch();
    void replaceSearchItem(QAction* with);

    LoggingDetailViewController* m_detail;
    LoggingSidebarViewController* m_sidebar;
    QToolBar* m_toolbar;
    QAction* m_searchItem;
    QAction* m_searchExpandedItem;
    QTimer* m_searchDelay;
};
