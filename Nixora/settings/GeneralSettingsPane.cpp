/*
 * Builds the "General" settings pane: output and backup folders, what happens after cleaning, and
 * which files are taken in. Simple switches and radios are bound to the shared Settings through a
 * SettingsBinding. The folder controls go through handlers that ask for a folder with
 * chooseFolder, store it through the Settings setters, and then call commit on the binding.
 * reload() brings the path fields and the enabled state of their buttons back in line with the
 * stored folders.
 */
#include "settings/GeneralSettingsPane.h"

#include "controls/WindowPrompts.h"
#include "engine/Settings.h"
#include "settings/SettingsBinding.h"
#include "settings/SettingsPaneLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GeneralSettingsPane::GeneralSettingsPane(SettingsBinding& binding, QWidget* parent)
    : QWidget(parent)
    , m_binding(binding)
{
    using Layout = SettingsPaneLayout;
    auto* layout = Layout::column(this);

    auto* output = Layout::group(tr("Output"), this);
    auto* outputLayout = new QGridLayout(output);
    saveFilesToCustomPath = new QCheckBox(tr("Save cleaned files to a custom folder"), output);
    customPathTextField = new QLineEdit(output);
    customPathTextField->setReadOnly(true);
    customPathTextField->setPlaceholderText(tr("Cleaned files replace the originals"));
    selectCustomFolder = Layout::button(tr("Choose…"), output);
    resetCustomFolder = Layout::button(tr("Reset"), output);
    saveFilesToCustomPathRevealFinder = Layout::button(tr("Show"), output);
    // The switch spans row 0. Row 1 holds the path field and its Choose, Reset and Show buttons,
    // and column 0 stretches, so the field takes any spare width.
    outputLayout->addWidget(saveFilesToCustomPath, 0, 0, 1, 4);
    outputLayout->addWidget(customPathTextField, 1, 0);
    outputLayout->addWidget(selectCustomFolder, 1, 1);
    outputLayout->addWidget(resetCustomFolder, 1, 2);
    outputLayout->addWidget(saveFilesToCustomPathRevealFinder, 1, 3);
    outputLayout->setColumnStretch(0, 1);

    auto* backup = Layout::group(tr("Backups"), this);
    auto* backupLayout = new QGridLayout(backup);
    createBackupFileCheckbox = new QCheckBox(tr("Keep a backup of every original that is cleaned"), backup);
    createBackupRevealInFinderButton = Layout::button(tr("Show Backups"), backup);
    saveFilesToCustomBackupPath = new QCheckBox(tr("Backups go to this folder"), backup);
    customBackupPathTextField = new QLineEdit(backup);
    customBackupPathTextField->setReadOnly(true);
    customBackupPathTextField->setPlaceholderText(tr("No backup folder chosen"));
    selectCustomBackupFolder = Layout::button(tr("Choose…"), backup);
    resetCustomBackupFolder = Layout::button(tr("Reset"), backup);
    saveFilesToCustomBackupPathRevealFinder = Layout::button(tr("Show"), backup);
    // Same grid as the output group, except that row 0 also holds Show Backups in the last column.
    backupLayout->addWidget(createBackupFileCheckbox, 0, 0, 1, 3);
    backupLayout->addWidget(createBackupRevealInFinderButton, 0, 3);
    backupLayout->addWidget(saveFilesToCustomBackupPath, 1, 0, 1, 4);
    backupLayout->addWidget(customBackupPathTextField, 2, 0);
    backupLayout->addWidget(selectCustomBackupFolder, 2, 1);
    backupLayout->addWidget(resetCustomBackupFolder, 2, 2);
    backupLayout->addWidget(saveFilesToCustomBackupPathRevealFinder, 2, 3);
    backupLayout->setColumnStretch(0, 1);

    auto* after = Layout::group(tr("After Cleaning"), this);
    auto* afterLayout = new QVBoxLayout(after);
    postWipingOptionRD0 = new QRadioButton(tr("Show the activity log"), after);
    postWipingOptionRD1 = new QRadioButton(tr("Quit Nixora"), after);
    postWipingOptionRD2 = new QRadioButton(tr("Do nothing"), after);
    auto* postGroup = new QButtonGroup(after);
    for (auto* radio : {postWipingOptionRD0, postWipingOptionRD1, postWipingOptionRD2}) {
        postGroup->addButton(radio);
        afterLayout->addWidget(radio);
    }
    afterLayout->addStretch();

    auto* files = Layout::group(tr("Opening Files"), this);
    auto* filesLayout = new QVBoxLayout(files);
    allowDragDropCheckbox = new QCheckBox(tr("Clean the files inside dropped folders"), files);
    allowAppIconCheckbox = new QCheckBox(tr("Accept files opened with Nixora"), files);
    filesLayout->addWidget(allowDragDropCheckbox);
    filesLayout->addWidget(allowAppIconCheckbox);
    filesLayout->addStretch();

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Equal stretch gives the two lower groups half the width each.
    row->addWidget(after, 1);
    row->addWidget(files, 1);

    layout->addWidget(output);
    layout->addWidget(backup);
    layout->addLayout(row);
    layout->addStretch();
    for (auto* box : {output, backup, after, files})
        Layout::normalContents(box);

    bindControls();
}

