// The settings window driven through its controls, with the settings store
// and the activity-log folder in a temporary home.

#include "GuiTestSupport.h"

#include "controls/StepperControl.h"
#include "controls/WindowPrompts.h"
#include "engine/Settings.h"
#include "settings/SettingsDetailViewController.h"
#include "settings/SettingsSidebarViewController.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Clicks where a user would: on the indicator of a check or radio box.
void click(QAbstractButton* button)
{
    // Other buttons are clicked at their centre; check and radio boxes are clicked 8 pixels from
    // the left edge, half way down.
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(8, button->height() / 2) : button->rect().center());
}

// Replaces the whole text the way a user would, then presses Return to end the edit, which is when
// the tests expect the value to be applied.
void typeLine(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// One recorded call to WindowPrompts::alert: its main text and its informative text.
struct Alert
{
    QString message;
    QString informative;
};

} // namespace

// Drives the settings window by clicking its controls, then checks both the widgets and
// Settings::shared(). The WindowPrompts hooks are replaced by recorders, so no real dialog blocks
// a test unless a test restores the defaults.
class SettingsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockedSwitchesFollowTheCleaningMode();
    void numberOfLogsParsesAndClamps_data();
    void numberOfLogsParsesAndClamps();
    void stepperAddsItsStep();
    void addPropertyAcceptsNewNamesAndRejectsDuplicates();
    void suggestionsLeaveOutListedNames();
    void removingASelectedEntryRemovesEveryCopy();
    void folderDialogsStoreOrKeepTheChoice();
    void forgettingFoldersKeepsTheBackupSwitch();
    void backupBoxShowsAndStopsBackups();
    void revealOfAMissingFolderShowsError();
    void deleteAllLogsAsksFirst();
    void resetToDefaultsKeepsTheWipedCount();
    void titleFollowsTheSelectedSection();
    void changesReachTheStoreAndASecondWindow();
    void sharedWindowIsOpenedOnce();
    void realDialogsCarryTheirTexts();

private:
    guitest::IsolatedHome m_home;
    std::unique_ptr<SettingsWindow> m_window;
    // The detail view of m_window; it must be read again whenever m_window is replaced.
    SettingsDetailViewController* d = nullptr;
    QList<Alert> m_alerts;
    QStringList m_folderTitles;
    // The folder chooser's answer; an empty value counts as a cancelled chooser.
    std::optional<QString> m_folderAnswer;
    // The answer to every confirmation; false acts as Cancel.
    bool m_confirmAnswer = false;
    QStringList m_confirmed;
    // Each reveal is recorded as file|root.
    QStringList m_revealed;
};

// Runs before each test: defaults with a wipe count of zero are saved, the recorders are emptied,
// the prompts are rerouted, and only then is a new window shown.
void SettingsWindowTest::init()
{
    Settings::shared().resetToDefaults();
    Settings::shared().filesWipedOverTime = 0;
    Settings::shared().save();
    m_alerts.clear();
    m_folderTitles.clear();
    m_confirmed.clear();
    m_revealed.clear();
    m_folderAnswer.reset();
    m_confirmAnswer = false;
    // The hooks capture this, so cleanup must restore them before the test object goes away.
    WindowPrompts::alert = [this](QWidget*, const QString& message, const QString& informative, bool) {
        m_alerts << Alert{message, informative};
    };
    WindowPrompts::chooseFolder = [this](QWidget*, const QString& title) {
        m_folderTitles << title;
        return m_folderAnswer;
    };
    WindowPrompts::confirm = [this](QWidget*, const QString& message, const QString&, const QString&) {
        m_confirmed << message;
        return m_confirmAnswer;
    };
    WindowPrompts::reveal = [this](const QString& file, const QString& root) { m_revealed << file + u'|' + root; };
    // The window is built after the store reset and the prompt swap, so it loads the defaults and
    // any prompt it raises is recorded.
    m_window = std::make_unique<SettingsWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    d = m_window->detail();
}

