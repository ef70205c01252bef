#pragma once

#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SettingsBinding;

// The settings window's "General" pane: where cleaned files and backups go,
// what follows a run, and which files are taken in.
class GeneralSettingsPane : public QWidget
{
    Q_OBJECT

public:
    GeneralSettingsPane(SettingsBinding& binding, QWidget* parent = nullptr);

    // The folder fields and what depends on them; bound controls reload
    // through the binding.
    void reload();

    void saveToCustomPathChecked();
    void saveToCustomBackupPathChecked();
    void createBackupFileChecked();
    void selectOutputLocation();
    void selectBackupLocation();
    void resetOutputPath();
    void resetBackupPath();
    void revealFinderOutputURL();
    void revealFinderBackupURL();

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
    QCheckBox* allowDragDropCheckbox;
    QCheckBox* allowAppIconCheckbox;
    QCheckBox* createBackupFileCheckbox;
    QPushButton* createBackupRevealInFinderButton;
    QRadioButton* postWipingOptionRD0;
    QRadioButton* postWipingOptionRD1;
    QRadioButton* postWipingOptionRD2;

private:
    void bindControls();
    // Runs the folder dialog; on a confirmed folder stores its bookmark and
    // answers true; none when cancelled; false when it cannot be bookmarked.
    std::optional<bool> chooseFolder(bool output);
    // Turning a folder switch on without a folder asks for one first.
    void folderSwitchChecked(QCheckBox* box, bool output);
    void reveal(const std::optional<QString>& folder, const QString& missingText);

    SettingsBinding& m_binding;
};
