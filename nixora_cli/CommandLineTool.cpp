#include "CommandLineTool.h"

int CommandLineTool::run(const QStringList&)
{
    return 0;
}
