#include "settings/SettingsDetailViewController.h"

#include "engine/ActivityLogStore.h"
#include "engine/Settings.h"
#include "settings/StepperControl.h"
#include "settings/WindowPrompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

std::function<void()> SettingsDetailViewController::applyUpdateOption;

namespace {

// Well-known property keys offered when adding a custom property; only the
// local name after the last ':' is used.
const QStringList& propertySuggestions()
{
    static const QStringList keys = {
        QStringLiteral("dc:title"),
        QStringLiteral("dc:creator"),
        QStringLiteral("dc:subject"),
        QStringLiteral("dc:description"),
        QStringLiteral("dc:publisher"),
        QStringLiteral("dc:contributor"),
        QStringLiteral("dc:date"),
        QStringLiteral("dc:type"),
        QStringLiteral("dc:format"),
        QStringLiteral("dc:identifier"),
        QStringLiteral("dc:source"),
        QStringLiteral("dc:language"),
        QStringLiteral("xmp:CreateDate"),
        QStringLiteral("xmp:ModifyDate"),
        QStringLiteral("xmp:MetadataDate"),
        QStringLiteral("xmp:CreatorTool"),
        QStringLiteral("xmpRights:UsageTerms"),
        QStringLiteral("xmpRights:Owner"),
        QStringLiteral("xmpRights:Marked"),
        QStringLiteral("xmpMM:InstanceID"),
        QStringLiteral("xmpMM:OriginalDocumentID"),
        QStringLiteral("xmpMM:DerivedFrom"),
        QStringLiteral("xmpTPg:NPages"),
        QStringLiteral("xmpTPg:MaxPageSize"),
        QStringLiteral("xmpidq:Scheme"),
        QStringLiteral("xmpBJ:JobRef"),
        QStringLiteral("xmpDM:duration"),
        QStringLiteral("pdf:Keywords"),
        QStringLiteral("pdf:Producer"),
        QStringLiteral("photoshop:Headline"),
        QStringLiteral("photoshop:CaptionWriter"),
        QStringLiteral("photoshop:Credit"),
        QStringLiteral("photoshop:Source"),
        QStringLiteral("tiff:Make"),
        QStringLiteral("tiff:Model"),
        QStringLiteral("tiff:Orientation"),
        QStringLiteral("tiff:Artist"),
        QStringLiteral("exif:DateTimeOriginal"),
        QStringLiteral("exif:ExposureTime"),
        QStringLiteral("exif:FNumber"),
        QStringLiteral("exif:ISOSpeedRatings"),
        QStringLiteral("exif:ImageDescription"),
        QStringLiteral("exif:UserComment"),
        QStringLiteral("Iptc4xmpCore:CountryCode"),
        QStringLiteral("Iptc4xmpCore:Location"),
        QStringLiteral("Iptc4xmpCore:CreatorContactInfo"),
        QStringLiteral("iptc:Caption-Abstract"),
        QStringLiteral("Microsoft:XPAuthor"),
        QStringLiteral("Microsoft:XPComment"),
        QStringLiteral("Microsoft:XPKeywords"),
        QStringLiteral("Microsoft:XPSubject"),
        QStringLiteral("Microsoft:XPTitle"),
    };
    return keys;
}

bool isOn(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setContentsMargins(24, 0, 0, 4);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    return label;
}

QPushButton* smallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

QGroupBox* group(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

// Group boxes make their title bold; their content keeps the normal font.
void normalFont(QWidget* widget)
{
    QFont f = widget->font();
    f.setBold(false);
    widget->setFont(f);
}

} // namespace

SettingsDetailViewController::SettingsDetailViewController(QWidget* parent)
    : QWidget(parent)
{
    tabView = new QTabWidget(this);
    tabView->tabBar()->hide();
    tabView->setDocumentMode(true);
    tabView->addTab(makeGeneralPane(), tr("General"));
    tabView->addTab(makeAdvancedPane(), tr("Advanced Settings"));
    tabView->addTab(makeLoggingPane(), tr("Logging"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabView);

    connectActions();
    allowAppIconCheckbox->setChecked(Settings::shared().allowAppIcon);
    reloadControls();
}

QWidget* SettingsDetailViewController::makeGeneralPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    auto* output = group(tr("Output"), pane);
    auto* outputLayout = new QGridLayout(output);
    saveFilesToCustomPath = new QCheckBox(tr("Save cleaned files to a custom folder"), output);
    customPathTextField = new QLineEdit(output);
    customPathTextField->setReadOnly(true);
    customPathTextField->setPlaceholderText(tr("Cleaned files replace the originals"));
    selectCustomFolder = smallButton(tr("Choose…"), output);
    resetCustomFolder = smallButton(tr("Reset"), output);
    saveFilesToCustomPathRevealFinder = smallButton(tr("Show"), output);
    outputLayout->addWidget(saveFilesToCustomPath, 0, 0, 1, 4);
    outputLayout->addWidget(customPathTextField, 1, 0);
    outputLayout->addWidget(selectCustomFolder, 1, 1);
    outputLayout->addWidget(resetCustomFolder, 1, 2);
    outputLayout->addWidget(saveFilesToCustomPathRevealFinder, 1, 3);
    outputLayout->setColumnStretch(0, 1);

    auto* backup = group(tr("Backups"), pane);
    auto* backupLayout = new QGridLayout(backup);
    createBackupFileCheckbox = new QCheckBox(tr("Keep a backup of every original that is cleaned"), backup);
    createBackupRevealInFinderButton = smallButton(tr("Show Backups"), backup);
    saveFilesToCustomBackupPath = new QCheckBox(tr("Backups go to this folder"), backup);
    customBackupPathTextField = new QLineEdit(backup);
    customBackupPathTextField->setReadOnly(true);
    customBackupPathTextField->setPlaceholderText(tr("No backup folder chosen"));
    selectCustomBackupFolder = smallButton(tr("Choose…"), backup);
    resetCustomBackupFolder = smallButton(tr("Reset"), backup);
    saveFilesToCustomBackupPathRevealFinder = smallButton(tr("Show"), backup);
    backupLayout->addWidget(createBackupFileCheckbox, 0, 0, 1, 3);
    backupLayout->addWidget(createBackupRevealInFinderButton, 0, 3);
    backupLayout->addWidget(saveFilesToCustomBackupPath, 1, 0, 1, 4);
    backupLayout->addWidget(customBackupPathTextField, 2, 0);
    backupLayout->addWidget(selectCustomBackupFolder, 2, 1);
    backupLayout->addWidget(resetCustomBackupFolder, 2, 2);
    backupLayout->addWidget(saveFilesToCustomBackupPathRevealFinder, 2, 3);
    backupLayout->setColumnStretch(0, 1);

    auto* after = group(tr("After Cleaning"), pane);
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

    auto* files = group(tr("Opening Files"), pane);
    auto* filesLayout = new QVBoxLayout(files);
    allowDragDropCheckbox = new QCheckBox(tr("Clean the files inside dropped folders"), files);
    allowAppIconCheckbox = new QCheckBox(tr("Accept files opened with Nixora"), files);
    filesLayout->addWidget(allowDragDropCheckbox);
    filesLayout->addWidget(allowAppIconCheckbox);
    filesLayout->addStretch();

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(after, 1);
    row->addWidget(files, 1);

    layout->addWidget(output);
    layout->addWidget(backup);
    layout->addLayout(row);
    layout->addStretch();
    for (auto* box : {output, backup, after, files})
        for (auto* child : box->findChildren<QWidget*>())
            normalFont(child);
    return pane;
}

QWidget* SettingsDetailViewController::makeAdvancedPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    auto* remove = group(tr("Metadata to Remove"), pane);
    auto* removeLayout = new QVBoxLayout(remove);
    removeLayout->setSpacing(2);
    const struct
    {
        QCheckBox** box;
        QLabel** label;
        const char* title;
        const char* caption;
    } options[] = {
        {&clearAllCheckbox, &clearAllLabel, QT_TR_NOOP("Remove all metadata"),
         QT_TR_NOOP("EXIF, IPTC, XMP, GPS, maker notes and every identifying name.")},
        {&clearCustomCheckbox, &clearCustomLabel, QT_TR_NOOP("Remove the custom properties"),
         QT_TR_NOOP("Only the property names listed on the right.")},
        {&clearGPSCheckbox, &clearGPSLabel, QT_TR_NOOP("Remove GPS data"),
         QT_TR_NOOP("Positions, altitude and direction.")},
        {&clearXMPCheckbox, &clearXMPLabel, QT_TR_NOOP("Remove XMP data"),
         QT_TR_NOOP("The XMP packet of images and PDF documents.")},
        {&clearColorProfilesCheckbox, &clearColorProfilesLabel, QT_TR_NOOP("Remove colour profiles"),
         QT_TR_NOOP("Colours may look different in other programs.")},
    };
    for (const auto& option : options) {
        *option.box = new QCheckBox(tr(option.title), remove);
        *option.label = captionLabel(tr(option.caption), remove);
        removeLayout->addWidget(*option.box);
        removeLayout->addWidget(*option.label);
    }
    removeLayout->addStretch();

