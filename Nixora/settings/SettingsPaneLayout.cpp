/*
 * Static helpers that give the settings panes one look. Each helper creates its Qt object with the
 * given parent, so Qt owns and deletes it.
 */
#include "settings/SettingsPaneLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVBoxLayout* SettingsPaneLayout::column(QWidget* pane)
{
    auto* layout = new QVBoxLayout(pane);
    // 20 px at the sides, 16 at the top and bottom, and 12 between groups.
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    return layout;
}

QGroupBox* SettingsPaneLayout::group(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    QFont bold = box->font();
    bold.setBold(true);
    // Children inherit the group box's font, which is why normalContents resets it afterwards.
    box->setFont(bold);
    return box;
}

QLabel* SettingsPaneLayout::caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setContentsMargins(24, 0, 0, 4);
    QFont small = label->font();
    // 90% of the inherited size, so 13 pt becomes 11.7 pt.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    return label;
}

QPushButton* SettingsPaneLayout::button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Keeps the button from becoming the default button when it takes focus.
    button->setAutoDefault(false);
    return button;
}

void SettingsPaneLayout::normalContents(QGroupBox* box)
{
    // findChildren searches recursively, so nested widgets are reset too.
    for (auto* child : box->findChildren<QWidget*>()) {
        QFont f = child->font();
        f.setBold(false);
        child->setFont(f);
    }
}
