#pragma once

#include "model/MetaFile.h"

#include <QString>

#include <memory>

// Makes the loaded file object of the handler a file's name picks.
class MetaFileFactory
{
public:
    static std::unique_ptr<MetaFile> create(const QString& path);
};