    auto* custom = group(tr("Custom Properties"), pane);
    auto* customLayout = new QVBoxLayout(custom);
    tableView = new QListWidget(custom);
    tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView->setAlternatingRowColors(true);
    tableView->setUniformItemSizes(true);
    auto* buttons = new QHBoxLayout;
    addNewPropertyButton = smallButton(tr("Add…"), custom);
    removePropertyButton = smallButton(tr("Remove"), custom);
    resetPropertyButton = smallButton(tr("Reset…"), custom);
    buttons->addWidget(addNewPropertyButton);
    buttons->addWidget(removePropertyButton);
    buttons->addStretch();
    buttons->addWidget(resetPropertyButton);
    customLayout->addWidget(tableView);
    customLayout->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(remove, 3);
    columns->addWidget(custom, 2);

    auto* updates = group(tr("Software Updates"), pane);
    auto* updatesLayout = new QHBoxLayout(updates);
    softwareUpdateRD0 = new QRadioButton(tr("Check and notify me"), updates);
    softwareUpdateRD1 = new QRadioButton(tr("Download and install automatically"), updates);
    softwareUpdateRD2 = new QRadioButton(tr("Don't check"), updates);
    auto* updateGroup = new QButtonGroup(updates);
    for (auto* radio : {softwareUpdateRD0, softwareUpdateRD1, softwareUpdateRD2}) {
        updateGroup->addButton(radio);
        updatesLayout->addWidget(radio);
    }
    updatesLayout->addStretch();

