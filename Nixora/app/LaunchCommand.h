#pragma once

#include "app/LaunchRequest.h"

// The commands of `nixora` that run without a window, answer on standard
// output (errors on standard error) and end the program: the version, the
// user install and its removal, and one update of the user install.
class LaunchCommand
{
public:
    // The exit status: 0 when done (or nothing to do), 1 on failure.
    static int run(LaunchRequest::Command command);
};
