/*
 * Builds the log window: a splitter with the sidebar list beside the detail view, and a toolbar
 * holding export, delete, an expanding spacer and a search item. Export and delete forward to the
 * sidebar and are enabled whenever the detail reports a new title while a log is loaded. Search
 * text goes to both panes after a 250 ms pause in typing, or at once on Return, Escape or an
 * emptied field. The toolbar's fourth action is swapped between a search button and an expanded
 * search field, so that action count of four must hold for searching to work.
 */
#include "logwindow/LoggingWindowController.h"

#include "controls/AppIcons.h"
#include "logwindow/LoggingDetailViewController.h"
#include "logwindow/LoggingSidebarViewController.h"
#include "logwindow/NSLoggingSidebarOutlineView.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

LoggingWindowController::LoggingWindowController(QWidget* parent)
    : QMainWindow(parent)
    , m_detail(new LoggingDetailViewController)
    , m_sidebar(new LoggingSidebarViewController(m_detail))
    , m_toolbar(new QToolBar(this))
    , m_searchDelay(new QTimer(this))
{
    setObjectName(QStringLiteral("LoggingWindow"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    // Only the detail pane grows with the window; the sidebar keeps its width, floored at 180 px
    // below.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    m_sidebar->setMinimumWidth(180);
    // An initial 230:770 split, which matches the 1040 px window width set at the end.
    split->setSizes({230, 770});
    setCentralWidget(split);

    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    exportAction = new QAction(AppIcons::themed(QStringLiteral("document-save-as"), QStringLiteral("export.svg")),
                               tr("Export…"), this);
    exportAction->setObjectName(QStringLiteral("export"));
    exportAction->setToolTip(tr("Save a copy of the selected log"));
    exportAction->setShortcut(QKeySequence::Save);
    deleteAction = new QAction(AppIcons::themed(QStringLiteral("edit-delete"), QStringLiteral("trash.svg")),
                               tr("Delete"), this);
    deleteAction->setObjectName(QStringLiteral("delete"));
    deleteAction->setToolTip(tr("Delete the selected log"));
    deleteAction->setShortcut(QKeySequence::Delete);
    connect(exportAction, &QAction::triggered, this, &LoggingWindowController::exportLog);
    connect(deleteAction, &QAction::triggered, this, &LoggingWindowController::deleteLog);
    m_toolbar->addAction(exportAction);
    m_toolbar->addAction(deleteAction);
    // The spacer pushes the search item to the right edge, and its widget action is the toolbar's
    // third item, which makes search the fourth that searchItemIdentifier looks for.
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);

    m_searchItem = new QAction(AppIcons::themed(QStringLiteral("edit-find"), QStringLiteral("search.svg")),
                               tr("Search"), this);
    m_searchItem->setObjectName(QStringLiteral("search"));
    m_searchItem->setToolTip(tr("Search the logs"));
    connect(m_searchItem, &QAction::triggered, this, &LoggingWindowController::showSearch);
    searchField = new QLineEdit(this);
    searchField->setPlaceholderText(tr("Search logs"));
    searchField->setClearButtonEnabled(true);
    searchField->addAction(AppIcons::themed(QStringLiteral("edit-find"), QStringLiteral("search.svg")),
                           QLineEdit::LeadingPosition);
    searchField->setFixedWidth(240);
    // The filter lets eventFilter handle Escape before the line edit does.
    searchField->installEventFilter(this);
    // The expanded item is built now but stays out of the toolbar until showSearch swaps it in.
    auto* expanded = new QWidgetAction(this);
    expanded->setDefaultWidget(searchField);
    expanded->setObjectName(QStringLiteral("search-expanded"));
    m_searchExpandedItem = expanded;
    m_toolbar->addAction(m_searchItem);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &LoggingWindowController::showSearch);
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &LoggingWindowController::closeWindow);

    // Searching reads every log file, so it waits for a pause in typing.
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(250);
    connect(m_searchDelay, &QTimer::timeout, this, &LoggingWindowController::search);
    // An emptied field is searched at once, which restores the full lists and collapses the field;
    // other edits restart the timer, so "abc" typed quickly gives one search 250 ms after the last
    // key.
    connect(searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) {
            m_searchDelay->stop();
            search();
        } else {
            m_searchDelay->start();
        }
    });
    // Return skips the wait; stopping the timer keeps a pending timeout from running the same
    // search again.
    connect(searchField, &QLineEdit::returnPressed, this, [this] {
        m_searchDelay->stop();
        search();
    });

    // The detail changes with every selection, so its title tells when a log is shown.
    connect(m_detail, &LoggingDetailViewController::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title);
        // A non-null logInfo means a log is loaded, so only then is there something to export or
        // delete.
        const bool shown = m_detail->logInfo != nullptr;
        exportAction->setEnabled(shown);
        deleteAction->setEnabled(shown);
    });
    // Sets the initial state, since no titleChanged has been emitted yet.
    setWindowTitle(m_detail->title());
    exportAction->setEnabled(m_detail->logInfo != nullptr);
    deleteAction->setEnabled(m_detail->logInfo != nullptr);
    setWindowIcon(AppIcons::bundled(QStringLiteral("doc.svg")));
    resize(1040, 640);
}