    layout->addLayout(columns, 1);
    layout->addWidget(updates);
    for (auto* box : {remove, custom, updates})
        for (auto* child : box->findChildren<QWidget*>())
            normalFont(child);
    for (const auto& option : options) {
        QFont f = (*option.label)->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        (*option.label)->setFont(f);
    }
    return pane;
}

QWidget* SettingsDetailViewController::makeLoggingPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    auto* logs = group(tr("Activity Logs"), pane);
    auto* logsLayout = new QVBoxLayout(logs);
    auto* explanation = new QLabel(tr("Every cleaning run leaves an activity log that lists the files it "
                                      "looked at and the metadata it removed. Older logs are deleted "
                                      "when a run leaves more than the number kept."),
                                   logs);
    explanation->setWordWrap(true);
    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(tr("Number of logs to keep:"), logs);
    numberOfLogs = new QLineEdit(logs);
    numberOfLogs->setFixedWidth(64);
    numberOfLogs->setAlignment(Qt::AlignRight);
    countLabel->setBuddy(numberOfLogs);
    numberOfLogsStepper = new StepperControl(logs);
    countRow->addWidget(countLabel);
    countRow->addWidget(numberOfLogs);
    countRow->addWidget(numberOfLogsStepper);
    countRow->addStretch();
    clearLogsButton = smallButton(tr("Delete All Logs…"), logs);
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(new QLabel(tr("Remove every activity log now:"), logs));
    clearRow->addWidget(clearLogsButton);
    clearRow->addStretch();
    logsLayout->addWidget(explanation);
    logsLayout->addSpacing(4);
    logsLayout->addLayout(countRow);
    logsLayout->addLayout(clearRow);
    for (auto* child : logs->findChildren<QWidget*>())
        normalFont(child);

    layout->addWidget(logs);
    layout->addStretch();
    return pane;
}

