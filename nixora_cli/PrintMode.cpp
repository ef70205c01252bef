#include "PrintMode.h"

#include "StandardOutput.h"
#include "diagnostics/ControlCharacters.h"
#include "engine/InputAccess.h"
#include "handlers/MetaFileFactory.h"
#include "handlers/MetaFilePDF.h"
#include "model/MetaFile.h"

#include <cstdio>

bool PrintMode::printFile(const QString& path)
{
    StandardOutput::line(ControlCharacters::escaped(path) + QLatin1Char(':'));
    const std::optional<QString> problem = InputAccess::problem(path);
    const auto file = MetaFileFactory::create(path);
    printProperties(file->properties());
    if (problem) {
        StandardOutput::error(ControlCharacters::escaped(path) + QStringLiteral(": cannot read the file: ") + *problem);
        return false;
    }
    if (file->type() == MetaFileType::Image && !file->valid()) {
        StandardOutput::error(ControlCharacters::escaped(path) + QStringLiteral(": not a readable image"));
        return false;
    }
    if (const auto* pdf = dynamic_cast<const MetaFilePDF*>(file.get()); pdf && pdf->loadProblem()) {
        StandardOutput::error(ControlCharacters::escaped(path) + QStringLiteral(": ") + *pdf->loadProblem());
        return false;
    }
    return true;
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
