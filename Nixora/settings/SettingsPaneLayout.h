#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The look the settings panes share: margins, bold group titles over
// normal-weight contents, small captions and buttons.
class SettingsPaneLayout
{
public:
    // The pane's column of groups.
    static QVBoxLayout* column(QWidget* pane);
    static QGroupBox* group(const QString& title, QWidget* parent);
    static QLabel* caption(const QString& text, QWidget* parent);
    static QPushButton* button(const QString& text, QWidget* parent);
    // Group boxes make their title bold; their content keeps the normal font.
    static void normalContents(QGroupBox* box);
};
