#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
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

    // Outlets; every control exists, tests reach them by these names.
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

    // Actions (the slots the controls are connected to).
    void clearAllChecked();
    void clearCustomChecked();
    void clearGPSChecked();
    void clearXMPChecked();
    void clearColorProfilesChecked();
    void allowDragDropChecked();
    void allowAppIconChecked();
    void postWipingOptionChanged();
    void updateOptionChanged();
    void saveToCustomPathChecked();
    void saveToCustomBackupPathChecked();
    void createBackupFileChecked();
    void selectOutputLocation();
    void selectBackupLocation();
    void resetOutputPath();
    void resetBackupPath();
    void revealFinderOutputURL();
    void revealFinderBackupURL();
    void numberOfLogChanges();
    void numberOfLogStepperChanges();
    void clearLogs();
    void addNewProperty();
    void removeProperty();
    void resetAtrributes();
    void tableRowSelection();

signals:
    // The pane whose label titles the window changed.
    void titleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeGeneralPane();
    QWidget* makeAdvancedPane();
    QWidget* makeLoggingPane();
    void connectActions();
    void updateTitle();
    // Runs the folder dialog; on a confirmed folder stores its bookmark and
    // answers true; none when cancelled; false when it cannot be bookmarked.
    std::optional<bool> chooseFolder(bool output);
    void finishNumberOfLogs(qint64 value);
    void reveal(const std::optional<QString>& folder, const QString& missingText);
    void setLabelEnabled(QLabel* label, bool enabled);

    bool m_reloading = false;
};
