#pragma once

#include <functional>

// Failures on demand at the points where the write path meets the system, so
// that tests can prove a failure there leaves the input whole. Inert unless a
// test in the same process arms it: there is no environment variable, file
// or option that reaches it, so nothing outside a test binary can trigger it.
// Each hook costs one relaxed atomic load when disarmed. Thread-safe.
class FaultInjection
{
public:
    enum class Point
    {
        Read, // reading the input
        Write, // writing the new content
        Fsync, // flushing it to the disk
        Rename, // putting it in place
        Resolve, // between looking a name up and opening what it leads to
        Replace, // between checking that a name still leads to the input and replacing it
        Copy, // copying an original aside as its backup
    };

    // The next calls at `point` fail with `errorNumber` after `skip` calls
    // have passed, `times` calls in all (negative: every call).
    static void arm(Point point, int errorNumber, int skip = 0, int times = -1);
    static void disarm();
    // How often an armed point was reached (failing or not) since arm().
    static int reached();

    // The hook: true (and errno set) when this call must fail.
    static bool fail(Point point);

    // Runs `action` every time `point` is reached, until cleared with an
    // empty one: a test changes the file system at the worst moment.
    static void onReach(Point point, std::function<void()> action);
    // The hook for onReach().
    static void perform(Point point);
};