void GeneralSettingsPane::bindControls()
{
    m_binding.bind(allowDragDropCheckbox, &Settings::allowDragDrop);
    m_binding.bind({postWipingOptionRD0, postWipingOptionRD1, postWipingOptionRD2}, &Settings::postWipingOption);
    // The two folder switches only receive the stored value here. Their clicks go to the folder
    // handlers connected below, which decide what is stored.
    m_binding.show(saveFilesToCustomPath, [] { return Settings::shared().useCustomOutputURL; });
    m_binding.show(saveFilesToCustomBackupPath, [] { return Settings::shared().useCustomBackupFolder; });
    // The box is shown once; a click only saves.
    allowAppIconCheckbox->setChecked(Settings::shared().allowAppIcon);
    connect(allowAppIconCheckbox, &QCheckBox::clicked, &m_binding, &SettingsBinding::commit);
    // Shown, never switched here: backups always go to the chosen folder.
    m_binding.enableWhen({saveFilesToCustomBackupPath}, [] { return false; });

    connect(saveFilesToCustomPath, &QCheckBox::clicked, this, &GeneralSettingsPane::saveToCustomPathChecked);
    connect(saveFilesToCustomBackupPath, &QCheckBox::clicked, this,
            &GeneralSettingsPane::saveToCustomBackupPathChecked);
    connect(createBackupFileCheckbox, &QCheckBox::clicked, this, &GeneralSettingsPane::createBackupFileChecked);
    connect(selectCustomFolder, &QPushButton::clicked, this, &GeneralSettingsPane::selectOutputLocation);
    connect(selectCustomBackupFolder, &QPushButton::clicked, this, &GeneralSettingsPane::selectBackupLocation);
    connect(resetCustomFolder, &QPushButton::clicked, this, &GeneralSettingsPane::resetOutputPath);
    connect(resetCustomBackupFolder, &QPushButton::clicked, this, &GeneralSettingsPane::resetBackupPath);
    connect(saveFilesToCustomPathRevealFinder, &QPushButton::clicked, this,
            &GeneralSettingsPane::revealFinderOutputURL);
    connect(saveFilesToCustomBackupPathRevealFinder, &QPushButton::clicked, this,
            &GeneralSettingsPane::revealFinderBackupURL);
    // Both backup Show buttons lead to the same check and reveal.
    connect(createBackupRevealInFinderButton, &QPushButton::clicked, this, &GeneralSettingsPane::revealFinderBackupURL);
}

void GeneralSettingsPane::reload()
{
    Settings& settings = Settings::shared();
    // A "use custom output" flag without a folder is cleared and saved at once, so the stored
    // settings never keep that combination.
    if (settings.useCustomOutputURL && !settings.customOutputURL()) {
        settings.useCustomOutputURL = false;
        settings.save();
    }
    const QString outputPath = settings.customOutputURL().value_or(QString());
    customPathTextField->setText(outputPath);
    // Show needs both a path and the flag; Reset only needs a path; Choose is always available.
    saveFilesToCustomPathRevealFinder->setEnabled(!outputPath.isEmpty() && settings.useCustomOutputURL);
    selectCustomFolder->setEnabled(true);
    resetCustomFolder->setEnabled(!outputPath.isEmpty());

    const QString backupPath = settings.backupURL().value_or(QString());
    customBackupPathTextField->setText(backupPath);
    // Backups are made exactly when a backup folder is set.
    createBackupFileCheckbox->setChecked(!backupPath.isEmpty());
    saveFilesToCustomBackupPathRevealFinder->setEnabled(!backupPath.isEmpty() && settings.useCustomBackupFolder);
    selectCustomBackupFolder->setEnabled(true);
    resetCustomBackupFolder->setEnabled(!backupPath.isEmpty());
}

std::optional<bool> GeneralSettingsPane::chooseFolder(bool output)
{
    // The output flag selects which setter stores the folder; the setter's answer becomes the
    // result.
    const QString title = output ? tr("Custom output Location") : tr("Custom backup Location");
    const std::optional<QString> folder = WindowPrompts::chooseFolder(this, title);
    if (!folder)
        return std::nullopt;
    Settings& settings = Settings::shared();
    return output ? settings.setCustomOutputURL(*folder) : settings.setBackupURL(*folder);
}

