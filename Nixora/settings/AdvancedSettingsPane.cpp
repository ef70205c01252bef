/*
 * Builds the "Advanced Settings" pane and ties its controls to the shared Settings through a
 * SettingsBinding. The removal switches sit in a wider column beside the custom property list,
 * above the software update choices. The constructor creates every widget and then binds them, so
 * the binding only ever sees finished controls. The add, remove and reset handlers edit
 * Settings::shared().cleaningKeyPaths directly and then call commit on the binding. reload()
 * rebuilds the list from that setting.
 */
#include "settings/AdvancedSettingsPane.h"

#include "controls/WindowPrompts.h"
#include "engine/Settings.h"
#include "settings/PropertySuggestions.h"
#include "settings/SettingsBinding.h"
#include "settings/SettingsPaneLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

AdvancedSettingsPane::AdvancedSettingsPane(SettingsBinding& binding, std::function<void()> updateOptionStored,
                                           QWidget* parent)
    : QWidget(parent)
    , m_binding(binding)
{
    using Layout = SettingsPaneLayout;
    auto* layout = Layout::column(this);

    auto* remove = Layout::group(tr("Metadata to Remove"), this);
    auto* removeLayout = new QVBoxLayout(remove);
    removeLayout->setSpacing(2);
    // Pointers to the member pointers let one loop create each switch and its caption and store
    // them in the matching fields. The same table later shrinks the captions. QT_TR_NOOP only
    // marks the texts; tr() translates them when they are used.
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
    // Table order is screen order, with each switch placed directly above its caption.
    for (const auto& option : options) {
        *option.box = new QCheckBox(tr(option.title), remove);
        *option.label = Layout::caption(tr(option.caption), remove);
        removeLayout->addWidget(*option.box);
        removeLayout->addWidget(*option.label);
    }
    removeLayout->addStretch();

    auto* custom = Layout::group(tr("Custom Properties"), this);
    auto* customLayout = new QVBoxLayout(custom);
    tableView = new QListWidget(custom);
    tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView->setAlternatingRowColors(true);
    tableView->setUniformItemSizes(true);
    auto* buttons = new QHBoxLayout;
    addNewPropertyButton = Layout::button(tr("Add…"), custom);
    removePropertyButton = Layout::button(tr("Remove"), custom);
    resetPropertyButton = Layout::button(tr("Reset…"), custom);
    buttons->addWidget(addNewPropertyButton);
    buttons->addWidget(removePropertyButton);
    buttons->addStretch();
    buttons->addWidget(resetPropertyButton);
    customLayout->addWidget(tableView);
    customLayout->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    // Stretch factors 3 and 2 give the removal column three fifths of the width and the list two
    // fifths.
    columns->addWidget(remove, 3);
    columns->addWidget(custom, 2);

    auto* updates = Layout::group(tr("Software Updates"), this);
    auto* updatesLayout = new QHBoxLayout(updates);
    softwareUpdateRD0 = new QRadioButton(tr("Check and notify me"), updates);
    softwareUpdateRD1 = new QRadioButton(tr("Download and install automatically"), updates);
    softwareUpdateRD2 = new QRadioButton(tr("Don't check"), updates);
    // The group makes the three radios exclusive, so only one update option is ever checked.
    auto* updateGroup = new QButtonGroup(updates);
    for (auto* radio : {softwareUpdateRD0, softwareUpdateRD1, softwareUpdateRD2}) {
        updateGroup->addButton(radio);
        updatesLayout->addWidget(radio);
    }
    updatesLayout->addStretch();

    layout->addLayout(columns, 1);
    layout->addWidget(updates);
    for (auto* box : {remove, custom, updates})
        Layout::normalContents(box);
    // The captions under the switches are smaller still.
    for (const auto& option : options) {
        // Captions end at nine tenths of their font, for example 13 pt becomes 11.7 pt.
        QFont f = (*option.label)->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        (*option.label)->setFont(f);
    }

    // Binding runs last, because it refers to every widget created above.
    bindControls(std::move(updateOptionStored));
}