void SettingsDetailViewController::connectActions()
{
    connect(clearAllCheckbox, &QCheckBox::clicked, this, &SettingsDetailViewController::clearAllChecked);
    connect(clearCustomCheckbox, &QCheckBox::clicked, this, &SettingsDetailViewController::clearCustomChecked);
    connect(clearGPSCheckbox, &QCheckBox::clicked, this, &SettingsDetailViewController::clearGPSChecked);
    connect(clearXMPCheckbox, &QCheckBox::clicked, this, &SettingsDetailViewController::clearXMPChecked);
    connect(clearColorProfilesCheckbox, &QCheckBox::clicked, this,
            &SettingsDetailViewController::clearColorProfilesChecked);
    connect(allowDragDropCheckbox, &QCheckBox::clicked, this, &SettingsDetailViewController::allowDragDropChecked);
    connect(allowAppIconCheckbox, &QCheckBox::clicked, this, &SettingsDetailViewController::allowAppIconChecked);
    for (auto* radio : {postWipingOptionRD0, postWipingOptionRD1, postWipingOptionRD2})
        connect(radio, &QRadioButton::clicked, this, &SettingsDetailViewController::postWipingOptionChanged);
    for (auto* radio : {softwareUpdateRD0, softwareUpdateRD1, softwareUpdateRD2})
        connect(radio, &QRadioButton::clicked, this, &SettingsDetailViewController::updateOptionChanged);
    connect(saveFilesToCustomPath, &QCheckBox::clicked, this, &SettingsDetailViewController::saveToCustomPathChecked);
    connect(saveFilesToCustomBackupPath, &QCheckBox::clicked, this,
            &SettingsDetailViewController::saveToCustomBackupPathChecked);
    connect(createBackupFileCheckbox, &QCheckBox::clicked, this,
            &SettingsDetailViewController::createBackupFileChecked);
    connect(selectCustomFolder, &QPushButton::clicked, this, &SettingsDetailViewController::selectOutputLocation);
    connect(selectCustomBackupFolder, &QPushButton::clicked, this, &SettingsDetailViewController::selectBackupLocation);
    connect(resetCustomFolder, &QPushButton::clicked, this, &SettingsDetailViewController::resetOutputPath);
    connect(resetCustomBackupFolder, &QPushButton::clicked, this, &SettingsDetailViewController::resetBackupPath);
    connect(saveFilesToCustomPathRevealFinder, &QPushButton::clicked, this,
            &SettingsDetailViewController::revealFinderOutputURL);
    connect(saveFilesToCustomBackupPathRevealFinder, &QPushButton::clicked, this,
            &SettingsDetailViewController::revealFinderBackupURL);
    connect(createBackupRevealInFinderButton, &QPushButton::clicked, this,
            &SettingsDetailViewController::revealFinderBackupURL);
    connect(numberOfLogs, &QLineEdit::editingFinished, this, &SettingsDetailViewController::numberOfLogChanges);
    connect(numberOfLogsStepper, &StepperControl::stepped, this,
            &SettingsDetailViewController::numberOfLogStepperChanges);
    connect(clearLogsButton, &QPushButton::clicked, this, &SettingsDetailViewController::clearLogs);
    connect(addNewPropertyButton, &QPushButton::clicked, this, &SettingsDetailViewController::addNewProperty);
    connect(removePropertyButton, &QPushButton::clicked, this, &SettingsDetailViewController::removeProperty);
    connect(resetPropertyButton, &QPushButton::clicked, this, &SettingsDetailViewController::resetAtrributes);
    connect(tableView, &QListWidget::itemSelectionChanged, this, &SettingsDetailViewController::tableRowSelection);
    for (const auto& key : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(key, tableView);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &SettingsDetailViewController::removeProperty);
    }
    connect(tabView, &QTabWidget::currentChanged, this, &SettingsDetailViewController::updateTitle);
}

void SettingsDetailViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reloadControls();
    updateTitle();
}

void SettingsDetailViewController::updateTitle()
{
    const int index = tabView->currentIndex();
    const QString title = index >= 0 ? tabView->tabText(index) : QString();
    window()->setWindowTitle(title);
    emit titleChanged(title);
}