void SettingsWindowTest::cleanup()
{
    // The window is destroyed before the real prompts come back.
    m_window.reset();
    WindowPrompts::restoreDefaults();
}

void SettingsWindowTest::lockedSwitchesFollowTheCleaningMode()
{
    Settings& s = Settings::shared();
    s.clearCustomProperties = true;
    s.clearGPSInfo = true;
    s.save();
    d->reloadControls();
    // Row 1 selects the Advanced pane, where these controls live.
    m_window->sidebar()->sidebarOutlineView->setCurrentRow(1);

    // Remove everything: the custom list and the GPS/XMP boxes are locked but keep their values.
    QVERIFY(d->clearAllCheckbox->isChecked() && d->clearAllCheckbox->isEnabled());
    QVERIFY(d->clearCustomCheckbox->isChecked() && !d->clearCustomCheckbox->isEnabled());
    QVERIFY(d->clearGPSCheckbox->isChecked() && !d->clearGPSCheckbox->isEnabled());
    QVERIFY(!d->clearGPSLabel->isEnabled());
    QVERIFY(!d->tableView->isEnabled() && !d->addNewPropertyButton->isEnabled()
            && !d->resetPropertyButton->isEnabled());
    QVERIFY(d->clearColorProfilesCheckbox->isEnabled());

    // Custom list: GPS, XMP and remove-everything locked, the table open.
    click(d->clearAllCheckbox);
    // The click writes straight into the shared settings object, and the stored custom list
    // becomes the active mode.
    QVERIFY(!s.clearAllProperties);
    QVERIFY(!d->clearAllCheckbox->isEnabled() && !d->clearAllLabel->isEnabled());
    QVERIFY(!d->clearGPSCheckbox->isEnabled() && !d->clearXMPCheckbox->isEnabled());
    QVERIFY(d->tableView->isEnabled() && d->addNewPropertyButton->isEnabled() && d->resetPropertyButton->isEnabled());
    QVERIFY(d->clearColorProfilesCheckbox->isEnabled());

    // GPS/XMP: the table locked again, the three boxes open; GPS kept its stored value.
    click(d->clearCustomCheckbox);
    // With remove-everything and the custom list both off, the GPS/XMP mode applies.
    QVERIFY(!s.clearCustomProperties);
    QVERIFY(d->clearAllCheckbox->isEnabled() && d->clearGPSCheckbox->isEnabled() && d->clearXMPCheckbox->isEnabled());
    QVERIFY(d->clearGPSCheckbox->isChecked());
    QVERIFY(!d->tableView->isEnabled() && !d->addNewPropertyButton->isEnabled());

    // The colour-profile box stays enabled in every mode; after the reset it starts off, so one
    // click turns it on.
    click(d->clearColorProfilesCheckbox);
    QVERIFY(s.clearColorProfiles);
}

// Each row gives the typed text, the stored number and the text shown afterwards. Input that
// parses is clamped to at least 1, so 0 and -3 give 1. Input that does not parse as a whole
// number, including one too large, gives 10 rather than keeping the earlier 4.
void SettingsWindowTest::numberOfLogsParsesAndClamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plus sign") << "+7" << 7 << "7";
    QTest::newRow("letters") << "abc" << 10 << "10";
    QTest::newRow("empty") << "" << 10 << "10";
    QTest::newRow("zero") << "0" << 1 << "1";
    QTest::newRow("negative") << "-3" << 1 << "1";
    QTest::newRow("inner space") << "1 2" << 10 << "10";
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << 10 << "10";
}

void SettingsWindowTest::numberOfLogsParsesAndClamps()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    // Row 2 selects the Logging pane.
    m_window->sidebar()->sidebarOutlineView->setCurrentRow(2);
    // The starting value 4 differs from every expected result, so a field that ignored the input
    // would fail.
    Settings::shared().numberOfLogs = 4;
    typeLine(d->numberOfLogs, text);
    QCOMPARE(Settings::shared().numberOfLogs, stored);
    QCOMPARE(d->numberOfLogs->text(), shown);
}

