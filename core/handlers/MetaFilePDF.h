#pragma once

#include "model/MetaFile.h"

class MetaFilePDF : public MetaFile
{
public:
    explicit MetaFilePDF(const QString& path);
};
