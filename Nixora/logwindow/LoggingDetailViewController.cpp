/*
 * Builds the detail pane for one log: a summary strip of five captioned values, the row table
 * backed by LogRowsModel, and a detail area for the selected row, all driven by the public logInfo
 * pointer. Callers set logInfo and call applyLogInfo, which refills fullLogs, narrows them by
 * searchText into the model, and then reloadDetail rebuilds the row menu, summary, title and sort.
 * The row menu acts on the row the table recorded in menuRowIndex, revealing files through
 * WindowPrompts or deleting identical rows from the log file. A deletion notification for the
 * shown log clears the pane.
 */
#include "logwindow/LoggingDetailViewController.h"

#include "controls/WindowPrompts.h"
#include "diagnostics/ControlCharacters.h"
#include "engine/LogInfo.h"
#include "logwindow/LogRowsModel.h"
#include "logwindow/LoggingTableView.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The folder of a path: "/a/b.jpg" gives "/a", "/b.jpg" gives "/", and a bare "b.jpg" gives "".
QString folderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
}

// A small caption in the placeholder colour, shown above a value.
QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A bold, enlarged, mouse-selectable label that shows a summary value.
QLabel* valueLabel(QWidget* parent, qreal scale = 1.25)
{
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(true);
    label->setFont(f);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

LoggingDetailViewController::LoggingDetailViewController(QWidget* parent)
    : QWidget(parent)
{
    auto* summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("summary"));
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(2);
    dateTextField = valueLabel(summary);
    timeTextField = valueLabel(summary);
    filesScannedTextField = valueLabel(summary);
    filesWipedTextField = valueLabel(summary);
    filesWipedOverTimeTextField = valueLabel(summary);
    // Each field takes one grid column, with its caption in row 0 and its value in row 1.
    const struct
    {
        QString caption;
        QLabel* value;
    } fields[] = {
        {tr("Date"), dateTextField},
        {tr("Time"), timeTextField},
        {tr("Files Scanned"), filesScannedTextField},
        {tr("Files Cleaned"), filesWipedTextField},
        {tr("Cleaned Over Time"), filesWipedOverTimeTextField},
    };
    int column = 0;
    for (const auto& field : fields) {
        grid->addWidget(captionLabel(field.caption, summary), 0, column);
        grid->addWidget(field.value, 1, column);
        ++column;
    }
    // The empty column after the last field takes the spare width, so the fields stay packed to
    // the left.
    grid->setColumnStretch(column, 1);

    model = new LogRowsModel(this);
    filesTableView = new LoggingTableView(this);
    filesTableView->setModel(model);
    auto* header = filesTableView->horizontalHeader();
    // Section -1 means no sort column, so a log first shows in file order; model.sort ignores that
    // column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    // With sorting enabled, a click on a header section calls model->sort for that section.
    filesTableView->setSortingEnabled(true);
    header->setSectionResizeMode(LogRowsModel::Status, QHeaderView::Stretch);
    filesTableView->setColumnWidth(LogRowsModel::Name, 220);
    filesTableView->setColumnWidth(LogRowsModel::Type, 120);
    filesTableView->setColumnWidth(LogRowsModel::Before, 64);
    filesTableView->setColumnWidth(LogRowsModel::After, 64);

    auto* rowDetail = new QWidget(this);
    auto* rowLayout = new QVBoxLayout(rowDetail);
    rowLayout->setContentsMargins(12, 8, 12, 8);
    logLinDetailLabel = new QLabel(rowDetail);
    // File names are outside input: never taken for markup.
    logLinDetailLabel->setTextFormat(Qt::PlainText);
    logLinDetailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    logLinDetail = new QTextEdit(rowDetail);
    logLinDetail->setReadOnly(true);
    logLinDetail->setFrameShape(QFrame::NoFrame);
    // The viewport does not fill its background, so the text sits on the pane's own background.
    logLinDetail->viewport()->setAutoFillBackground(false);
    logLinDetail->document()->setDocumentMargin(0);
    rowLayout->addWidget(logLinDetailLabel);
    rowLayout->addWidget(logLinDetail);

    splitView = new QSplitter(Qt::Vertical, this);
    splitView->addWidget(filesTableView);
    splitView->addWidget(rowDetail);
    splitView->setStretchFactor(0, 3);
    splitView->setStretchFactor(1, 1);
    splitView->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(summary);
    layout->addWidget(splitView, 1);

    rowMenu = new QMenu(this);
    filesTableView->setRowMenu(rowMenu);

    // A model reset clears the selection, so updateRowDetail then hides the detail area.
    connect(filesTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LoggingDetailViewController::updateRowDetail);
    connect(model, &QAbstractItemModel::modelReset, this, &LoggingDetailViewController::updateRowDetail);

    // The QPointer stops the callback from using this widget once it is gone; the destructor also
    // removes the observer.
    const QPointer<LoggingDetailViewController> self(this);
    m_deletedObserver = NotificationCenter::shared().addObserver(
        LogInfo::deletedNotification,
        [self](const QString&, const QString& object) {
            // Only the deletion of the shown log's own file clears the pane; notifications for
            // other logs are ignored.
            if (!self || !self->logInfo || object != self->shownFileName())
                return;
            self->logInfo.reset();
            self->applyLogInfo();
        },
        NotificationCenter::Delivery::MainThread);

    // Starts in the no-log state: placeholder texts, zero counts and an unnamed title.
    reloadDetail();
}