void SettingsWindowTest::stepperAddsItsStep()
{
    m_window->sidebar()->sidebarOutlineView->setCurrentRow(2);
    Settings::shared().numberOfLogs = 2;
    // From 2, one press up gives 3; four presses down would reach -1 but stop at 1.
    click(d->numberOfLogsStepper->upButton());
    QCOMPARE(Settings::shared().numberOfLogs, 3);
    QCOMPARE(d->numberOfLogs->text(), QStringLiteral("3"));
    for (int i = 0; i < 4; ++i)
        click(d->numberOfLogsStepper->downButton());
    QCOMPARE(Settings::shared().numberOfLogs, 1);
    QCOMPARE(d->numberOfLogs->text(), QStringLiteral("1"));
}

void SettingsWindowTest::addPropertyAcceptsNewNamesAndRejectsDuplicates()
{
    Settings& s = Settings::shared();
    s.clearAllProperties = false;
    s.clearCustomProperties = true;
    s.cleaningKeyPaths = {QStringLiteral("Make")};
    s.save();
    d->reloadControls();
    m_window->sidebar()->sidebarOutlineView->setCurrentRow(1);

    QString answer;
    // The prompt answers whatever the answer variable holds at click time; the reference capture
    // lets each step set it.
    WindowPrompts::askPropertyName = [&](QWidget*, const QStringList&) { return std::optional<QString>(answer); };
    // The steps build on each other, and the alert count is cumulative. Make and make count as
    // different names, so make is added. Make is a duplicate and raises the only alert. An empty
    // answer adds nothing. The name with spaces around it is stored untrimmed.
    const struct
    {
        QString typed;
        QStringList list;
        int alerts;
    } steps[] = {
        {QStringLiteral("make"), {QStringLiteral("Make"), QStringLiteral("make")}, 0},
        {QStringLiteral("Make"), {QStringLiteral("Make"), QStringLiteral("make")}, 1},
        {QString(), {QStringLiteral("Make"), QStringLiteral("make")}, 1},
        {QStringLiteral(" Lens "), {QStringLiteral("Make"), QStringLiteral("make"), QStringLiteral(" Lens ")}, 1},
    };
    for (const auto& step : steps) {
        answer = step.typed;
        click(d->addNewPropertyButton);
        QCOMPARE(s.cleaningKeyPaths, step.list);
        // The table's row count always matches the stored list's length.
        QCOMPARE(d->tableView->count(), step.list.size());
        QCOMPARE(m_alerts.size(), step.alerts);
    }
    QCOMPARE(m_alerts.first().message, QStringLiteral("Duplicate Property"));
    QCOMPARE(m_alerts.first().informative, QStringLiteral("The property 'Make' already exists in your list."));
}

void SettingsWindowTest::suggestionsLeaveOutListedNames()
{
    Settings& s = Settings::shared();
    s.cleaningKeyPaths = {QStringLiteral("title"), QStringLiteral("Make")};
    // With title and Make listed, 50 names remain, and neither listed name is among them.
    const QStringList some = d->propertySuggestionNames();
    QCOMPARE(some.size(), 50);
    QVERIFY(!some.contains(QStringLiteral("title")) && !some.contains(QStringLiteral("Make")));
    QVERIFY(some.contains(QStringLiteral("Caption-Abstract")) && some.contains(QStringLiteral("XPTitle")));

    s.cleaningKeyPaths += some;
    QVERIFY(d->propertySuggestionNames().isEmpty());
}

