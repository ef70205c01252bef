/*
 * Holds one log's rows as a flat table for the view: display text with control characters made
 * visible, a MIME-type icon beside the name, tool tips forced to plain text, and right-aligned
 * counts. Rows are replaced all at once by setRows or removed one at a time by takeRow, each
 * wrapped in the model's reset or remove notifications. Sorting reorders the stored rows in place
 * and moves persistent indexes with them, so the view's selection stays on the same rows.
 */
#include "logwindow/LogRowsModel.h"

#include "controls/AppIcons.h"
#include "diagnostics/ControlCharacters.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

LogRowsModel::LogRowsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void LogRowsModel::setRows(const QList<LogInfoRow>& rows)
{
    // A reset makes attached views drop every index and selection they held.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

LogInfoRow LogRowsModel::takeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    LogInfoRow taken = m_rows.takeAt(row);
    endRemoveRows();
    return taken;
}

int LogRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no row has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LogRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString LogRowsModel::typeText(const QString& filetype)
{
    QString text = filetype;
    // Every occurrence is removed, so "JPEG image" shows as "JPEG".
    return text.remove(QStringLiteral(" image"));
}

QString LogRowsModel::lastPathComponent(const QString& path)
{
    QString trimmed = path;
    // Trailing slashes are dropped first, so "/a/b.jpg/" gives "b.jpg".
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1);
}

QString LogRowsModel::plainToolTip(const QString& text)
{
    // A tool tip that looks like markup is rendered as rich text: a file
    // named "<img src=…>" must show as its name.
    return QStringLiteral("<p style=\"white-space:pre\">") + ControlCharacters::escaped(text).toHtmlEscaped()
        + QStringLiteral("</p>");
}

QVariant LogRowsModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index that is out of date after the rows changed.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LogInfoRow& row = m_rows[index.row()];
    // Names and texts are shown as they are, with control characters made
    // visible: a line break in a name must not look like a second row.
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return ControlCharacters::escaped(lastPathComponent(row.filename));
        case Type:
            return ControlCharacters::escaped(typeText(row.filetype));
        case Before:
            return QString::number(row.b);
        case After:
            return QString::number(row.a);
        case Status:
            return ControlCharacters::escaped(row.log);
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == Name)
        return AppIcons::forMimeType(row.uttype);
    if (role == Qt::ToolTipRole && (index.column() == Name || index.column() == Status))
        return plainToolTip(index.column() == Name ? row.filename : row.log);
    if (role == Qt::TextAlignmentRole && (index.column() == Before || index.column() == After))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LogRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Name:
            return tr("Name");
        case Type:
            return tr("Type");
        case Before:
            return tr("Before");
        case After:
            return tr("After");
        case Status:
            return tr("Metadata");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole && (section == Before || section == After))
        return section == Before ? tr("Properties before cleaning") : tr("Properties after cleaning");
    return {};
}

void LogRowsModel::sort(int column, Qt::SortOrder order)
{
    // Any column outside the enum, not only a negative one, leaves the rows as they are.
    if (column < 0 || column >= ColumnCount)
        return;
    // The C locale collates by code point and ignores the numeric mode.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&](const LogInfoRow& x, const LogInfoRow& y) -> int {
        switch (column) {
        case Name:
            return collator.compare(x.filename, y.filename);
        case Type:
            return collator.compare(x.filetype, y.filetype);
        case Before:
            // The Before and After counts compare as numbers, not as text.
            return x.b < y.b ? -1 : (x.b > y.b ? 1 : 0);
        case After:
            return x.a < y.a ? -1 : (x.a > y.a ? 1 : 0);
        default:
            return collator.compare(x.log, y.log);
        }
    };
    // The hint tells views that only rows move, and columns stay put.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> oldRows;
    for (const QModelIndex& index : before)
        oldRows << index.row();
    // Sort positions so that persistent indexes (the selection) follow their rows.
    QList<int> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    // Indexes are sorted rather than rows; stable_sort with the test flipped for descending order
    // keeps equal rows in their previous order in both directions.
    std::stable_sort(positions.begin(), positions.end(), [&](int x, int y) {
        const int c = compare(m_rows[x], m_rows[y]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<LogInfoRow> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newPosition(m_rows.size());
    for (int i = 0; i < positions.size(); ++i) {
        sorted << m_rows[positions[i]];
        // Maps each old row to its new row: positions [2,0,1] gives newPosition[2]=0,
        // newPosition[0]=1, newPosition[1]=2.
        newPosition[positions[i]] = i;
    }
    m_rows = sorted;
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(newPosition[index.row()], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