LoggingDetailViewController::~LoggingDetailViewController()
{
    NotificationCenter::shared().removeObserver(m_deletedObserver);
}

const QList<LogInfoRow>& LoggingDetailViewController::logs() const
{
    return model->rows();
}

QString LoggingDetailViewController::shownFileName() const
{
    if (!logInfo)
        return QString();
    const std::optional<QString> url = logInfo->url();
    // The file name of the log's url when it has one, otherwise the name LogInfo keeps.
    return url ? QFileInfo(*url).fileName() : logInfo->fileName();
}

QList<LogInfoRow> LoggingDetailViewController::matchingRows() const
{
    // An empty search returns every row without filtering.
    if (searchText.isEmpty())
        return fullLogs;
    QList<LogInfoRow> rows;
    for (const LogInfoRow& row : fullLogs) {
        // The name is matched on its last component only, so text in the folder part never
        // matches; the type is matched on the raw filetype, " image" included.
        if (LogRowsModel::lastPathComponent(row.filename).contains(searchText, Qt::CaseInsensitive)
            || row.log.contains(searchText, Qt::CaseInsensitive)
            || row.filetype.contains(searchText, Qt::CaseInsensitive))
            rows << row;
    }
    return rows;
}

void LoggingDetailViewController::applyLogInfo()
{
    // Without a log the table is emptied.
    fullLogs = logInfo ? logInfo->visibleRows() : QList<LogInfoRow>();
    model->setRows(matchingRows());
    reloadDetail();
}

void LoggingDetailViewController::applySearch(const QString& text)
{
    searchText = text;
    // setRows puts the rows back in log order, which is why they are sorted again.
    model->setRows(matchingRows());
    // The header still shows the chosen order, so the narrowed rows keep it.
    sortRows();
}

void LoggingDetailViewController::reloadDetail()
{
    // The menu is rebuilt on every reload because its actions depend on whether the log has an
    // output or backup location.
    rowMenu->clear();
    if (logInfo && logInfo->customOutputLocation()) {
        rowMenu->addAction(tr("Show Output File in File Manager"), this,
                           &LoggingDetailViewController::revealLogInFinder);
        rowMenu->addAction(tr("Show Input File in File Manager"), this,
                           &LoggingDetailViewController::revealLogInputInFinder);
    } else {
        rowMenu->addAction(tr("Show in File Manager"), this, &LoggingDetailViewController::revealLogInFinder);
    }
    rowMenu->addSeparator();
    if (logInfo && logInfo->backupLocation()) {
        rowMenu->addAction(tr("Show Backup File in File Manager"), this,
                           &LoggingDetailViewController::revealLogBackupInFinder);
        rowMenu->addSeparator();
    }
    rowMenu->addAction(tr("Delete"), this, &LoggingDetailViewController::deleteLog);

    if (logInfo) {
        const QDateTime date = logInfo->date();
        // A fixed format is used, not the locale's.
        dateTextField->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
        timeTextField->setText(date.toString(QStringLiteral("HH:mm:ss")));
    } else {
        dateTextField->setText(tr("No log selected."));
        timeTextField->setText(tr("No log selected."));
    }
    // Without a log every count shows 0.
    filesScannedTextField->setText(QString::number(logInfo ? logInfo->filesScanned() : 0));
    filesWipedOverTimeTextField->setText(QString::number(logInfo ? logInfo->totalFilesWipedOverTime() : 0));
    filesWipedTextField->setText(QString::number(logInfo ? logInfo->filesWiped() : 0));

    QString name;
    if (logInfo) {
        name = logInfo->fileName();
        // "run.log" makes the title "Historical Log run"; with no log the name is empty.
        if (name.endsWith(QLatin1String(".log")))
            name.chop(4);
    }
    m_title = tr("Historical Log %1").arg(name);
    emit titleChanged(m_title);
    // A newly shown log follows the column already chosen in the header.
    sortRows();
    updateRowDetail();
}