void SettingsWindowTest::removingASelectedEntryRemovesEveryCopy()
{
    Settings& s = Settings::shared();
    s.clearAllProperties = false;
    s.clearCustomProperties = true;
    // A appears twice, so removing the first row shows that every copy of the selected name is
    // removed.
    s.cleaningKeyPaths = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")};
    s.save();
    d->reloadControls();
    m_window->sidebar()->sidebarOutlineView->setCurrentRow(1);
    // Nothing is selected yet, so the remove button starts disabled.
    QVERIFY(!d->removePropertyButton->isEnabled());

    const QRect first = d->tableView->visualItemRect(d->tableView->item(0));
    QTest::mouseClick(d->tableView->viewport(), Qt::LeftButton, {}, first.center());
    QVERIFY(d->removePropertyButton->isEnabled());
    click(d->removePropertyButton);
    QCOMPARE(s.cleaningKeyPaths, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));

    // The Delete key removes too; with nothing selected it does nothing.
    m_window->activateWindow();
    d->tableView->setFocus();
    // Activation and focus arrive through the event loop, so focus is polled before any key is
    // sent.
    QTRY_VERIFY(d->tableView->hasFocus());
    QTest::keyClick(d->tableView, Qt::Key_Delete);
    // Delete with no selection leaves B and C in place.
    QCOMPARE(s.cleaningKeyPaths.size(), 2);
    // Selecting row 1, which holds C, and pressing Delete leaves only B.
    d->tableView->item(1)->setSelected(true);
    QTest::keyClick(d->tableView, Qt::Key_Delete);
    QCOMPARE(s.cleaningKeyPaths, QStringList{QStringLiteral("B")});
}

void SettingsWindowTest::folderDialogsStoreOrKeepTheChoice()
{
    Settings& s = Settings::shared();
    // Ticking the output box without a folder asks for one; cancelling leaves it off.
    click(d->saveFilesToCustomPath);
    // After the reset there is no output folder, so ticking the box opens the chooser with the
    // output title; its empty answer unticks the box again.
    QCOMPARE(m_folderTitles, QStringList{QStringLiteral("Custom output Location")});
    QVERIFY(!d->saveFilesToCustomPath->isChecked());
    QVERIFY(!s.useCustomOutputURL);

    // Cancelling the Choose button changes nothing.
    click(d->selectCustomFolder);
    QVERIFY(!s.useCustomOutputURL && d->customPathTextField->text().isEmpty());

    // A chosen folder is stored, shown and turned on.
    const QString output = m_home.path(QStringLiteral("out"));
    QDir().mkpath(output);
    // From here on, the chooser answers with an existing folder.
    m_folderAnswer = output;
    click(d->selectCustomFolder);
    QVERIFY(s.useCustomOutputURL);
    QCOMPARE(d->customPathTextField->text(), output);
    QVERIFY(d->saveFilesToCustomPath->isChecked() && d->saveFilesToCustomPathRevealFinder->isEnabled());
    QVERIFY(d->resetCustomFolder->isEnabled());

    // Backups: the folder asked for when the backup box is ticked.
    const QString backup = m_home.path(QStringLiteral("backup"));
    QDir().mkpath(backup);
    m_folderAnswer = backup;
    // Forces the box off first, so the click below ticks it whatever state it started in.
    d->createBackupFileCheckbox->setChecked(false);
    click(d->createBackupFileCheckbox);
    QCOMPARE(m_folderTitles.last(), QStringLiteral("Custom backup Location"));
    QCOMPARE(d->customBackupPathTextField->text(), backup);
    QVERIFY(d->createBackupFileCheckbox->isChecked());
    // Once a backup folder is set, the custom backup path switch stays ticked and locked.
    QVERIFY(!d->saveFilesToCustomBackupPath->isEnabled() && d->saveFilesToCustomBackupPath->isChecked());

    // A stored folder that disappears counts as none: the output switch goes off.
    QVERIFY(QDir(output).removeRecursively());
    d->reloadControls();
    QVERIFY(!s.useCustomOutputURL);
    QVERIFY(d->customPathTextField->text().isEmpty());
}

