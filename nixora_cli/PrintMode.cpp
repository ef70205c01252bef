#include "PrintMode.h"

#include "JsonReport.h"
#include "StandardOutput.h"
#include "diagnostics/ControlCharacters.h"
#include "engine/InputAccess.h"
#include "handlers/MetaFileFactory.h"
#include "handlers/MetaFilePDF.h"
#include "model/MetaFile.h"

#include <cstdio>

bool PrintMode::printFile(const QString& path, bool json)
{
    if (!json)
        StandardOutput::line(ControlCharacters::escaped(path) + QLatin1Char(':'));
    const std::optional<QString> problem = InputAccess::problem(path);
    const auto file = MetaFileFactory::create(path);
    std::optional<QString> reason;
    if (problem) {
        reason = QStringLiteral("cannot read the file: ") + *problem;
    } else if (file->type() == MetaFileType::Image && !file->valid()) {
        reason = QStringLiteral("not a readable image");
    } else if (const auto* pdf = dynamic_cast<const MetaFilePDF*>(file.get()); pdf && pdf->loadProblem()) {
        reason = *pdf->loadProblem();
    }
    if (json)
        JsonReport::write(JsonReport::printing(path, file->properties(), reason));
    else
        printProperties(file->properties());
    if (reason)
        StandardOutput::error(ControlCharacters::escaped(path) + QStringLiteral(": ") + *reason);
    return !reason;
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
