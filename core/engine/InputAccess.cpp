#include "engine/InputAccess.h"

#include "model/MetaFile.h"
#include "platform/AnchoredFile.h"
#include "platform/ResourceLimits.h"

std::optional<QString> InputAccess::problem(const QString& path)
{
    // Opened the way the cleaning opens it: without blocking, so that a FIFO
    // or a device is refused at once, and sized before anything is read.
    AnchoredFile::SizeCheck sizeCheck = nullptr;
    switch (MetaFile::typeForName(path)) {
    case MetaFileType::Image:
        sizeCheck = &ResourceLimits::checkImageFileSize;
        break;
    case MetaFileType::PDF:
        sizeCheck = &ResourceLimits::checkPdfFileSize;
        break;
    default:
        break;
    }
    QString problem;
    if (!AnchoredFile::open(path, &problem, sizeCheck))
        return problem;
    return std::nullopt;
}
