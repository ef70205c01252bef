#include "PrintMode.h"

#include "StandardOutput.h"
#include "model/MetaFile.h"
#include "handlers/MetaFileFactory.h"

#include <cstdio>

void PrintMode::printFile(const QString& path)
{
    StandardOutput::line(path + QLatin1Char(':'));
    const auto file = MetaFileFactory::create(path);
    printProperties(file->properties());
}

void PrintMode::printProperties(const MetaPropertyList& properties)
{
    if (properties.empty()) {
        StandardOutput::line(QStringLiteral("No properties."));
    } else if (properties.size() == 1) {
        properties.front()->printTree(0);
    } else {
        for (size_t i = 0; i < properties.size(); ++i) {
            StandardOutput::line(QStringLiteral("Image #%1:").arg(i));
            properties[i]->printTree(0);
        }
    }
    std::fflush(stdout);
}
