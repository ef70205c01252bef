#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class AdvancedSettingsPane;
class GeneralSettingsPane;
class LoggingSettingsPane;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SettingsBinding;
class StepperControl;

// The panes of the settings window. Every control writes to
// Settings::shared() at once, saves, and reloads all controls from the
// stored state, so there is no Apply button and nothing to save on close.
class SettingsDetailViewController : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDetailViewController(QWidget* parent = nullptr);

    void reloadControls();
    void updateClearOptionControls();
    // The local names offered by the add-property dialog: every well-known
    // name not yet in the list.
    QStringList propertySuggestionNames() const;

    // Runs after the update option changed (the update manager applies it).
    static std::function<void()> applyUpdateOption;

    GeneralSettingsPane* generalPane() const { return m_general; }
    AdvancedSettingsPane* advancedPane() const { return m_advanced; }
    LoggingSettingsPane* loggingPane() const { return m_logging; }

    // Outlets into the panes; every control exists, tests reach them by these names.
    QTabWidget* tabView;
    QPushButton* resetCustomFolder;
    QPushButton* selectCustomFolder;
    QLineEdit* customPathTextField;
    QCheckBox* saveFilesToCustomPath;
    QPushButton* saveFilesToCustomPathRevealFinder;
    QPushButton* resetCustomBackupFolder;
    QPushButton* selectCustomBackupFolder;
    QLineEdit* customBackupPathTextField;
    QCheckBox* saveFilesToCustomBackupPath;
    QPushButton* saveFilesToCustomBackupPathRevealFinder;
    QLineEdit* numberOfLogs;
    StepperControl* numberOfLogsStepper;
    QCheckBox* clearAllCheckbox;
    QCheckBox* clearCustomCheckbox;
    QCheckBox* clearGPSCheckbox;
    QCheckBox* clearXMPCheckbox;
    QCheckBox* clearColorProfilesCheckbox;
    QLabel* clearAllLabel;
    QLabel* clearCustomLabel;
    QLabel* clearGPSLabel;
    QLabel* clearXMPLabel;
    QLabel* clearColorProfilesLabel;
    QPushButton* addNewPropertyButton;
    QPushButton* removePropertyButton;
    QPushButton* resetPropertyButton;
    QListWidget* tableView;
    QCheckBox* allowDragDropCheckbox;
    QCheckBox* allowAppIconCheckbox;
    QCheckBox* createBackupFileCheckbox;
    QPushButton* createBackupRevealInFinderButton;
    QRadioButton* softwareUpdateRD0;
    QRadioButton* softwareUpdateRD1;
    QRadioButton* softwareUpdateRD2;
    QRadioButton* postWipingOptionRD0;
    QRadioButton* postWipingOptionRD1;
    QRadioButton* postWipingOptionRD2;
    QPushButton* clearLogsButton;

    void revealFinderOutputURL();
    void revealFinderBackupURL();

signals:
    // The pane whose label titles the window changed.
    void titleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeOutlets();
    void updateTitle();

    SettingsBinding* m_binding;
    GeneralSettingsPane* m_general;
    AdvancedSettingsPane* m_advanced;
    LoggingSettingsPane* m_logging;
};
