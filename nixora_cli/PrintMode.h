#pragma once

#include <QString>

// nixora-cli -p: prints the metadata tree of one input.
class PrintMode
{
public:
    static void printFile(const QString& path);
};
