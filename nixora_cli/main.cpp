#include "CommandLineTool.h"
#include "DiagnosticEchoHandler.h"
#include "diagnostics/LoggingSystem.h"
#include "platform/Hasher.h"

#include <QCoreApplication>

#include <csignal>
#include <malloc.h>

int main(int argc, char** argv)
{
    // A reader that goes away (nixora-cli ... | head) must not kill a run
    // halfway through replacing a file; output just stops arriving.
    std::signal(SIGPIPE, SIG_IGN);
    // Every file needs buffers of its own size again and again; handing them
    // back to the system each time costs more in page faults than the work.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    // Digests still stream, but a photo takes a few reads instead of one per 4 KiB.
    Hasher::setChunkSize(256 * 1024);
    // A write past a file-size limit then fails with an error, like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    LoggingSystem::bootstrap([](const QString&) { return std::make_unique<DiagnosticEchoHandler>(); });
    QCoreApplication app(argc, argv);
    return CommandLineTool::run(QCoreApplication::arguments().mid(1));
}