LoggingWindowController* LoggingWindowController::showShared()
{
    // The QPointer turns null once the window is deleted on close, so the next call builds a fresh
    // window.
    static QPointer<LoggingWindowController> shared;
    if (!shared) {
        shared = new LoggingWindowController;
        shared->setAttribute(Qt::WA_DeleteOnClose);
    }
    shared->show();
    shared->raise();
    shared->activateWindow();
    return shared;
}

void LoggingWindowController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs on every show, including reopening a hidden window, and selects the newest log only
    // when nothing is selected.
    m_sidebar->selectNewestIfNone();
}

QString LoggingWindowController::searchItemIdentifier() const
{
    const QList<QAction*> items = m_toolbar->actions();
    // Gives an empty string whenever the toolbar does not hold exactly four actions.
    return items.size() == 4 ? items[3]->objectName() : QString();
}

void LoggingWindowController::replaceSearchItem(QAction* with)
{
    const QList<QAction*> items = m_toolbar->actions();
    // With any other layout nothing is swapped.
    if (items.size() != 4)
        return;
    // Removing and then adding puts the replacement at the end, which is index 3 again.
    m_toolbar->removeAction(items[3]);
    m_toolbar->addAction(with);
}

void LoggingWindowController::exportLog()
{
    m_sidebar->exportSelectedLog();
}

void LoggingWindowController::deleteLog()
{
    m_sidebar->deleteSelectedLog();
}

void LoggingWindowController::showSearch()
{
    // The field is expanded only from the collapsed state, so a repeated Find keeps the field and
    // its text.
    if (searchItemIdentifier() == QLatin1String("search"))
        replaceSearchItem(m_searchExpandedItem);
    // Focus is given on a short timer rather than directly, after the swap above has put the field
    // in the toolbar.
    QTimer::singleShot(100, this, [this] { searchField->setFocus(Qt::ShortcutFocusReason); });
}

void LoggingWindowController::search()
{
    const QString text = searchField->text();
    // Both panes filter with the same text.
    m_sidebar->applySearch(text);
    m_detail->applySearch(text);
    // Empty text also collapses the field back to the search button.
    if (text.isEmpty())
        endSearch();
}

void LoggingWindowController::searchFieldDidEndSearching()
{
    endSearch();
}

void LoggingWindowController::endSearch()
{
    searchField->clearFocus();
    // Collapses only from the expanded state, so a second call changes nothing.
    if (searchItemIdentifier() == QLatin1String("search-expanded"))
        replaceSearchItem(m_searchItem);
}

bool LoggingWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The first Escape empties a non-empty field and refreshes the results, and a second Escape
    // collapses it; returning true keeps Escape from the line edit's own handling.
    if (watched == searchField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (searchField->text().isEmpty()) {
            searchFieldDidEndSearching();
        } else {
            // clear() does not emit textEdited, so search is called by hand; because the text is
            // now empty it also ends the search.
            searchField->clear();
            search();
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void LoggingWindowController::closeWindow()
{
    close();
}
