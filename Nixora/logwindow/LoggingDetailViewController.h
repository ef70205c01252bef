#pragma once

#include "engine/LogInfoRow.h"
#include "engine/NotificationCenter.h"

#include <QList>
#include <QWidget>

#include <memory>

class LogInfo;
class LogRowsModel;
class LoggingTableView;
class QLabel;
class QMenu;
class QSplitter;
class QTextEdit;

// The shown log: its summary, its visible rows in a sortable table, and the
// detail of the selected row.
class LoggingDetailViewController : public QWidget
{
    Q_OBJECT

public:
    explicit LoggingDetailViewController(QWidget* parent = nullptr);
    ~LoggingDetailViewController() override;

    void applyLogInfo();
    void applySearch(const QString& text);
    void reloadDetail();
    void sortRows();
    void updateRowDetail();

    void revealLogInFinder();
    void revealLogInputInFinder();
    void revealLogBackupInFinder();
    void deleteLog();

    // The title the window takes for the shown log.
    QString title() const { return m_title; }
    const QList<LogInfoRow>& logs() const;
    // The file name of the shown log ("" without one).
    QString shownFileName() const;

    std::shared_ptr<LogInfo> logInfo;
    QList<LogInfoRow> fullLogs;
    QString searchText;
    LoggingTableView* filesTableView;
    LogRowsModel* model;
    QLabel* filesWipedTextField;
    QLabel* filesScannedTextField;
    QLabel* filesWipedOverTimeTextField;
    QLabel* dateTextField;
    QLabel* timeTextField;
    QSplitter* splitView;
    QLabel* logLinDetailLabel;
    QTextEdit* logLinDetail;
    QMenu* rowMenu;

signals:
    void titleChanged(const QString& title);

private:
    QList<LogInfoRow> matchingRows() const;
    const LogInfoRow* menuRow() const;

    QString m_title;
    NotificationCenter::Token m_deletedObserver = 0;
};
