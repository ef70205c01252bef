/*
 * Picks a handler class from typeForName(path), finishes its construction, and returns it; Office
 * files come back marked invalid whatever that loading found.
 */
#include "handlers/MetaFileFactory.h"

#include "handlers/MetaFileImage.h"
#include "handlers/MetaFileOffice.h"
#include "handlers/MetaFilePDF.h"

std::unique_ptr<MetaFile> MetaFileFactory::create(const QString& path)
{
    std::unique_ptr<MetaFile> file;
    switch (MetaFile::typeForName(path)) {
    case MetaFileType::PDF:
        file = std::make_unique<MetaFilePDF>(path);
        break;
    case MetaFileType::Office:
        file = std::make_unique<MetaFileOffice>(path);
        break;
    case MetaFileType::Image:
        file = std::make_unique<MetaFileImage>(path);
        break;
    }
    // Called after make_unique returns, so virtual calls inside reach the derived handler.
    file->finishConstruction();
    if (file->m_type == MetaFileType::Office)
        file->m_valid = false;
    return file;
}
