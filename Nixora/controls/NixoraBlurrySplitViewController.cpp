/*
 * Keeps the splitter's first pane at most maximumFirstPaneWidth wide by reapplying the cap
 * whenever a child is added or polished.
 */
#include "controls/NixoraBlurrySplitViewController.h"

#include <QChildEvent>

NixoraBlurrySplitViewController::NixoraBlurrySplitViewController(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
}

void NixoraBlurrySplitViewController::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    // The cap is reapplied on each such event because the widget at index 0 can change as panes
    // are added.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (count() > 0)
            widget(0)->setMaximumWidth(maximumFirstPaneWidth);
    }
}
