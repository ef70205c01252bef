#pragma once

#include <QWidget>

class SettingsDetailViewController;
class SettingsSidebarViewController;

// The settings window: the section sidebar beside the detail panes. One
// window per application, opened by showShared().
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    // Creates the shared window on first use, then shows and raises it.
    static SettingsWindow* showShared();

    SettingsSidebarViewController* sidebar() const { return m_sidebar; }
    SettingsDetailViewController* detail() const { return m_detail; }

    void closeWindow();

protected:
    bool event(QEvent* event) override;

private:
    SettingsDetailViewController* m_detail;
    SettingsSidebarViewController* m_sidebar;
};