void SettingsWindowTest::forgettingFoldersKeepsTheBackupSwitch()
{
    Settings& s = Settings::shared();
    const QString output = m_home.path(QStringLiteral("out2"));
    const QString backup = m_home.path(QStringLiteral("backup2"));
    QDir().mkpath(output);
    QDir().mkpath(backup);
    // Both setters answer true here because both folders were just created.
    QVERIFY(s.setCustomOutputURL(output) && s.setBackupURL(backup));
    s.useCustomOutputURL = true;
    s.save();
    d->reloadControls();

    // Forgetting the output folder also turns its switch off and disables the forget button.
    click(d->resetCustomFolder);
    QVERIFY(d->customPathTextField->text().isEmpty());
    QVERIFY(!d->saveFilesToCustomPath->isChecked() && !s.useCustomOutputURL);
    QVERIFY(!d->resetCustomFolder->isEnabled());

    // Forgetting the backup folder clears only the folder; useCustomBackupFolder and its box stay
    // on.
    click(d->resetCustomBackupFolder);
    QVERIFY(d->customBackupPathTextField->text().isEmpty());
    QVERIFY(d->saveFilesToCustomBackupPath->isChecked() && s.useCustomBackupFolder);
    QVERIFY(!s.backupURL());
}

// Backups are made exactly while a backup folder is set: the box shows that
// when a window opens, and unticking it (once confirmed) forgets the folder.
void SettingsWindowTest::backupBoxShowsAndStopsBackups()
{
    Settings& s = Settings::shared();
    const QString backup = m_home.path(QStringLiteral("backup3"));
    QDir().mkpath(backup);
    QVERIFY(s.setBackupURL(backup));
    s.save();
    // A new window is built after the folder is stored, because the box reflects the store when a
    // window opens.
    m_window = std::make_unique<SettingsWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    d = m_window->detail();
    QVERIFY(d->createBackupFileCheckbox->isChecked());

    // Cancelled: nothing changes, and the box says so.
    click(d->createBackupFileCheckbox);
    // Unticking asks first; with the default false answer the folder is kept and the box is ticked
    // again.
    QCOMPARE(m_confirmed, QStringList{QStringLiteral("Stop Keeping Backups")});
    QCOMPARE(s.backupURL(), backup);
    QVERIFY(d->createBackupFileCheckbox->isChecked());

    m_confirmAnswer = true;
    click(d->createBackupFileCheckbox);
    QVERIFY(!d->createBackupFileCheckbox->isChecked());
    QVERIFY(d->customBackupPathTextField->text().isEmpty());
    QVERIFY(!s.backupURL());
    // A separate Settings on the same domain reads what was saved, so the forgotten folder is gone
    // from storage too.
    QVERIFY(!Settings(Settings::domain()).backupURL());
    // Only the setting is forgotten; the folder itself stays on disk.
    QVERIFY(QFileInfo(backup).isDir());

    // The next window (and the next start) shows the box off.
    m_window = std::make_unique<SettingsWindow>();
    // This window is never shown; its controls are read right after construction.
    d = m_window->detail();
    QVERIFY(!d->createBackupFileCheckbox->isChecked());
}

void SettingsWindowTest::revealOfAMissingFolderShowsError()
{
    Settings& s = Settings::shared();
    // init leaves no backup or output folder set, so each reveal raises an alert, backup first,
    // and nothing is revealed.
    d->revealFinderBackupURL();
    d->revealFinderOutputURL();
    QCOMPARE(m_alerts.size(), 2);
    QCOMPARE(m_alerts[0].message, QStringLiteral("Error"));
    QCOMPARE(m_alerts[0].informative, QStringLiteral("The specified backup folder does not exist."));
    QCOMPARE(m_alerts[1].informative, QStringLiteral("The specified output folder does not exist."));
    QVERIFY(m_revealed.isEmpty());

    const QString backup = m_home.path(QStringLiteral("backup3"));
    QDir().mkpath(backup);
    QVERIFY(s.setBackupURL(backup));
    d->reloadControls();
    click(d->createBackupRevealInFinderButton);
    // The backup reveal passes an empty file and the folder as root, so the record is a bar
    // followed by the folder.
    QCOMPARE(m_revealed, QStringList{u'|' + backup});
}

