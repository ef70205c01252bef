#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class SettingsBinding;

// The settings window's "Advanced Settings" pane: what a run removes, the
// list of custom properties, and software updates.
class AdvancedSettingsPane : public QWidget
{
    Q_OBJECT

public:
    // `updateOptionStored` runs after the update option changed.
    AdvancedSettingsPane(SettingsBinding& binding, std::function<void()> updateOptionStored, QWidget* parent = nullptr);

    // The list of custom properties, keeping the selected names selected
    // where they are still listed; bound controls reload through the binding.
    void reload();

    void addNewProperty();
    void removeProperty();
    void resetAtrributes();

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
    QRadioButton* softwareUpdateRD0;
    QRadioButton* softwareUpdateRD1;
    QRadioButton* softwareUpdateRD2;

private:
    void bindControls(std::function<void()> updateOptionStored);

    SettingsBinding& m_binding;
};
