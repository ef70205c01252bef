#pragma once

#include "engine/LogInfoRow.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the activity-log table: Name, Type, B, A, Status. Sorting is
// stable, text columns in case-insensitive order with digit runs compared as
// numbers, so "img2" comes before "img10".
class LogRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Name,
        Type,
        Before,
        After,
        Status,
        ColumnCount
    };

    explicit LogRowsModel(QObject* parent = nullptr);

    const QList<LogInfoRow>& rows() const { return m_rows; }
    void setRows(const QList<LogInfoRow>& rows);
    LogInfoRow takeRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A negative column keeps the log's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text shown in the Type column: " image" taken out.
    static QString typeText(const QString& filetype);
    static QString lastPathComponent(const QString& path);
    // `text` as a tool tip that is never taken for markup.
    static QString plainToolTip(const QString& text);

private:
    QList<LogInfoRow> m_rows;
};
