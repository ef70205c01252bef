// Runs one cleaning queue over the files given, as the application would,
// for tests and benchmarks. Uses its own settings domain, so the
// application's settings stay untouched; put XDG_CONFIG_HOME / XDG_DATA_HOME
// elsewhere to keep the activity log and the count of wiped files apart too.
// Usage: nixora_queue_driver [--output folder] [--backup folder] file...
// Prints "cleaned=N unchanged=N total=N ms=N" and the activity log's path.
#include "engine/CleaningQueue.h"
#include "engine/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

class Totals : public CleaningQueueDelegate
{
public:
    int cleaned = 0;
    int unchanged = 0;
    int total = 0;

    void cleaningQueueDidStart(CleaningQueue&) override { }
    void cleaningQueueDidStop(CleaningQueue&, int cleanedCount, int skippedCount, int totalCount, bool) override
    {
        cleaned = cleanedCount;
        unchanged = skippedCount;
        total = totalCount;
    }
    void cleaningQueueWillClean(CleaningQueue&, MetaFile&, int, int) override { }
    void cleaningQueueDidClean(CleaningQueue&, MetaFile&, bool, int, int) override { }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    std::optional<QString> output;
    std::optional<QString> backup;
    while (args.size() >= 2 && args[0].startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--output")) {
            output = value;
        } else if (option == QLatin1String("--backup")) {
            backup = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.toLocal8Bit().constData());
            return 64;
        }
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: nixora_queue_driver [--output folder] [--backup folder] file...\n");
        return 64;
    }

    Settings::setDomain(QStringLiteral("nixora-queue-driver"));
    Settings& settings = Settings::shared();
    if (!settings.setCustomOutputURL(output) || !settings.setBackupURL(backup)) {
        std::fprintf(stderr, "cannot use the output or backup folder\n");
        return 1;
    }
    settings.useCustomOutputURL = output.has_value();

    Totals totals;
    QElapsedTimer timer;
    timer.start();
    auto queue = std::make_shared<CleaningQueue>(&totals);
    queue->append(args);
    queue->start();
    queue->waitUntilFinished();
    const qint64 elapsed = timer.elapsed();

    std::printf("cleaned=%d unchanged=%d total=%d ms=%lld\n", totals.cleaned, totals.unchanged, totals.total,
                static_cast<long long>(elapsed));
    if (const auto folder = settings.activityLogsFolder())
        std::printf("log=%s/%s\n", folder->toLocal8Bit().constData(),
                    queue->logInfo().fileName().toLocal8Bit().constData());
    return 0;
}
