/*
 * Keeps two lists of closures: readers that copy stored settings into controls, and rules that
 * enable or disable widgets. reload() replays both lists. Each control hook writes
 * Settings::shared() and then calls commit(), which saves and emits changed so the owner can
 * reload everything.
 */
#include "settings/SettingsBinding.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>

SettingsBinding::SettingsBinding(QObject* parent)
    : QObject(parent)
{
}

void SettingsBinding::bind(QCheckBox* box, bool Settings::*flag)
{
    // The lambda reads through the pointer-to-member, so each reload fetches the current value
    // instead of one captured now.
    show(box, [flag] { return Settings::shared().*flag; });
    connect(box, &QCheckBox::clicked, this, [this, box, flag] {
        // clicked is emitted for user clicks but not for setChecked, so the readers' updates
        // during reload do not write back or commit again.
        Settings::shared().*flag = box->checkState() == Qt::Checked;
        commit();
    });
}

void SettingsBinding::show(QCheckBox* box, std::function<bool()> checked)
{
    m_readers.push_back([box, checked = std::move(checked)] { box->setChecked(checked()); });
}

void SettingsBinding::bindChoice(const QList<QRadioButton*>& radios, std::function<int()> read,
                                 std::function<void(int)> write, std::function<void()> stored)
{
    // The clamp keeps an out-of-range stored value on a real button: with three radios, a stored 5
    // checks the last one and -1 checks the first.
    m_readers.push_back(
        [radios, read] { radios[std::clamp(read(), 0, static_cast<int>(radios.size()) - 1)]->setChecked(true); });
    for (int index = 0; index < radios.size(); ++index) {
        // index is captured by value, so each button writes its own position.
        connect(radios[index], &QRadioButton::clicked, this, [this, index, write, stored] {
            write(index);
            if (stored)
                stored();
            commit();
        });
    }
}

void SettingsBinding::enableWhen(const QList<QWidget*>& widgets, std::function<bool()> rule)
{
    m_rules.push_back([widgets, rule = std::move(rule)] {
        const bool on = rule();
        for (QWidget* widget : widgets)
            widget->setEnabled(on);
    });
}

void SettingsBinding::reload()
{
    for (const auto& read : m_readers)
        read();
    // Rules run only after every reader has run.
    for (const auto& rule : m_rules)
        rule();
}

void SettingsBinding::commit()
{
    Settings::shared().save();
    emit changed();
}