void SettingsDetailViewController::reloadControls()
{
    Settings& settings = Settings::shared();
    if (settings.useCustomOutputURL && !settings.customOutputURL()) {
        settings.useCustomOutputURL = false;
        settings.save();
    }
    const QString outputPath = settings.customOutputURL().value_or(QString());
    customPathTextField->setText(outputPath);
    saveFilesToCustomPath->setChecked(settings.useCustomOutputURL);
    saveFilesToCustomPathRevealFinder->setEnabled(!outputPath.isEmpty() && settings.useCustomOutputURL);
    selectCustomFolder->setEnabled(true);
    resetCustomFolder->setEnabled(!outputPath.isEmpty());

    const QString backupPath = settings.backupURL().value_or(QString());
    customBackupPathTextField->setText(backupPath);
    // Backups are made exactly when a backup folder is set.
    createBackupFileCheckbox->setChecked(!backupPath.isEmpty());
    saveFilesToCustomBackupPath->setChecked(settings.useCustomBackupFolder);
    saveFilesToCustomBackupPathRevealFinder->setEnabled(!backupPath.isEmpty() && settings.useCustomBackupFolder);
    selectCustomBackupFolder->setEnabled(true);
    resetCustomBackupFolder->setEnabled(!backupPath.isEmpty());

    numberOfLogs->setText(QString::number(settings.numberOfLogs));
    allowDragDropCheckbox->setChecked(settings.allowDragDrop);
    clearColorProfilesCheckbox->setChecked(settings.clearColorProfiles);

    QRadioButton* const post[] = {postWipingOptionRD0, postWipingOptionRD1, postWipingOptionRD2};
    post[std::clamp(static_cast<int>(settings.postWipingOption), 0, 2)]->setChecked(true);
    QRadioButton* const update[] = {softwareUpdateRD0, softwareUpdateRD1, softwareUpdateRD2};
    update[std::clamp(static_cast<int>(settings.updateOption), 0, 2)]->setChecked(true);

    // Keep the selected names selected across the reload where they still exist.
    QStringList selected;
    for (const QListWidgetItem* item : tableView->selectedItems())
        selected << item->text();
    {
        const QSignalBlocker blocker(tableView);
        tableView->clear();
        tableView->addItems(settings.cleaningKeyPaths);
        for (int i = 0; i < tableView->count(); ++i) {
            if (selected.contains(tableView->item(i)->text()))
                tableView->item(i)->setSelected(true);
        }
    }

    updateClearOptionControls();
    removePropertyButton->setEnabled(!tableView->selectedItems().isEmpty());
    saveFilesToCustomBackupPath->setEnabled(false);
}

void SettingsDetailViewController::setLabelEnabled(QLabel* label, bool enabled)
{
    // A disabled label takes the palette's disabled text colour.
    label->setEnabled(enabled);
}

void SettingsDetailViewController::updateClearOptionControls()
{
    const Settings& settings = Settings::shared();
    setLabelEnabled(clearAllLabel, true);
    clearAllCheckbox->setEnabled(true);

    const bool open = !settings.clearAllProperties;
    for (QLabel* label : {clearCustomLabel, clearGPSLabel, clearXMPLabel})
        setLabelEnabled(label, open);
    for (QWidget* control :
         std::initializer_list<QWidget*>{clearCustomCheckbox, clearGPSCheckbox, clearXMPCheckbox, tableView,
                                         addNewPropertyButton, removePropertyButton, resetPropertyButton})
        control->setEnabled(open);

    clearCustomCheckbox->setChecked(settings.clearCustomProperties);
    clearAllCheckbox->setChecked(settings.clearAllProperties);
    clearGPSCheckbox->setChecked(settings.clearGPSInfo);
    clearXMPCheckbox->setChecked(settings.clearXMPInfo);
    clearColorProfilesCheckbox->setChecked(settings.clearColorProfiles);

    if (isOn(clearAllCheckbox))
        return;
    const bool custom = isOn(clearCustomCheckbox);
    for (QWidget* control : std::initializer_list<QWidget*>{clearGPSCheckbox, clearXMPCheckbox, clearAllCheckbox})
        control->setEnabled(!custom);
    for (QLabel* label : {clearGPSLabel, clearXMPLabel, clearAllLabel})
        setLabelEnabled(label, !custom);
    for (QWidget* control :
         std::initializer_list<QWidget*>{tableView, addNewPropertyButton, removePropertyButton, resetPropertyButton})
        control->setEnabled(custom);
}

