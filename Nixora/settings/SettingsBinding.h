#pragma once

#include "engine/Settings.h"

#include <QList>
#include <QObject>

#include <functional>
#include <vector>

class QCheckBox;
class QRadioButton;
class QWidget;

// Ties the controls of the settings window to Settings::shared(): reload()
// shows every bound value and applies the enable rules; a click on a bound
// control stores its value and commits. Every write ends in commit(), which
// saves and asks the window to reload, so there is no Apply button.
class SettingsBinding : public QObject
{
    Q_OBJECT

public:
    explicit SettingsBinding(QObject* parent = nullptr);

    // A checkbox that shows and sets a flag.
    void bind(QCheckBox* box, bool Settings::*flag);
    // A checkbox whose state is derived; its clicks are handled elsewhere.
    void show(QCheckBox* box, std::function<bool()> checked);
    // Radio buttons for the values 0, 1, 2… of an option, in that order;
    // `stored` runs after a new value is set, before the save.
    template <typename Option>
    void bind(const QList<QRadioButton*>& radios, Option Settings::*option, std::function<void()> stored = {})
    {
        bindChoice(
            radios, [option] { return static_cast<int>(Settings::shared().*option); },
            [option](int index) { Settings::shared().*option = static_cast<Option>(index); }, std::move(stored));
    }
    // Enables `widgets` exactly when `rule` holds; rules apply in the order given.
    void enableWhen(const QList<QWidget*>& widgets, std::function<bool()> rule);

    void reload();
    // Saves the settings and asks for a reload (changed()).
    void commit();

signals:
    void changed();

private:
    void bindChoice(const QList<QRadioButton*>& radios, std::function<int()> read, std::function<void(int)> write,
                    std::function<void()> stored);

    std::vector<std::function<void()>> m_readers;
    std::vector<std::function<void()>> m_rules;
};
