#include "InputAccess.h"

#include "platform/AnchoredFile.h"

std::optional<QString> InputAccess::problem(const QString& path)
{
    // Opened the way the cleaning opens it: without blocking, so that a FIFO
    // or a device is refused at once.
    QString problem;
    if (!AnchoredFile::open(path, &problem))
        return problem;
    return std::nullopt;
}