void SettingsWindowTest::deleteAllLogsAsksFirst()
{
    // The folder is used directly; the test expects a log folder to be configured after init.
    const QString folder = *Settings::shared().activityLogsFolder();
    // Two log-named files and one other file; the final check shows that every file in the folder
    // is removed, whatever its name.
    for (const char* name : {"2024-01-01 10-00-00.log", "2024-01-02 10-00-00.log", "notes.txt"}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_window->sidebar()->sidebarOutlineView->setCurrentRow(2);
    click(d->clearLogsButton);
    QCOMPARE(m_confirmed, QStringList{QStringLiteral("Delete All Logs")});
    // Declined, so all three files are still there.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    m_confirmAnswer = true;
    click(d->clearLogsButton);
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void SettingsWindowTest::resetToDefaultsKeepsTheWipedCount()
{
    Settings& s = Settings::shared();
    const QString output = m_home.path(QStringLiteral("out4"));
    QDir().mkpath(output);
    QVERIFY(s.setCustomOutputURL(output));
    s.useCustomOutputURL = true;
    s.clearAllProperties = false;
    s.cleaningKeyPaths = {QStringLiteral("X")};
    s.numberOfLogs = 3;
    s.filesWipedOverTime = 57;
    s.save();
    d->reloadControls();

    // The first click is declined by the default false answer, so numberOfLogs keeps its 3.
    click(m_window->sidebar()->resetToDefaultsButton);
    QCOMPARE(s.numberOfLogs, 3);
    m_confirmAnswer = true;
    click(m_window->sidebar()->resetToDefaultsButton);
    QCOMPARE(m_confirmed.last(), QStringLiteral("Reset to Default Settings"));
    // The reset restores remove-everything, turns off the output folder and restores the default
    // key list.
    QVERIFY(s.clearAllProperties && !s.useCustomOutputURL && !s.customOutputURL());
    QCOMPARE(s.cleaningKeyPaths, Settings::defaultKeyPaths());
    // The wipe counter survives the reset, 57 before and after.
    QCOMPARE(s.filesWipedOverTime, 57);
    QCOMPARE(d->numberOfLogs->text(), QStringLiteral("10"));
    QVERIFY(d->customPathTextField->text().isEmpty() && d->clearAllCheckbox->isChecked());
    QCOMPARE(d->tableView->count(), 26);

    // The custom list alone: "Reset" restores the 26 names.
    s.clearAllProperties = false;
    s.clearCustomProperties = true;
    s.cleaningKeyPaths = {QStringLiteral("X")};
    // The values were set without saving; reloadControls reads the shared object, so the table
    // shows the single name X before Reset is clicked.
    d->reloadControls();
    click(d->resetPropertyButton);
    QCOMPARE(m_confirmed.last(), QStringLiteral("Reset Custom Properties"));
    QCOMPARE(d->tableView->count(), 26);
}

void SettingsWindowTest::titleFollowsTheSelectedSection()
{
    auto* list = m_window->sidebar()->sidebarOutlineView;
    // A new window opens on the General section.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("General"));
    const struct
    {
        int row;
        const char* title;
    } rows[] = {{1, "Advanced Settings"}, {2, "Logging"}, {0, "General"}};
    for (const auto& r : rows) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(r.row)).center());
        QCOMPARE(m_window->windowTitle(), QString::fromLatin1(r.title));
        QCOMPARE(d->tabView->currentIndex(), r.row);
    }
}