void SettingsDetailViewController::clearAllChecked()
{
    Settings::shared().clearAllProperties = isOn(clearAllCheckbox);
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::clearCustomChecked()
{
    Settings::shared().clearCustomProperties = isOn(clearCustomCheckbox);
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::clearGPSChecked()
{
    Settings::shared().clearGPSInfo = isOn(clearGPSCheckbox);
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::clearXMPChecked()
{
    Settings::shared().clearXMPInfo = isOn(clearXMPCheckbox);
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::clearColorProfilesChecked()
{
    Settings::shared().clearColorProfiles = isOn(clearColorProfilesCheckbox);
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::allowDragDropChecked()
{
    Settings::shared().allowDragDrop = isOn(allowDragDropCheckbox);
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::allowAppIconChecked()
{
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::postWipingOptionChanged()
{
    Settings& settings = Settings::shared();
    if (postWipingOptionRD0->isChecked())
        settings.postWipingOption = WipingPostAction::ShowAcitivityLog;
    else if (postWipingOptionRD1->isChecked())
        settings.postWipingOption = WipingPostAction::QuitApp;
    else if (postWipingOptionRD2->isChecked())
        settings.postWipingOption = WipingPostAction::DoNothing;
    settings.save();
}

void SettingsDetailViewController::updateOptionChanged()
{
    Settings& settings = Settings::shared();
    std::optional<SoftwareUpdateOption> option;
    if (softwareUpdateRD0->isChecked())
        option = SoftwareUpdateOption::CheckAndNotify;
    else if (softwareUpdateRD1->isChecked())
        option = SoftwareUpdateOption::AutoDownloadAndInstall;
    else if (softwareUpdateRD2->isChecked())
        option = SoftwareUpdateOption::DontCheck;
    if (option) {
        settings.updateOption = *option;
        if (applyUpdateOption)
            applyUpdateOption();
    }
    settings.save();
}

std::optional<bool> SettingsDetailViewController::chooseFolder(bool output)
{
    const QString title = output ? tr("Custom output Location") : tr("Custom backup Location");
    const std::optional<QString> folder = WindowPrompts::chooseFolder(this, title);
    if (!folder)
        return std::nullopt;
    Settings& settings = Settings::shared();
    return output ? settings.setCustomOutputURL(*folder) : settings.setBackupURL(*folder);
}

void SettingsDetailViewController::saveToCustomPathChecked()
{
    Settings& settings = Settings::shared();
    const bool on = isOn(saveFilesToCustomPath);
    if (settings.customOutputURL() || !on) {
        settings.useCustomOutputURL = on;
        settings.save();
        reloadControls();
        return;
    }
    const std::optional<bool> chosen = chooseFolder(true);
    if (chosen && !*chosen)
        return;
    settings.useCustomOutputURL = chosen.has_value();
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::saveToCustomBackupPathChecked()
{
    Settings& settings = Settings::shared();
    const bool on = isOn(saveFilesToCustomBackupPath);
    if (settings.backupURL() || !on) {
        settings.useCustomBackupFolder = on;
        settings.save();
        reloadControls();
        return;
    }
    const std::optional<bool> chosen = chooseFolder(false);
    if (chosen && !*chosen)
        return;
    settings.useCustomBackupFolder = chosen.has_value();
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::createBackupFileChecked()
{
    Settings& settings = Settings::shared();
    if (isOn(createBackupFileCheckbox)) {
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
            settings.setBackupURL(std::nullopt);
            customBackupPathTextField->clear();
        }
    }
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::selectOutputLocation()
{
    const std::optional<bool> chosen = chooseFolder(true);
    if (!chosen || !*chosen)
        return;
    Settings::shared().useCustomOutputURL = true;
    Settings::shared().save();
    reloadControls();
}

void SettingsDetailViewController::selectBackupLocation()
{
    const std::optional<bool> chosen = chooseFolder(false);
    if (!chosen || !*chosen)
        return;
    reloadControls();
}

void SettingsDetailViewController::resetOutputPath()
{
    Settings& settings = Settings::shared();
    settings.setCustomOutputURL(std::nullopt);
    customPathTextField->clear();
    settings.useCustomOutputURL = true;
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::resetBackupPath()
{
    Settings& settings = Settings::shared();
    settings.setBackupURL(std::nullopt);
    customBackupPathTextField->clear();
    settings.useCustomBackupFolder = true;
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::reveal(const std::optional<QString>& folder, const QString& missingText)
{
    if (folder && QFileInfo(*folder).isDir()) {
        WindowPrompts::reveal(QString(), *folder);
        return;
    }
    WindowPrompts::alert(this, tr("Error"), missingText, true);
}

void SettingsDetailViewController::revealFinderOutputURL()
{
    reveal(Settings::shared().customOutputURL(), tr("The specified output folder does not exist."));
}

void SettingsDetailViewController::revealFinderBackupURL()
{
    reveal(Settings::shared().backupURL(), tr("The specified backup folder does not exist."));
}

void SettingsDetailViewController::numberOfLogChanges()
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = numberOfLogs->text();
    qint64 value = 10;
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (ok)
            value = parsed;
    }
    finishNumberOfLogs(value);
}

void SettingsDetailViewController::numberOfLogStepperChanges()
{
    finishNumberOfLogs(static_cast<qint64>(Settings::shared().numberOfLogs) + numberOfLogsStepper->value());
}

void SettingsDetailViewController::finishNumberOfLogs(qint64 value)
{
    if (value < 1) {
        value = 1;
        numberOfLogs->setText(QStringLiteral("1"));
    }
    Settings& settings = Settings::shared();
    settings.numberOfLogs = static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::clearLogs()
{
    if (!WindowPrompts::confirm(window(), tr("Delete All Logs"),
                                tr("Deleted logs are not recoverable. Are you sure you’d like to delete all logs?"),
                                tr("Delete All")))
        return;
    if (const std::optional<QString> folder = Settings::shared().activityLogsFolder())
        ActivityLogStore::removeAll(*folder);
}

QStringList SettingsDetailViewController::propertySuggestionNames() const
{
    const QStringList& listed = Settings::shared().cleaningKeyPaths;
    QStringList names;
    for (const QString& key : propertySuggestions()) {
        const QString name = key.section(QLatin1Char(':'), -1);
        if (!listed.contains(name, Qt::CaseSensitive))
            names << name;
    }
    return names;
}

void SettingsDetailViewController::addNewProperty()
{
    const std::optional<QString> text = WindowPrompts::askPropertyName(window(), propertySuggestionNames());
    if (!text || text->isEmpty())
        return;
    Settings& settings = Settings::shared();
    if (settings.cleaningKeyPaths.contains(*text, Qt::CaseSensitive)) {
        WindowPrompts::alert(window(), tr("Duplicate Property"),
                             tr("The property '%1' already exists in your list.").arg(*text), false);
        return;
    }
    settings.cleaningKeyPaths.append(*text);
    settings.save();
    reloadControls();
    tableView->scrollToBottom();
}

void SettingsDetailViewController::removeProperty()
{
    const QList<QListWidgetItem*> items = tableView->selectedItems();
    if (items.isEmpty())
        return;
    QStringList selected;
    for (const QListWidgetItem* item : items)
        selected << item->text();
    Settings& settings = Settings::shared();
    settings.cleaningKeyPaths.removeIf([&](const QString& entry) { return selected.contains(entry); });
    settings.save();
    tableView->clearSelection();
    reloadControls();
}

void SettingsDetailViewController::resetAtrributes()
{
    if (!window())
        return;
    if (!WindowPrompts::confirm(
            window(), tr("Reset Custom Properties"),
            tr("Are you sure you want to reset the customn properties to default settings? This action "
               "cannot be undone."),
            tr("Reset")))
        return;
    Settings& settings = Settings::shared();
    settings.cleaningKeyPaths = Settings::defaultKeyPaths();
    settings.save();
    reloadControls();
}

void SettingsDetailViewController::tableRowSelection()
{
    removePropertyButton->setEnabled(!tableView->selectedItems().isEmpty());
}
