#pragma once

#include <QSplitter>

// A side-by-side split for windows with a sidebar: no pane can be collapsed,
// and the first pane is at most 400 px wide.
class NixoraBlurrySplitViewController : public QSplitter
{
    Q_OBJECT

public:
    static constexpr int maximumFirstPaneWidth = 400;

    explicit NixoraBlurrySplitViewController(QWidget* parent = nullptr);

protected:
    void childEvent(QChildEvent* event) override;
};
