/*
 * A top-level window with the section sidebar beside the detail panes. The detail controller is
 * built first because the sidebar takes a pointer to it. showShared keeps one instance through a
 * QPointer and creates a new one only when none exists. Each window activation reloads the
 * controls from stored settings.
 */
#include "settings/SettingsWindow.h"

#include "settings/SettingsDetailViewController.h"
#include "settings/SettingsSidebarViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_detail(new SettingsDetailViewController(this))
    , m_sidebar(new SettingsSidebarViewController(m_detail, this))
{
    setObjectName(QStringLiteral("SettingsWindow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    // A stretch of 1 gives the detail panes all the width beside the sidebar's fixed 200 px.
    layout->addWidget(m_detail, 1);
    // QKeySequence::Close maps to the platform's standard close keys.
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &SettingsWindow::closeWindow);
    // Fixed size: the panes are laid out for it.
    setFixedSize(840, 540);
    // Matches the first tab until showEvent sets the title from the current tab.
    setWindowTitle(tr("General"));
}

SettingsWindow* SettingsWindow::showShared()
{
    // QPointer becomes null if the window is deleted, so the next call builds a new one.
    static QPointer<SettingsWindow> shared;
    if (!shared)
        shared = new SettingsWindow;
    shared->show();
    shared->raise();
    shared->activateWindow();
    return shared;
}

void SettingsWindow::closeWindow()
{
    close();
}

bool SettingsWindow::event(QEvent* event)
{
    // Another window (or the cleaning queue) may have changed the settings.
    if (event->type() == QEvent::WindowActivate)
        m_detail->reloadControls();
    return QWidget::event(event);
}
