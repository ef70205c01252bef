#include "PrintMode.h"

#include "model/MetaFile.h"

#include <cstdio>

void PrintMode::printFile(const QString& path)
{
    const QByteArray line = (path + QStringLiteral(":\n")).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    // The handlers log through the console handler, which writes to stdout
    // too: keep our lines in order with theirs.
    std::fflush(stdout);
    const auto file = MetaFile::create(path);
    printProperties(file->properties());
}

void PrintMode::printProperties(const MetaPropertyList& properties)
{
    if (properties.empty()) {
        std::fputs("No properties.\n", stdout);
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
