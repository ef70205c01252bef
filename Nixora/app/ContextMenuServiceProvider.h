#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// The file manager's "Clean metadata with Nixora" action: its files go to
// the main window whatever the dock-icon setting says.
class ContextMenuServiceProvider : public QObject
{
    Q_OBJECT

public:
    using Deliver = std::function<void(const QList<QUrl>& files)>;

    explicit ContextMenuServiceProvider(Deliver deliver, QObject* parent = nullptr);

    // Only local file locations are taken; anything else drops the request.
    void clearEXIFForSelectedFilesService(const QList<QUrl>& files);

private:
    Deliver m_deliver;
};
