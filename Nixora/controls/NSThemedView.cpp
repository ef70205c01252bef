/*
 * Calls the virtual updateTheme first on the widget's initial Polish event and afterwards on
 * palette, application palette, theme or style changes. Changes that arrive before that first
 * polish are ignored.
 */
#include "controls/NSThemedView.h"

#include "controls/Appearance.h"

#include <QEvent>

NSThemedView::NSThemedView(QWidget* parent)
    : QWidget(parent)
{
}

bool NSThemedView::isDarkMode() const
{
    return Appearance::isDarkMode(this);
}

void NSThemedView::interfaceModeChanged()
{
    updateTheme();
}

void NSThemedView::changeEvent(QEvent* event)
{
    // m_polished gates this, so no theme pass runs before the first Polish.
    if (m_polished
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
            || event->type() == QEvent::ThemeChange || event->type() == QEvent::StyleChange))
        interfaceModeChanged();
    QWidget::changeEvent(event);
}

bool NSThemedView::event(QEvent* event)
{
    // Subclasses finish building their children in their own constructors;
    // the first theme pass waits until then.
    if (event->type() == QEvent::Polish && !m_polished) {
        m_polished = true;
        updateTheme();
    }
    return QWidget::event(event);
}