void GeneralSettingsPane::folderSwitchChecked(QCheckBox* box, bool output)
{
    Settings& settings = Settings::shared();
    // A reference to the chosen flag, so the assignments below write straight into Settings.
    bool& use = output ? settings.useCustomOutputURL : settings.useCustomBackupFolder;
    const bool on = box->checkState() == Qt::Checked;
    // Turning the switch off, or turning it on when a folder is already stored, just saves the new
    // state.
    if ((output ? settings.customOutputURL() : settings.backupURL()) || !on) {
        use = on;
        m_binding.commit();
        return;
    }
    // Turned on with no folder: a cancel stores the flag as off; a folder that cannot be stored
    // returns before the flag changes or anything is committed; success stores the flag as on.
    const std::optional<bool> chosen = chooseFolder(output);
    if (chosen && !*chosen)
        return;
    use = chosen.has_value();
    m_binding.commit();
}

void GeneralSettingsPane::saveToCustomPathChecked()
{
    folderSwitchChecked(saveFilesToCustomPath, true);
}

void GeneralSettingsPane::saveToCustomBackupPathChecked()
{
    folderSwitchChecked(saveFilesToCustomBackupPath, false);
}

void GeneralSettingsPane::createBackupFileChecked()
{
    Settings& settings = Settings::shared();
    // Checking the box without a backup folder asks for one. A cancel falls through to the commit
    // with no folder set.
    if (createBackupFileCheckbox->checkState() == Qt::Checked) {
        if (!settings.backupURL()) {
            const std::optional<bool> chosen = chooseFolder(false);
            if (chosen && !*chosen)
                return;
        }
    } else if (settings.backupURL()) {
        // A set backup folder is what makes backups, so stopping them forgets it.
        if (WindowPrompts::confirm(window(), tr("Stop Keeping Backups"),
                                   tr("Originals will no longer be copied before they are cleaned. "
                                      "Backups made so far stay in their folder."),
                                   tr("Stop Backups"))) {
            // The folder is forgotten only when the user confirms. Declining still commits, with
            // the folder kept.
            settings.setBackupURL(std::nullopt);
            customBackupPathTextField->clear();
        }
    }
    m_binding.commit();
}

void GeneralSettingsPane::selectOutputLocation()
{
    const std::optional<bool> chosen = chooseFolder(true);
    // Both a cancel and a folder that cannot be stored leave the settings untouched.
    if (!chosen || !*chosen)
        return;
    // A newly stored folder also turns custom output on.
    Settings::shared().useCustomOutputURL = true;
    m_binding.commit();
}

void GeneralSettingsPane::selectBackupLocation()
{
    const std::optional<bool> chosen = chooseFolder(false);
    if (!chosen || !*chosen)
        return;
    // The backup setter stores the folder; there is no flag to change here.
    m_binding.commit();
}

void GeneralSettingsPane::resetOutputPath()
{
    Settings& settings = Settings::shared();
    settings.setCustomOutputURL(std::nullopt);
    customPathTextField->clear();
    // The flag is set to on with no folder left; the next reload() clears it again through its
    // missing-folder check.
    settings.useCustomOutputURL = true;
    m_binding.commit();
}

void GeneralSettingsPane::resetBackupPath()
{
    Settings& settings = Settings::shared();
    settings.setBackupURL(std::nullopt);
    customBackupPathTextField->clear();
    // The backup flag is set to on while the folder is cleared; reload() has no check that turns
    // this flag back off.
    settings.useCustomBackupFolder = true;
    m_binding.commit();
}

void GeneralSettingsPane::reveal(const std::optional<QString>& folder, const QString& missingText)
{
    // A folder is revealed only if one is stored and it is an existing directory. A missing
    // setting, a deleted folder or a plain file all produce the alert.
    if (folder && QFileInfo(*folder).isDir()) {
        WindowPrompts::reveal(QString(), *folder);
        return;
    }
    WindowPrompts::alert(this, tr("Error"), missingText, true);
}

void GeneralSettingsPane::revealFinderOutputURL()
{
    // Reveals the stored output folder, or shows its own missing-folder message.
    reveal(Settings::shared().customOutputURL(), tr("The specified output folder does not exist."));
}

void GeneralSettingsPane::revealFinderBackupURL()
{
    // Reveals the stored backup folder, or shows the backup missing-folder message.
    reveal(Settings::shared().backupURL(), tr("The specified backup folder does not exist."));
}
