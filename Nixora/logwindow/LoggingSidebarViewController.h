#pragma once

#include "engine/NotificationCenter.h"

#include <QStringList>
#include <QWidget>

class LoggingDetailViewController;
class NSLoggingSidebarOutlineView;

// The list of activity logs, newest first, under "Recent Logs". Only file
// names are listed; a log is read when it is selected, so a folder of
// thousands of logs opens at once.
class LoggingSidebarViewController : public QWidget
{
    Q_OBJECT

public:
    LoggingSidebarViewController(LoggingDetailViewController* detail, QWidget* parent = nullptr);
    ~LoggingSidebarViewController() override;

    LoggingDetailViewController* detailController() const { return m_detail; }

    void loadLogUrls();
    void reloadOutline();
    void showLog(int row);
    void outlineViewSelection();
    void reloadAfterLogChange();
    void exportSelectedLog();
    void deleteSelectedLog();
    void applySearch(const QString& text);
    // Selects and shows the newest log when there is one and nothing is selected.
    void selectNewestIfNone();

    NSLoggingSidebarOutlineView* sidebarOutlineView;
    QStringList fullLogUrls;
    QStringList logUrls;
    QString searchText;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LoggingDetailViewController* m_detail;
    QList<NotificationCenter::Token> m_observers;
    // The files the outline rows stand for, as last drawn.
    QStringList m_shownUrls;
    bool m_reloading = false;
};