void AdvancedSettingsPane::bindControls(std::function<void()> updateOptionStored)
{
    // Each switch is bound to one bool field of Settings through a member pointer.
    m_binding.bind(clearAllCheckbox, &Settings::clearAllProperties);
    m_binding.bind(clearCustomCheckbox, &Settings::clearCustomProperties);
    m_binding.bind(clearGPSCheckbox, &Settings::clearGPSInfo);
    m_binding.bind(clearXMPCheckbox, &Settings::clearXMPInfo);
    m_binding.bind(clearColorProfilesCheckbox, &Settings::clearColorProfiles);
    // The three radios map to updateOption; the caller's callback travels with them into the
    // binding.
    m_binding.bind({softwareUpdateRD0, softwareUpdateRD1, softwareUpdateRD2}, &Settings::updateOption,
                   std::move(updateOptionStored));

    // "Remove all" locks the other choices; otherwise the custom list and
    // the GPS and XMP switches exclude each other.
    const auto all = [] { return Settings::shared().clearAllProperties; };
    const auto custom = [] { return Settings::shared().clearCustomProperties; };
    // Traced: with "all" on, only the "all" switch and the colour profiles stay usable. With only
    // "custom" on, the custom switch and the list are usable, while "all", GPS and XMP are not.
    // With both off, every switch is usable but the list and its Add and Reset buttons are not.
    m_binding.enableWhen({clearAllCheckbox, clearAllLabel}, [=] { return all() || !custom(); });
    m_binding.enableWhen({clearCustomCheckbox, clearCustomLabel}, [=] { return !all(); });
    m_binding.enableWhen({clearGPSCheckbox, clearGPSLabel, clearXMPCheckbox, clearXMPLabel},
                         [=] { return !all() && !custom(); });
    m_binding.enableWhen({tableView, addNewPropertyButton, resetPropertyButton}, [=] { return !all() && custom(); });
    m_binding.enableWhen({removePropertyButton}, [this] { return !tableView->selectedItems().isEmpty(); });

    connect(addNewPropertyButton, &QPushButton::clicked, this, &AdvancedSettingsPane::addNewProperty);
    connect(removePropertyButton, &QPushButton::clicked, this, &AdvancedSettingsPane::removeProperty);
    connect(resetPropertyButton, &QPushButton::clicked, this, &AdvancedSettingsPane::resetAtrributes);
    // The Remove button also follows each selection change at once, instead of waiting for the
    // binding.
    connect(tableView, &QListWidget::itemSelectionChanged, this,
            [this] { removePropertyButton->setEnabled(!tableView->selectedItems().isEmpty()); });
    // WidgetShortcut makes Delete and Backspace act only while the list itself has focus.
    for (const auto& key : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(key, tableView);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &AdvancedSettingsPane::removeProperty);
    }
}

void AdvancedSettingsPane::reload()
{
    // Selected rows are remembered by text, because clear() deletes the items. Every row whose
    // text matches a remembered name is selected again.
    QStringList selected;
    for (const QListWidgetItem* item : tableView->selectedItems())
        selected << item->text();
    // Blocking signals keeps the rebuild from sending a selection change for each row.
    const QSignalBlocker blocker(tableView);
    tableView->clear();
    tableView->addItems(Settings::shared().cleaningKeyPaths);
    for (int i = 0; i < tableView->count(); ++i) {
        if (selected.contains(tableView->item(i)->text()))
            tableView->item(i)->setSelected(true);
    }
}

void AdvancedSettingsPane::addNewProperty()
{
    Settings& settings = Settings::shared();
    // The prompt is offered suggestions derived from the names already listed.
    const std::optional<QString> text = WindowPrompts::askPropertyName(
        window(), PropertySuggestions::names(settings.cleaningKeyPaths));
    // A cancelled prompt and an empty name both leave the list unchanged.
    if (!text || text->isEmpty())
        return;
    // The duplicate test is case-sensitive, so "Make" and "make" can both be listed.
    if (settings.cleaningKeyPaths.contains(*text, Qt::CaseSensitive)) {
        WindowPrompts::alert(window(), tr("Duplicate Property"),
                             tr("The property '%1' already exists in your list.").arg(*text), false);
        return;
    }
    // The name is appended to the end of the stored list, which is why the view scrolls to its
    // bottom.
    settings.cleaningKeyPaths.append(*text);
    m_binding.commit();
    tableView->scrollToBottom();
}

void AdvancedSettingsPane::removeProperty()
{
    // Removal goes by text, so every entry equal to a selected name is dropped, duplicates
    // included.
    const QList<QListWidgetItem*> items = tableView->selectedItems();
    if (items.isEmpty())
        return;
    QStringList selected;
    for (const QListWidgetItem* item : items)
        selected << item->text();
    Settings::shared().cleaningKeyPaths.removeIf([&](const QString& entry) { return selected.contains(entry); });
    tableView->clearSelection();
    m_binding.commit();
}

void AdvancedSettingsPane::resetAtrributes()
{
    // Without a window to show the confirmation on, nothing is reset.
    if (!window())
        return;
    if (!WindowPrompts::confirm(
            window(), tr("Reset Custom Properties"),
            tr("Are you sure you want to reset the customn properties to default settings? This action "
               "cannot be undone."),
            tr("Reset")))
        return;
    // The whole list is replaced, which also drops any names the user added.
    Settings::shared().cleaningKeyPaths = Settings::defaultKeyPaths();
    m_binding.commit();
}
