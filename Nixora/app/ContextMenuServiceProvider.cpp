/*
 * Takes the file manager's clean-metadata request, logs it, and hands the file URLs to the
 * callback given at construction.
 */
#include "app/ContextMenuServiceProvider.h"

#include "diagnostics/Logger.h"

ContextMenuServiceProvider::ContextMenuServiceProvider(Deliver deliver, QObject* parent)
    : QObject(parent)
    , m_deliver(std::move(deliver))
{
}

void ContextMenuServiceProvider::clearEXIFForSelectedFilesService(const QList<QUrl>& files)
{
    static Logger logger(QStringLiteral("ContextMenuServiceProvider"));
    logger.info(QStringLiteral("-> Perform clear EXIF from context menu."));
    if (files.isEmpty())
        return;
    for (const QUrl& url : files) {
        // A single non-local URL drops the whole request, and none of the files are delivered.
        if (!url.isLocalFile())
            return;
    }
    m_deliver(files);
}
