#include "CommandLineTool.h"

#include "CleanMode.h"
#include "CommandLineOptions.h"
#include "DiagnosticEchoHandler.h"
#include "InputNormaliser.h"
#include "PrintMode.h"
#include "StandardOutput.h"
#include "diagnostics/ControlCharacters.h"
#include "engine/Settings.h"
#include "platform/VersionInfo.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>

const QStringList& CommandLineTool::usageLines()
{
    static const QStringList lines = {
        QStringLiteral("Nixora Commandline Tool"),
        QStringLiteral("Syntax: nixora-cli [-options] <input files>"),
        QStringLiteral("Options:"),
        QStringLiteral("\t -b: Create backup file.\n\t\tDefault: off."),
        QStringLiteral("\t -k <keys> : Keys to be cleaned.\n\t\tDefault: all."),
        QStringLiteral("\t           : gps: GPS Info."),
        QStringLiteral("\t           : xmp: XMP Info."),
        QStringLiteral("\t           : example: -k \"pro1, pro2, pro3, ...\""),
        QStringLiteral("\t -p : Print all properties of the input files."),
        QStringLiteral("\t -v : Print version."),
    };
    return lines;
}

int CommandLineTool::run(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        for (const QString& line : usageLines())
            StandardOutput::line(line);
        return 0;
    }

    const CommandLineOptions options = CommandLineOptions::parse(arguments);
    // A mistyped option, or a file name taken for one, stops the run before
    // any file is touched: guessing would clean the wrong files or the
    // wrong way.
    if (!options.unknownOptions.isEmpty()) {
        for (const QString& option : options.unknownOptions)
            StandardOutput::error(QStringLiteral("Unknown option: ") + ControlCharacters::escaped(option));
        StandardOutput::error(QStringLiteral("Names beginning with \"-\" go after \"--\": nixora-cli -- -photo.jpg"));
        for (const QString& line : usageLines())
            StandardOutput::errorLine(line);
        return usageErrorStatus;
    }
    if (options.helpRequested) {
        for (const QString& line : usageLines())
            StandardOutput::line(line);
        return 0;
    }
    if (options.versionRequested) {
        StandardOutput::line(QStringLiteral("Nixora v")
                             + VersionInfo::shortVersion().value_or(QStringLiteral("Unknown")));
        return 0;
    }

    // Standard output then carries the records alone, each in one write(),
    // so that processes sharing one output file never split each other's lines.
    if (options.json) {
        DiagnosticEchoHandler::setStandardErrorOnly(true);
        std::setvbuf(stdout, nullptr, _IOFBF, jsonBufferSize);
    }

    const QString workingDirectory = QDir::currentPath();
    QStringList inputs;
    for (const QString& input : options.inputs)
        inputs.append(InputNormaliser::normalise(input, workingDirectory));
    const QDateTime runDate = QDateTime::currentDateTime();

    // 1 when any input failed, so that "nixora-cli f && upload f" never
    // uploads a file that was left uncleaned by an error.
    bool allDone = true;
    if (options.print) {
        for (const QString& path : inputs)
            allDone = PrintMode::printFile(path, options.json) && allDone;
        return allDone ? 0 : 1;
    }
    // The stored choices the options do not cover, read once before any file is touched.
    CleaningInfo info = options.cleaningInfo();
    const Settings& settings = Settings::shared();
    info.clearColorProfiles = settings.clearColorProfiles;
    info.temporaryDirectory = settings.temporaryDirectory();
    const CleanMode cleanMode(options.backup, std::move(info), runDate, options.json);
    allDone = cleanMode.cleanFiles(inputs);
    return allDone ? 0 : 1;
}
