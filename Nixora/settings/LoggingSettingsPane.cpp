/*
 * Builds the logging pane: one group with an explanation, a text field and stepper for how many
 * activity logs to keep, and a button that deletes them all. Both the field and the stepper go
 * through finishNumberOfLogs, which raises the count to at least 1, caps it at INT_MAX, stores it
 * in Settings::shared() and commits through the shared SettingsBinding. That commit emits changed,
 * and the detail controller answers by calling reload() here, which rewrites the field from the
 * stored value.
 */
#include "settings/LoggingSettingsPane.h"

#include "controls/StepperControl.h"
#include "controls/WindowPrompts.h"
#include "engine/ActivityLogStore.h"
#include "engine/Settings.h"
#include "settings/SettingsBinding.h"
#include "settings/SettingsPaneLayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

LoggingSettingsPane::LoggingSettingsPane(SettingsBinding& binding, QWidget* parent)
    : QWidget(parent)
    , m_binding(binding)
{
    using Layout = SettingsPaneLayout;
    auto* layout = Layout::column(this);

    auto* logs = Layout::group(tr("Activity Logs"), this);
    auto* logsLayout = new QVBoxLayout(logs);
    auto* explanation = new QLabel(tr("Every cleaning run leaves an activity log that lists the files it "
                                      "looked at and the metadata it removed. Older logs are deleted "
                                      "when a run leaves more than the number kept."),
                                   logs);
    explanation->setWordWrap(true);
    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(tr("Number of logs to keep:"), logs);
    numberOfLogs = new QLineEdit(logs);
    numberOfLogs->setFixedWidth(64);
    numberOfLogs->setAlignment(Qt::AlignRight);
    countLabel->setBuddy(numberOfLogs);
    numberOfLogsStepper = new StepperControl(logs);
    countRow->addWidget(countLabel);
    countRow->addWidget(numberOfLogs);
    countRow->addWidget(numberOfLogsStepper);
    countRow->addStretch();
    clearLogsButton = Layout::button(tr("Delete All Logs…"), logs);
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(new QLabel(tr("Remove every activity log now:"), logs));
    clearRow->addWidget(clearLogsButton);
    clearRow->addStretch();
    logsLayout->addWidget(explanation);
    logsLayout->addSpacing(4);
    logsLayout->addLayout(countRow);
    logsLayout->addLayout(clearRow);
    // Runs after every child is created and parented to the group, because it only resets widgets
    // that already exist; a widget added later would keep the bold title font.
    Layout::normalContents(logs);

    layout->addWidget(logs);
    layout->addStretch();

    // editingFinished fires on Return or loss of focus, so typing alone stores nothing.
    connect(numberOfLogs, &QLineEdit::editingFinished, this, &LoggingSettingsPane::numberOfLogChanges);
    connect(numberOfLogsStepper, &StepperControl::stepped, this, &LoggingSettingsPane::numberOfLogStepperChanges);
    connect(clearLogsButton, &QPushButton::clicked, this, &LoggingSettingsPane::clearLogs);
}

void LoggingSettingsPane::reload()
{
    numberOfLogs->setText(QString::number(Settings::shared().numberOfLogs));
}

void LoggingSettingsPane::numberOfLogChanges()
{
    // Only a plain, optionally signed decimal integer is parsed. Empty text, "3.5" or "1e3" falls
    // back to 10; "-4" parses to -4 and is then raised to 1 by finishNumberOfLogs.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = numberOfLogs->text();
    qint64 value = 10;
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        // toLongLong fails on digit strings outside the qint64 range, which leaves the fallback of
        // 10.
        const qint64 parsed = text.toLongLong(&ok);
        if (ok)
            value = parsed;
    }
    finishNumberOfLogs(value);
}

void LoggingSettingsPane::numberOfLogStepperChanges()
{
    // The stepper's value is added to the stored count, not to the field's text, so unsaved typing
    // is ignored: with 5 stored and a value of -1 the new count is 4. Widening to qint64 first
    // keeps the sum from overflowing int.
    finishNumberOfLogs(static_cast<qint64>(Settings::shared().numberOfLogs) + numberOfLogsStepper->value());
}

void LoggingSettingsPane::finishNumberOfLogs(qint64 value)
{
    // Zero and negative counts become 1, and the field shows "1" at once.
    if (value < 1) {
        value = 1;
        numberOfLogs->setText(QStringLiteral("1"));
    }
    // Values above INT_MAX are capped before narrowing, so 5000000000 is stored as 2147483647.
    Settings::shared().numberOfLogs = static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
    m_binding.commit();
}

void LoggingSettingsPane::clearLogs()
{
    // Nothing is deleted unless the prompt is confirmed.
    if (!WindowPrompts::confirm(window(), tr("Delete All Logs"),
                                tr("Deleted logs are not recoverable. Are you sure you’d like to delete all logs?"),
                                tr("Delete All")))
        return;
    // If Settings reports no logs folder, a confirmed request deletes nothing.
    if (const std::optional<QString> folder = Settings::shared().activityLogsFolder())
        ActivityLogStore::removeAll(*folder);
}
