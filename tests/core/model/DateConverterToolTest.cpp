/*
 * Checks the process-wide DateConverterTool. It reads text of the dashed form "2024-05-01
 * 10-11-12" as a local time, and any other text yields a fixed reference instant. It writes dates
 * through three formatters, inserts a compact date stamp into file names, and hands every thread
 * the same instance. All tests go through shared(), so each expectation describes the one object
 * the whole process uses.
 */
#include "model/DateConverterTool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QDateTime localTime(int y, int mo, int d, int h, int mi, int s)
{
    // Every expectation here is built as a local time, because date() gives parsed text as a local
    // time.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

TEST(DateConverterToolTest, DateFromTextFallsBackToReferenceDate)
{
    const DateConverterTool& tool = DateConverterTool::shared();
    // This instant, 2001-01-01 00:00 UTC, is what date() answers for any text it cannot read.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case
    {
        const char* text;
        QDateTime expected;
    };
    // Only the dash-separated time parses. Colons in the time, the compact file-name form, empty
    // text and month 13 all fall back to the reference.
    const Case cases[] = {
        {"2024-05-01 10-11-12", localTime(2024, 5, 1, 10, 11, 12)},
        {"2024-05-01 10:11:12", reference},
        {"20240501101112", reference},
        {"", reference},
        {"2024-13-01 10-11-12", reference},
        {"garbage", reference},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool.date(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(DateConverterToolTest, FormattersWriteTheirPatterns)
{
    const DateConverterTool& tool = DateConverterTool::shared();
    const QDateTime date = localTime(2024, 5, 1, 9, 8, 7);
    EXPECT_EQ(tool.dateFmt().string(date), QStringLiteral("2024-05-01 09-08-07"));
    EXPECT_EQ(tool.dateFmtForFileName().string(date), QStringLiteral("2024-05-01 09-08-07"));
    // The second file-name form drops every separator: 2024-05-01 09:08:07 becomes 20240501090807.
    EXPECT_EQ(tool.dateFmtForFileName2().string(date), QStringLiteral("20240501090807"));
    // A written date reads back to itself.
    EXPECT_EQ(tool.date(tool.dateFmt().string(date)), date);
}

TEST(DateConverterToolTest, DatedFileNameKeepsTheLastExtension)
{
    const QDateTime date = localTime(2024, 5, 1, 10, 11, 12);
    // The stamp goes before the last dot only, so "archive.tar.gz" keeps ".tar" in its stem. A
    // name with no dot still ends in a dot after the stamp.
    const std::pair<const char*, const char*> cases[] = {
        {"photo.jpg", "photo-20240501101112.jpg"},           {"Makefile", "Makefile-20240501101112."},
        {"archive.tar.gz", "archive.tar-20240501101112.gz"}, {"trailing.", "trailing-20240501101112."},
        {"Straße.JPG", "Straße-20240501101112.JPG"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(DateConverterTool::shared().datedFileName(QString::fromUtf8(name), date), QString::fromUtf8(expected))
            << name;
}

TEST(DateConverterToolTest, SharedInstanceServesSeveralThreads)
{
    std::vector<const DateConverterTool*> seen(8);
    std::vector<QString> names(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own slot of seen and names, so the vectors need no lock. The
        // 200 calls per thread keep the instance in use from several threads at once.
        threads.emplace_back([&, i] {
            seen[i] = &DateConverterTool::shared();
            for (int n = 0; n < 200; ++n)
                names[i] = seen[i]->datedFileName(QStringLiteral("a.jpg"), localTime(2024, 5, 1, 10, 11, 12));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], &DateConverterTool::shared());
        EXPECT_EQ(names[i], QStringLiteral("a-20240501101112.jpg"));
    }
}

} // namespace
