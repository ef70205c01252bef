#include "handlers/MetaFileImage.h"

MetaFileImage::MetaFileImage(const QString& path)
    : MetaFile(path)
{
}
