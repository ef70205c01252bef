/*
 * Lists the activity-log files in a sidebar under one "Recent Logs" heading and drives the detail
 * pane from its selection. fullLogUrls holds every file in the configured folder, newest first;
 * logUrls is the part matching the search; m_shownUrls is what the outline last showed, so that a
 * selected row maps back to its path. Outline rows count the heading as row 0, so a log's row is
 * its list index plus one. Selecting a row loads that file into a new LogInfo on the detail pane,
 * and the added and deleted notifications reload the list and select the newest log when nothing
 * is selected.
 */
#include "logwindow/LoggingSidebarViewController.h"

#include "controls/AppIcons.h"
#include "controls/WindowPrompts.h"
#include "engine/LogInfo.h"
#include "engine/Settings.h"
#include "logwindow/LogFolderListing.h"
#include "logwindow/LoggingDetailViewController.h"
#include "logwindow/NSLoggingSidebarOutlineView.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <memory>

namespace {

// The file's text in the encoding its bytes announce (a byte-order mark),
// UTF-8 otherwise; none when it cannot be read or is not text.
std::optional<QString> readText(const QString& path)
{
    // A file that cannot be opened gives none.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A byte-order mark picks the encoding; without one the bytes are read as UTF-8, and any
    // decoding error means the file is taken as not text.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

LoggingSidebarViewController::LoggingSidebarViewController(LoggingDetailViewController* detail, QWidget* parent)
    : QWidget(parent)
    , m_detail(detail)
{
    sidebarOutlineView = new NSLoggingSidebarOutlineView(this);
    sidebarOutlineView->setAccessibleName(tr("Logs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(sidebarOutlineView);

    loadLogUrls();
    reloadOutline();
    connect(sidebarOutlineView, &QTreeWidget::itemSelectionChanged, this,
            &LoggingSidebarViewController::outlineViewSelection);

    const QPointer<LoggingSidebarViewController> self(this);
    // An added or a deleted log both reload the list the same way.
    for (const QString& name : {LogInfo::addedNotification, LogInfo::deletedNotification}) {
        m_observers << NotificationCenter::shared().addObserver(
            name,
            [self](const QString&, const QString&) {
                if (self)
                    self->reloadAfterLogChange();
            },
            NotificationCenter::Delivery::MainThread);
    }
}

LoggingSidebarViewController::~LoggingSidebarViewController()
{
    for (const auto token : m_observers)
        NotificationCenter::shared().removeObserver(token);
}

void LoggingSidebarViewController::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    // A light palette gets a slightly darker fill, a dark palette a lighter one.
    painter.fillRect(rect(), window.lightness() > 128 ? window.darker(106) : window.lighter(125));
    QWidget::paintEvent(event);
}

void LoggingSidebarViewController::loadLogUrls()
{
    const std::optional<QString> folder = Settings::shared().activityLogsFolder();
    // With no logs folder configured the list is empty.
    fullLogUrls = folder ? LogFolderListing::newestFirst(*folder) : QStringList();
    // The listing shows every file again, whatever searchText holds.
    logUrls = fullLogUrls;
}

void LoggingSidebarViewController::reloadOutline()
{
    // The selection follows its file across the reload when the file is still listed.
    const int selected = sidebarOutlineView->selectedRow();
    // Row 0 is the heading, so row N refers to m_shownUrls[N - 1].
    const QString selectedUrl = selected >= 1 && selected - 1 < m_shownUrls.size() ? m_shownUrls[selected - 1]
                                                                                   : QString();

    // Rebuilding the outline fires selection changes, which the flag tells outlineViewSelection to
    // ignore.
    m_reloading = true;
    sidebarOutlineView->clear();
    auto* group = new QTreeWidgetItem(sidebarOutlineView, {tr("Recent Logs")});
    // The heading is enabled but cannot be selected.
    group->setFlags(Qt::ItemIsEnabled);
    QFont bold = group->font(0);
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.9);
    group->setFont(0, bold);
    group->setForeground(0, palette().color(QPalette::PlaceholderText));
    group->setSizeHint(0, QSize(0, 20));
    const QIcon icon = AppIcons::themed(QStringLiteral("text-x-generic"), QStringLiteral("doc.svg"));
    QList<QTreeWidgetItem*> children;
    children.reserve(logUrls.size());
    for (const QString& url : logUrls) {
        auto* item = new QTreeWidgetItem({QFileInfo(url).fileName()});
        item->setIcon(0, icon);
        item->setSizeHint(0, QSize(0, 26));
        item->setToolTip(0, url);
        children << item;
    }
    group->addChildren(children);
    group->setExpanded(true);
    m_shownUrls = logUrls;
    // The previous file is selected again by its path; if it is no longer listed, nothing is
    // selected.
    const qsizetype keep = selectedUrl.isEmpty() ? -1 : logUrls.indexOf(selectedUrl);
    if (keep >= 0)
        sidebarOutlineView->selectRow(static_cast<int>(keep) + 1);
    m_reloading = false;
}

void LoggingSidebarViewController::showLog(int row)
{
    // Valid rows run from 1 to logUrls.size().
    if (row < 1 || row > logUrls.size())
        return;
    // Each selection makes a fresh LogInfo from the file.
    m_detail->logInfo = std::make_shared<LogInfo>(logUrls[row - 1]);
    m_detail->applyLogInfo();
}

void LoggingSidebarViewController::outlineViewSelection()
{
    if (m_reloading)
        return;
    const int row = sidebarOutlineView->selectedRow();
    if (row >= 1) {
        showLog(row);
        return;
    }
    // With the heading selected or nothing selected, the detail pane is cleared.
    m_detail->logInfo.reset();
    m_detail->applyLogInfo();
}

void LoggingSidebarViewController::selectNewestIfNone()
{
    if (logUrls.isEmpty() || sidebarOutlineView->selectedRow() >= 1)
        return;
    m_reloading = true;
    // The selection is made with the handler silenced, so showLog runs only once.
    sidebarOutlineView->selectRow(1);
    m_reloading = false;
    showLog(1);
}

void LoggingSidebarViewController::reloadAfterLogChange()
{
    loadLogUrls();
    reloadOutline();
    selectNewestIfNone();
}

void LoggingSidebarViewController::exportSelectedLog()
{
    const int row = sidebarOutlineView->selectedRow();
    if (row < 1)
        return;
    // m_shownUrls is read because rows map to what the outline shows; value gives an empty path
    // for a row outside it.
    const QString source = m_shownUrls.value(row - 1);
    const QString name = QFileInfo(source).fileName();
    const std::optional<QString> target = WindowPrompts::chooseSaveFile(window(), tr("Historical Log %1").arg(name));
    if (!target)
        return;
    // A copy error is not reported; overwriting was confirmed in the dialog.
    if (QFileInfo::exists(*target))
        QFile::remove(*target);
    // QFile::copy does not overwrite an existing file, hence the removal before it.
    QFile::copy(source, *target);
}

void LoggingSidebarViewController::deleteSelectedLog()
{
    const int row = sidebarOutlineView->selectedRow();
    // The confirmation dialog needs a window as its parent.
    if (row < 1 || !window())
        return;
    const QString url = m_shownUrls.value(row - 1);
    const QString name = QFileInfo(url).fileName();
    if (!WindowPrompts::confirm(
            window(), tr("Delete log %1").arg(name),
            tr("Are you sure you want to delete the log file %1? This action cannot be undone.").arg(name),
            tr("Delete")))
        return;
    QFile::remove(url);
    loadLogUrls();
    reloadOutline();
    // The deleted log was the selection, so the reload finds no row to keep: with logs left the
    // newest is shown, otherwise the detail pane is cleared.
    if (!logUrls.isEmpty() && sidebarOutlineView->selectedRow() < 1) {
        selectNewestIfNone();
        return;
    }
    m_detail->logInfo.reset();
    m_detail->applyLogInfo();
}

void LoggingSidebarViewController::applySearch(const QString& text)
{
    searchText = text;
    if (text.isEmpty()) {
        logUrls = fullLogUrls;
    } else {
        logUrls.clear();
        // Each file is read in full; a file that cannot be read or decoded never matches.
        for (const QString& url : fullLogUrls) {
            const std::optional<QString> content = readText(url);
            if (content && content->contains(text, Qt::CaseInsensitive))
                logUrls << url;
        }
    }
    // The selection is kept only if its file is still among the matches.
    reloadOutline();
}
