/*
 * Hosts the three settings panes in a tab widget with its tab bar hidden, so the sidebar picks the
 * pane by index. All panes share one SettingsBinding, and its changed signal reloads every pane
 * and then the binding, so each commit redraws all controls from Settings::shared(). The
 * constructor copies the panes' public control pointers into its own fields and keeps the window
 * title equal to the current tab's text. The update option's side effect goes through the static
 * applyUpdateOption, which may be left empty.
 */
#include "settings/SettingsDetailViewController.h"

#include "engine/Settings.h"
#include "settings/AdvancedSettingsPane.h"
#include "settings/GeneralSettingsPane.h"
#include "settings/LoggingSettingsPane.h"
#include "settings/PropertySuggestions.h"
#include "settings/SettingsBinding.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Starts empty; the constructor's lambda checks it before calling, so setting it is optional.
std::function<void()> SettingsDetailViewController::applyUpdateOption;

SettingsDetailViewController::SettingsDetailViewController(QWidget* parent)
    : QWidget(parent)
    , m_binding(new SettingsBinding(this))
    , m_general(new GeneralSettingsPane(*m_binding, this))
    , m_advanced(new AdvancedSettingsPane(
          *m_binding,
          [] {
              // applyUpdateOption is read when the lambda runs, so it can be set after this
              // controller is built.
              if (applyUpdateOption)
                  applyUpdateOption();
          },
          this))
    , m_logging(new LoggingSettingsPane(*m_binding, this))
{
    tabView = new QTabWidget(this);
    // With no visible tabs, pages change only through setCurrentIndex from the sidebar.
    tabView->tabBar()->hide();
    tabView->setDocumentMode(true);
    // Tab order must match the sidebar rows, which select pages by index.
    tabView->addTab(m_general, tr("General"));
    tabView->addTab(m_advanced, tr("Advanced Settings"));
    tabView->addTab(m_logging, tr("Logging"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabView);

    // The outlets point at the panes' own controls, so this must run after the panes are built.
    takeOutlets();
    connect(m_binding, &SettingsBinding::changed, this, &SettingsDetailViewController::reloadControls);
    connect(tabView, &QTabWidget::currentChanged, this, &SettingsDetailViewController::updateTitle);
    // Fills the controls from stored settings before the first show.
    reloadControls();
}

void SettingsDetailViewController::takeOutlets()
{
    resetCustomFolder = m_general->resetCustomFolder;
    selectCustomFolder = m_general->selectCustomFolder;
    customPathTextField = m_general->customPathTextField;
    saveFilesToCustomPath = m_general->saveFilesToCustomPath;
    saveFilesToCustomPathRevealFinder = m_general->saveFilesToCustomPathRevealFinder;
    resetCustomBackupFolder = m_general->resetCustomBackupFolder;
    selectCustomBackupFolder = m_general->selectCustomBackupFolder;
    customBackupPathTextField = m_general->customBackupPathTextField;
    saveFilesToCustomBackupPath = m_general->saveFilesToCustomBackupPath;
    saveFilesToCustomBackupPathRevealFinder = m_general->saveFilesToCustomBackupPathRevealFinder;
    allowDragDropCheckbox = m_general->allowDragDropCheckbox;
    allowAppIconCheckbox = m_general->allowAppIconCheckbox;
    createBackupFileCheckbox = m_general->createBackupFileCheckbox;
    createBackupRevealInFinderButton = m_general->createBackupRevealInFinderButton;
    postWipingOptionRD0 = m_general->postWipingOptionRD0;
    postWipingOptionRD1 = m_general->postWipingOptionRD1;
    postWipingOptionRD2 = m_general->postWipingOptionRD2;

    clearAllCheckbox = m_advanced->clearAllCheckbox;
    clearCustomCheckbox = m_advanced->clearCustomCheckbox;
    clearGPSCheckbox = m_advanced->clearGPSCheckbox;
    clearXMPCheckbox = m_advanced->clearXMPCheckbox;
    clearColorProfilesCheckbox = m_advanced->clearColorProfilesCheckbox;
    clearAllLabel = m_advanced->clearAllLabel;
    clearCustomLabel = m_advanced->clearCustomLabel;
    clearGPSLabel = m_advanced->clearGPSLabel;
    clearXMPLabel = m_advanced->clearXMPLabel;
    clearColorProfilesLabel = m_advanced->clearColorProfilesLabel;
    addNewPropertyButton = m_advanced->addNewPropertyButton;
    removePropertyButton = m_advanced->removePropertyButton;
    resetPropertyButton = m_advanced->resetPropertyButton;
    tableView = m_advanced->tableView;
    softwareUpdateRD0 = m_advanced->softwareUpdateRD0;
    softwareUpdateRD1 = m_advanced->softwareUpdateRD1;
    softwareUpdateRD2 = m_advanced->softwareUpdateRD2;

    numberOfLogs = m_logging->numberOfLogs;
    numberOfLogsStepper = m_logging->numberOfLogsStepper;
    clearLogsButton = m_logging->clearLogsButton;
}

void SettingsDetailViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Settings may have changed while the window was hidden.
    reloadControls();
    updateTitle();
}

void SettingsDetailViewController::updateTitle()
{
    const int index = tabView->currentIndex();
    // currentIndex is -1 when there are no tabs, which gives an empty title.
    const QString title = index >= 0 ? tabView->tabText(index) : QString();
    window()->setWindowTitle(title);
    emit titleChanged(title);
}

void SettingsDetailViewController::reloadControls()
{
    m_general->reload();
    m_advanced->reload();
    m_logging->reload();
    // Panes refresh their own fields first; the binding's readers and enable rules then run over
    // them.
    m_binding->reload();
}

void SettingsDetailViewController::updateClearOptionControls()
{
    // This reruns only the binding's readers and rules; fields that the panes fill in their own
    // reload() are left as they are.
    m_binding->reload();
}

QStringList SettingsDetailViewController::propertySuggestionNames() const
{
    // The stored cleaning key paths serve as the listed names, so names already in the list are
    // left out.
    return PropertySuggestions::names(Settings::shared().cleaningKeyPaths);
}

void SettingsDetailViewController::revealFinderOutputURL()
{
    m_general->revealFinderOutputURL();
}

void SettingsDetailViewController::revealFinderBackupURL()
{
    m_general->revealFinderBackupURL();
}
