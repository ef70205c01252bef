/*
 * Keeps one armed failure and one action in shared state guarded by a mutex, with atomic flags
 * that let the hooks return without locking while nothing is armed. fail counts every visit to the
 * armed point, lets the first skip calls pass and then fails until its quota is spent; perform
 * runs the registered action for its point.
 */
#include "platform/FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> armed{false};
std::mutex mutex;
FaultInjection::Point armedPoint = FaultInjection::Point::Write;
int armedError = 0;
int toSkip = 0;
int toFail = 0;
int reachedCount = 0;
std::atomic<bool> acting{false};
FaultInjection::Point actionPoint = FaultInjection::Point::Resolve;
std::function<void()> action;

} // namespace

void FaultInjection::arm(Point point, int errorNumber, int skip, int times)
{
    std::lock_guard lock(mutex);
    armedPoint = point;
    armedError = errorNumber;
    toSkip = skip;
    toFail = times;
    reachedCount = 0;
    armed.store(true, std::memory_order_relaxed);
}

void FaultInjection::disarm()
{
    std::lock_guard lock(mutex);
    armed.store(false, std::memory_order_relaxed);
}

int FaultInjection::reached()
{
    std::lock_guard lock(mutex);
    return reachedCount;
}

bool FaultInjection::fail(Point point)
{
    if (!armed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard lock(mutex);
    // Checked again under the lock because disarm or a new arm may have run since the unlocked
    // check.
    if (!armed.load(std::memory_order_relaxed) || point != armedPoint)
        return false;
    ++reachedCount;
    // Example: arm(Write, EIO, 1, 2) lets the first Write pass, fails the next two with EIO, then
    // passes again, and reached() counts all of them.
    if (toSkip > 0) {
        --toSkip;
        return false;
    }
    if (toFail == 0)
        return false;
    if (toFail > 0)
        --toFail;
    errno = armedError;
    return true;
}

void FaultInjection::onReach(Point point, std::function<void()> newAction)
{
    std::lock_guard lock(mutex);
    actionPoint = point;
    action = std::move(newAction);
    acting.store(bool(action), std::memory_order_relaxed);
}

void FaultInjection::perform(Point point)
{
    if (!acting.load(std::memory_order_relaxed))
        return;
    std::function<void()> toRun;
    {
        std::lock_guard lock(mutex);
        if (point != actionPoint || !action)
            return;
        toRun = action;
    }
    // Runs outside the lock, so the action may itself arm, disarm or reach hooks without
    // deadlocking on the mutex.
    toRun();
}
