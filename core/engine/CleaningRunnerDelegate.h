#pragma once

#include <functional>

class CleaningRunner;
struct CleaningOutcome;

// What a CleaningRunner tells its caller about each file.
class CleaningRunnerDelegate
{
public:
    virtual ~CleaningRunnerDelegate() = default;

    // On the worker thread that deals with the file, around the runner's
    // work for it (making the file object, the backup, the clean): a caller
    // that wants what that work prints, or adds lines of its own, wraps
    // `work` here. The outcome is complete once `work` has returned.
    virtual void runnerWork(CleaningOutcome& outcome, const std::function<void()>& work)
    {
        static_cast<void>(outcome);
        work();
    }
    // On the thread that called run(), once per file in the order the files
    // were taken, after its work is done; the outcome and its file object are
    // released after the call.
    virtual void runnerDidClean(CleaningRunner& runner, CleaningOutcome& outcome) = 0;
};