void SettingsWindowTest::changesReachTheStoreAndASecondWindow()
{
    // Each click writes through to storage; nothing in this test calls save, yet the separate
    // Settings below sees the changes.
    click(d->postWipingOptionRD1);
    click(d->softwareUpdateRD2);
    click(d->allowDragDropCheckbox);
    bool applied = false;
    // A static hook that the update choice calls when it changes; it is reset to nullptr right
    // away so later tests see no hook.
    SettingsDetailViewController::applyUpdateOption = [&] { applied = true; };
    click(d->softwareUpdateRD1);
    SettingsDetailViewController::applyUpdateOption = nullptr;
    QVERIFY(applied);

    // What another process reading the store (the command-line tool) sees.
    Settings stored(Settings::domain());
    QCOMPARE(stored.postWipingOption, WipingPostAction::QuitApp);
    QCOMPARE(stored.updateOption, SoftwareUpdateOption::AutoDownloadAndInstall);
    QVERIFY(!stored.allowDragDrop);

    // A second window built now reads the same values from the store.
    SettingsWindow second;
    second.show();
    QVERIFY(second.detail()->postWipingOptionRD1->isChecked());
    QVERIFY(second.detail()->softwareUpdateRD1->isChecked());
    QVERIFY(!second.detail()->allowDragDropCheckbox->isChecked());
}

void SettingsWindowTest::sharedWindowIsOpenedOnce()
{
    // After close, showShared hands back the same object and shows it again; the test deletes that
    // object itself.
    SettingsWindow* first = SettingsWindow::showShared();
    first->close();
    QCOMPARE(SettingsWindow::showShared(), first);
    QVERIFY(first->isVisible());
    delete first;
}

void SettingsWindowTest::realDialogsCarryTheirTexts()
{
    // With the real prompts back, modal dialogs appear; a zero-delay timer answers each one from
    // inside the dialog's own event loop.
    WindowPrompts::restoreDefaults();
    const QString folder = *Settings::shared().activityLogsFolder();
    // An empty log file that the accepted confirmation should remove.
    QFile log(folder + QStringLiteral("/2024-01-01 10-00-00.log"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();

    // The confirmation: its texts and buttons, answered with "Delete All".
    QString message;
    QString informative;
    QStringList buttons;
    // Records the box's texts and every button label, then accepts by clicking the button whose
    // text is Delete All.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        message = box->text();
        informative = box->informativeText();
        QAbstractButton* accept = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == QStringLiteral("Delete All"))
                accept = button;
        }
        QVERIFY(accept);
        accept->click();
    });
    click(d->clearLogsButton);
    QCOMPARE(message, QStringLiteral("Delete All Logs"));
    QCOMPARE(informative,
             QStringLiteral("Deleted logs are not recoverable. Are you sure you\u2019d like to delete all logs?"));
    QVERIFY(buttons.contains(QStringLiteral("Delete All")) && buttons.contains(QStringLiteral("Cancel")));
    // Accepting deleted the log file.
    QVERIFY(!QFileInfo::exists(log.fileName()));

    // The add dialog: an editable list of suggestions, starting empty; the typed name is taken.
    Settings& s = Settings::shared();
    s.clearAllProperties = false;
    s.clearCustomProperties = true;
    s.save();
    d->reloadControls();
    // Read before the dialog opens, so the offered items can be compared with exactly this list.
    const QStringList suggestions = d->propertySuggestionNames();
    QStringList offered;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* combo = dialog->findChild<QComboBox*>();
        QVERIFY(combo && combo->isEditable() && combo->currentText().isEmpty());
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        // Typing into the editable combo and pressing OK appends the typed name to the end of the
        // stored list.
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("Software"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    click(d->addNewPropertyButton);
    QCOMPARE(offered, suggestions);
    QCOMPARE(s.cleaningKeyPaths.last(), QStringLiteral("Software"));
}

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