void LoggingDetailViewController::sortRows()
{
    const QHeaderView* header = filesTableView->horizontalHeader();
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void LoggingDetailViewController::updateRowDetail()
{
    const QModelIndexList selected = filesTableView->selectionModel()->selectedRows();
    // Widget 1 of the splitter is the row-detail area added in the constructor.
    QWidget* detail = splitView->widget(1);
    if (selected.isEmpty()) {
        detail->hide();
        return;
    }
    detail->show();
    // With several rows selected, only the first is shown.
    const LogInfoRow& row = model->rows().at(selected.first().row());
    logLinDetailLabel->setText(
        tr("File: %1").arg(ControlCharacters::escaped(LogRowsModel::lastPathComponent(row.filename))));
    // A blank or whitespace-only status leaves the detail body empty.
    if (row.log.trimmed().isEmpty())
        logLinDetail->setPlainText(QString());
    else
        logLinDetail->setPlainText(tr("Metadata Wiped: %1").arg(row.log));
    QPalette palette = logLinDetail->palette();
    // The text takes the window-text colour, the same colour the labels use.
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    logLinDetail->setPalette(palette);
    // Takes the value labels' font without their bold weight and enlargement, back at this
    // widget's own size.
    QFont font = filesWipedOverTimeTextField->font();
    font.setBold(false);
    font.setPointSizeF(this->font().pointSizeF());
    logLinDetailLabel->setFont(font);
    logLinDetail->setFont(font);
}

// Null when no row was recorded (-1) or the recorded row is no longer in the model; the pointer
// lasts only until the model's rows change.
const LogInfoRow* LoggingDetailViewController::menuRow() const
{
    const int index = filesTableView->menuRowIndex;
    if (index < 0 || index >= model->rows().size())
        return nullptr;
    return &model->rows().at(index);
}

void LoggingDetailViewController::revealLogInputInFinder()
{
    // The input file is revealed inside its own folder.
    if (const LogInfoRow* row = menuRow())
        WindowPrompts::reveal(row->filename, folderPart(row->filename));
}

void LoggingDetailViewController::revealLogInFinder()
{
    const LogInfoRow* row = menuRow();
    if (!row || !logInfo)
        return;
    const std::optional<QString> output = logInfo->customOutputLocation();
    // Without a custom output location, the cleaned file is the input file itself.
    if (!output) {
        WindowPrompts::reveal(row->filename, folderPart(row->filename));
        return;
    }
    // The output name comes from outputFilename when the row has one, else from the input name,
    // and is placed in the output folder.
    const QString name = LogRowsModel::lastPathComponent(row->outputFilename.value_or(row->filename));
    WindowPrompts::reveal(*output + QLatin1Char('/') + name, *output);
}

void LoggingDetailViewController::revealLogBackupInFinder()
{
    const LogInfoRow* row = menuRow();
    if (!row || !logInfo || !logInfo->backupLocation())
        return;
    const QString backup = *logInfo->backupLocation();
    // The backup copy is looked up under the same name the output file uses.
    const QString name = LogRowsModel::lastPathComponent(row->outputFilename.value_or(row->filename));
    WindowPrompts::reveal(backup + QLatin1Char('/') + name, backup);
}

void LoggingDetailViewController::deleteLog()
{
    const int index = filesTableView->menuRowIndex;
    if (index < 0 || index >= model->rows().size() || !logInfo)
        return;
    // A copy, not a reference: setRows replaces the list that a reference would point into.
    const LogInfoRow row = model->rows().at(index);
    // Identical rows are one entry: none of them stays in the table or the file.
    QList<LogInfoRow> shown = model->rows();
    // Removal is by equality, so every identical row goes, not only the clicked one.
    shown.removeAll(row);
    model->setRows(shown);
    fullLogs.removeAll(row);
    // The log on disk is changed and saved only after the table and fullLogs.
    logInfo->removeRows(row);
    logInfo->save();
    // The recorded row is gone, so later menu actions find no row until the table records another.
    filesTableView->menuRowIndex = -1;
}
