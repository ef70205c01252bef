#pragma once

#include "model/MetaFile.h"

class MetaFileImage : public MetaFile
{
public:
    explicit MetaFileImage(const QString& path);
};
