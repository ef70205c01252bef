#include "CommandLineTool.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    // A reader that goes away (nixora-cli ... | head) must not kill a run
    // halfway through replacing a file; output just stops arriving.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    return CommandLineTool::run(QCoreApplication::arguments().mid(1));
}
