#pragma once

#include <QWidget>

class QLabel;
class SvgImageView;

// The About window: icon, name, "v" + version, the build tag and the rights
// notice with the current year. Closes with Escape or its button.
class AboutViewController : public QWidget
{
    Q_OBJECT

public:
    explicit AboutViewController(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* copyrightLabel() const { return m_copyrightLabel; }
    QLabel* releasedDateLabel() const { return m_releasedDateLabel; }

    static QString rightsNotice(int year);

signals:
    void showAcknowledgementsRequested();

public slots:
    void closeWindow();

private:
    QLabel* m_versionLabel;
    QLabel* m_copyrightLabel;
    QLabel* m_releasedDateLabel;
    QLabel* m_appIconImageView;
};
