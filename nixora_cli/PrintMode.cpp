#include "PrintMode.h"

#include "model/MetaFile.h"

#include <cstdio>

void PrintMode::printFile(const QString& path)
{
    std::printf("%s:\n", path.toUtf8().constData());
    const auto file = MetaFile::create(path);
    const MetaPropertyList& properties = file->properties();
    if (properties.empty()) {
        std::printf("No properties.\n");
    } else if (properties.size() == 1) {
        properties.front()->printTree(0);
    } else {
        for (size_t i = 0; i < properties.size(); ++i) {
            std::printf("Image #%zu:\n", i);
            properties[i]->printTree(0);
        }
    }
    std::fflush(stdout);
}
