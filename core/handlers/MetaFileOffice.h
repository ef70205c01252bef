#pragma once

#include "model/MetaFile.h"

class MetaFileOffice : public MetaFile
{
public:
    explicit MetaFileOffice(const QString& path);
};
