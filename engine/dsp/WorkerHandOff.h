#pragma once

#include "engine/dsp/FloatingPointMode.h"

#include <atomic>
#include <cstdint>

namespace dsp
{
/**
    Hands one task at a time from the audio thread to one worker thread and back, without locks
    or allocation: the audio thread posts a task, does its own share of the work, then waits for
    the task to finish. The worker runs serve(), which sleeps until a task is posted, runs it in
    the poster's floating-point mode (rounding, flush-to-zero, denormals-are-zero) and wakes the
    poster. A task the worker has not begun when the poster comes to wait is taken back and run
    by the poster: a worker slow to wake (a busy or descheduled processor) then costs the poster
    the task's time, never more.

    Three counters carry the protocol: `posted` (written by post() and stop()), `claimed` (the
    last task begun, moved by whichever side begins it: the worker in serve() or the poster in
    wait(), by compare-and-swap, so that a task runs exactly once) and `finished` (written by
    the worker). Everything the poster wrote before post() is visible to the task
    (release / acquire on `posted`), and everything the task wrote is visible to the poster when
    wait() returns (release / acquire on `finished`). Sleeping and waking use C++20 atomic wait
    and notify (a futex on Linux), so neither side takes a lock.

    The thread that runs serve() is not made here: the owner starts it (the processor, through
    the framework's thread with real-time options) and ends it with stop().
*/
class WorkerHandOff
{
public:
    /** A task: a function of one context pointer that throws nothing. */
    using Task = void (*) (void* context) noexcept;

    /** How long wait() spins before it sleeps: a quarter of the time from post() to wait() (the
        poster's own share of the work, the best guess of the worker's), and at least about one
        sleep-and-wake round trip of a thread. A worker that finishes within it costs the poster no
        wake-up, whose latency can reach milliseconds on a loaded machine without real-time
        scheduling; one further behind (preempted, or with much more work) lets the poster sleep. */
    static constexpr std::int64_t minimumSpinNanoseconds = 50'000;
    static constexpr int spinShare = 4;

    WorkerHandOff() = default;
    WorkerHandOff (const WorkerHandOff&) = delete;
    WorkerHandOff& operator= (const WorkerHandOff&) = delete;

    /** Audio thread: hands the task to the worker and returns at once. The previous task must
        have been waited for, and stop() must not have been called. */
    void post (Task task, void* context) noexcept;

    /** Audio thread: returns once the posted task has run, its writes visible to the caller.
        Runs the task itself when the worker has not begun it; else spins for a while
        (minimumSpinNanoseconds, spinShare), then sleeps until the worker wakes it: the only place
        where the audio thread waits. */
    void wait() noexcept;

    /** The worker thread's loop: runs each posted task, sleeping in between, until stop();
        then returns. */
    void serve() noexcept;

    /** Makes serve() return, waking the worker if it sleeps. Called by the owner, never while a
        posted task is still to be waited for; the hand-off then takes no more tasks. */
    void stop() noexcept;

    /** Tasks run by the worker so far (read after wait() or after the worker ended). */
    std::uint32_t tasksRun() const noexcept { return workerRuns.load (std::memory_order_acquire); }

    /** Tasks the poster took back and ran itself so far (poster only). */
    std::uint32_t tasksTakenBack() const noexcept { return takenBack; }

private:
    // Written by the poster before `posted` moves; read by the worker after it saw the move.
    Task task = nullptr;
    void* context = nullptr;
    FloatingPointMode mode{};
    std::uint32_t expected = 0;  ///< the value of `finished` that ends the current wait (poster only)
    std::int64_t postedAtNs = 0; ///< steady clock at post() (poster only)
    std::uint32_t takenBack = 0; ///< poster only

    // Apart, so that the poster's spinning on `finished` does not pull the worker's line away.
    alignas (64) std::atomic<std::uint32_t> posted{0};
    alignas (64) std::atomic<std::uint32_t> finished{0};
    std::atomic<std::uint32_t> claimed{0};
    std::atomic<std::uint32_t> workerRuns{0};
    std::atomic<bool> stopping{false};
};
} // namespace dsp
