#pragma once

#include <QWidget>

// A widget that follows the switch between light and dark appearance:
// updateTheme() runs once the widget is polished and again whenever its
// palette or the desktop's colour scheme changes.
class NSThemedView : public QWidget
{
    Q_OBJECT

public:
    explicit NSThemedView(QWidget* parent = nullptr);

    bool isDarkMode() const;

public slots:
    void interfaceModeChanged();

protected:
    virtual void updateTheme() { }
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_polished = false;
};
