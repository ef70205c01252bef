#include "handlers/MetaFileOffice.h"

MetaFileOffice::MetaFileOffice(const QString& path)
    : MetaFile(path)
{
}
