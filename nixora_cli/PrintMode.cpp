/*
 * Reads one input's metadata, then prints it either as escaped, indented text lines or as one JSON
 * record. Any read problem is reported afterwards on standard error. printFile takes the first
 * reason that applies, in this order: an access problem, an image the handler marks invalid, then
 * a PDF load problem. It prints the handler's properties whether or not a reason was found.
 * printProperties turns each tree into lines and hands them all to StandardOutput in a single
 * call.
 */
#include "PrintMode.h"

#include "JsonReport.h"
#include "StandardOutput.h"
#include "diagnostics/ControlCharacters.h"
#include "engine/InputAccess.h"
#include "handlers/MetaFileFactory.h"
#include "handlers/MetaFilePDF.h"
#include "model/HumanReadableTool.h"
#include "model/MetaFile.h"

bool PrintMode::printFile(const QString& path, bool json)
{
    if (!json)
        StandardOutput::line(ControlCharacters::escaped(path) + QLatin1Char(':'));
    // The file is still opened through the factory when access fails, so the output carries
    // whatever properties the handler reports.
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
    // The result is true only when no reason was set; a printed tree does not count as success on
    // its own.
    return !reason;
}

void PrintMode::printProperties(const MetaPropertyList& properties)
{
    QStringList lines;
    const MetaProperty::Texts texts = HumanReadableTool::shared().texts();
    const auto appendTree = [&lines, &texts](const MetaProperty& property) {
        QStringList tree;
        property.printTree(tree, 0, texts);
        // Names and values come from the file: a PDF Info key "#0A" or a
        // multi-line comment must not break the tree into lines of its own.
        for (const QString& line : tree)
            lines.append(ControlCharacters::escaped(line));
    };
    if (properties.empty()) {
        lines.append(QStringLiteral("No properties."));
    } else if (properties.size() == 1) {
        appendTree(*properties.front());
    } else {
        for (size_t i = 0; i < properties.size(); ++i) {
            // Headers count from zero, so a file with three images gets "Image #0:" through "Image
            // #2:".
            lines.append(QStringLiteral("Image #%1:").arg(i));
            appendTree(*properties[i]);
        }
    }
    // One write for all the trees keeps them together even when other threads print at the same
    // time.
    StandardOutput::lines(lines);
}
