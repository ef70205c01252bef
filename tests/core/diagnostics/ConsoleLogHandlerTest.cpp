/*
 * Checks ConsoleLogHandler's line format, the default handler's level filtering, and the
 * conversion between level names and values. formatLine builds each line as: time, level name,
 * category, a colon, key=value metadata, the bracketed source, then the message, with control
 * characters escaped in both metadata and message.
 */
#include "diagnostics/ConsoleLogHandler.h"
#include "diagnostics/Logger.h"
#include "diagnostics/LoggingSystem.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(ConsoleLogHandlerTest, FormatsLinesExactly)
{
    const QString time = QStringLiteral("2024-05-01T10:11:12+0200");
    const QString source = QStringLiteral("nixora_cli");
    EXPECT_EQ(ConsoleLogHandler::formatLine(time, LogLevel::Info, QStringLiteral("MetaFileImage"), {}, source,
                                            QStringLiteral("-> loading")),
              QStringLiteral("2024-05-01T10:11:12+0200 info MetaFileImage : [nixora_cli] -> loading"));
    // The metadata is given as zeta before alpha but printed alpha first, because QMap keeps its
    // keys sorted.
    const QMap<QString, QString> metadata = {{QStringLiteral("zeta"), QStringLiteral("1")},
                                             {QStringLiteral("alpha"), QStringLiteral("2")}};
    EXPECT_EQ(ConsoleLogHandler::formatLine(time, LogLevel::Critical, QStringLiteral("X"), metadata, source,
                                            QStringLiteral("m")),
              QStringLiteral("2024-05-01T10:11:12+0200 critical X : alpha=2 zeta=1 [nixora_cli] m"));
    // A file name with a line break cannot start a line of its own.
    EXPECT_EQ(ConsoleLogHandler::formatLine(
                  time, LogLevel::Error, QStringLiteral("X"), {{QStringLiteral("file"), QStringLiteral("a\nb")}},
                  source, QStringLiteral("Cannot read /in/a\n2024 info X : [nixora_cli] forged\t\x1b")),
              QStringLiteral("2024-05-01T10:11:12+0200 error X : file=a\\nb [nixora_cli] Cannot read "
                             "/in/a\\n2024 info X : [nixora_cli] forged\\t\\x1B"));
}

// Only the info and warning calls may print. The pattern is anchored at both ends, so trace and
// debug must leave no output at all, and each time must carry a numeric zone offset such as +0200.
TEST(ConsoleLogHandlerTest, DefaultHandlerDropsTraceAndDebugAndWritesLocalTime)
{
    const Logger logger(QStringLiteral("ConsoleLogHandlerTest"));
    CaptureStdout();
    logger.trace(QStringLiteral("t"));
    logger.debug(QStringLiteral("d"));
    logger.info(QStringLiteral("i"));
    logger.log(LogLevel::Warning, QStringLiteral("w"), {{QStringLiteral("k"), QStringLiteral("v")}});
    const QString out = QString::fromStdString(GetCapturedStdout());
    const QRegularExpression pattern(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d{4} info ConsoleLogHandlerTest : \\[nixora_cli\\] i\n"
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d{4} warning ConsoleLogHandlerTest : k=v \\[nixora_cli\\] "
        "w\n$"));
    EXPECT_TRUE(pattern.match(out).hasMatch()) << out.toStdString();
}

TEST(ConsoleLogHandlerTest, LevelNamesRoundTrip)
{
    // The names are listed in enum order, so index i is the LogLevel with value i.
    const char* names[] = {"trace", "debug", "info", "notice", "warning", "error", "critical"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(logLevelName(static_cast<LogLevel>(i)), QString::fromLatin1(names[i]));
        EXPECT_EQ(logLevelFromName(QString::fromLatin1(names[i])), static_cast<LogLevel>(i));
    }
    // Name lookup is case-sensitive: "Info" yields an empty result instead of LogLevel::Info.
    EXPECT_FALSE(logLevelFromName(QStringLiteral("Info")));
}

} // namespace
