#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class AboutViewController;
class AckViewController;
class DragDropView;
class DrapDropViewController;
class QFileDialog;

// The main window: the drop view, owned together with its controller.
// Closing it closes the application when it is the last window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    DragDropView* dragDropView() const { return m_dragDropView; }
    DrapDropViewController* controller() const { return m_controller; }

    // Files named on the command line, relative to the working folder.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments);

public slots:
    // The open-files dialog; a second request brings the open one forward.
    void showOpenFilesDialog();
    void showAbout();
    void showAcknowledgements();

private:
    DragDropView* m_dragDropView;
    DrapDropViewController* m_controller;
    QPointer<QFileDialog> m_openFilesDialog;
    QPointer<AboutViewController> m_about;
    QPointer<AckViewController> m_acknowledgements;
};
