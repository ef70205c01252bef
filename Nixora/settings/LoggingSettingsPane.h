#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class SettingsBinding;
class StepperControl;

// The settings window's "Logging" pane: how many activity logs are kept, and
// deleting them all.
class LoggingSettingsPane : public QWidget
{
    Q_OBJECT

public:
    LoggingSettingsPane(SettingsBinding& binding, QWidget* parent = nullptr);

    void reload();

    void numberOfLogChanges();
    void numberOfLogStepperChanges();
    void clearLogs();

    QLineEdit* numberOfLogs;
    StepperControl* numberOfLogsStepper;
    QPushButton* clearLogsButton;

private:
    void finishNumberOfLogs(qint64 value);

    SettingsBinding& m_binding;
};
