#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
class SettingsDetailViewController;

// The list of settings sections; selecting one shows its pane in the detail
// controller. Also holds "Reset to Defaults".
class SettingsSidebarViewController : public QWidget
{
    Q_OBJECT

public:
    SettingsSidebarViewController(SettingsDetailViewController* detail, QWidget* parent = nullptr);

    SettingsDetailViewController* detailController() const { return m_detail; }

    void outlineViewSelection();
    void resetToDefaults();

    QListWidget* sidebarOutlineView;
    QPushButton* resetToDefaultsButton;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsDetailViewController* m_detail;
};
