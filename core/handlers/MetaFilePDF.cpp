#include "handlers/MetaFilePDF.h"

MetaFilePDF::MetaFilePDF(const QString& path)
    : MetaFile(path)
{
}
