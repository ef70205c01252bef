#pragma once

#include <QList>
#include <QUrl>

// What the drop view asks of the main window's controller, which alone sets
// the texts that follow a hand-over. Main thread only.
class DragDropViewDelegate
{
public:
    virtual ~DragDropViewDelegate() = default;

    // Takes accepted files; answers how many files are now pending.
    virtual int performDragOpertaionForFiles(const QList<QUrl>& files, bool autoStartWiping) = 0;
    // After a rejected drop: answers the files still pending (a run keeps its
    // list), or 0 after clearing the list.
    virtual int resetPendingFiles() = 0;
    // After a rejected hand-over that left nothing pending: `unsupported` are
    // the dropped files found but not taken (none for files from outside,
    // which the controller reports itself).
    virtual void showRejectedFiles(const QList<QUrl>& unsupported) = 0;
    // Opens the activity-log window.
    virtual void showActivityLog() = 0;
};
