/*
 * Shows the bundled acknowledgements HTML in a frameless text browser that fills a resizable
 * window. External links open outside the application, and Escape closes the window.
 */
#include "controls/AckViewController.h"

#include "controls/ArtworkResources.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>

AckViewController::AckViewController(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_textView(new QTextBrowser(this))
{
    // Registers the resources so that ":/mainwindow/Ack.html" resolves.
    ArtworkResources::ensureLoaded();
    setWindowTitle(tr("Acknowledgements"));
    m_textView->setOpenExternalLinks(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setAccessibleName(tr("Acknowledgements"));
    m_textView->document()->setDocumentMargin(18);

    QFile file(QStringLiteral(":/mainwindow/Ack.html"));
    // A missing file leaves the view empty with no message; only a file that exists but fails to
    // open is reported, on standard output.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stdout) << "Got an error " << file.errorString() << Qt::endl;
        } else {
            // The text takes its colours from the palette, so it reads in both appearances.
            m_textView->setHtml(QString::fromUtf8(file.readAll()));
        }
    }

    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    resize(520, 560);
}
