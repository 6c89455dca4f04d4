#include "engine/dsp/WorkerHandOff.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace dsp
{
namespace
{
std::int64_t steadyNanoseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/** Tells the processor that this is a spin-wait loop (lets the other hyper-thread run). */
inline void spinPause() noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile ("yield");
#endif
}
} // namespace

void WorkerHandOff::post (Task newTask, void* newContext) noexcept
{
    task = newTask;
    context = newContext;
    mode = FloatingPointMode::current();
    postedAtNs = steadyNanoseconds();
    expected = posted.fetch_add (1, std::memory_order_release) + 1;
    posted.notify_one();
}

void WorkerHandOff::wait() noexcept
{
    if (finished.load (std::memory_order_acquire) == expected)
        return;
    // Not begun: the task is the poster's again.
    auto before = expected - 1;
    if (claimed.compare_exchange_strong (before, expected, std::memory_order_acquire))
    {
        task (context);
        ++takenBack;
        return;
    }

    // The clock is read every 64 pauses: a pause takes 10 to 150 cycles, depending on the processor.
    const std::int64_t now = steadyNanoseconds();
    const std::int64_t spinEnd = now + std::max (minimumSpinNanoseconds, (now - postedAtNs) / spinShare);
    for (int spins = 1;; ++spins)
    {
        spinPause();
        if (finished.load (std::memory_order_acquire) == expected)
            return;
        if (spins % 64 == 0 && steadyNanoseconds() >= spinEnd)
            break;
    }

    for (auto seen = finished.load (std::memory_order_acquire); seen != expected;
         seen = finished.load (std::memory_order_acquire))
        finished.wait (seen, std::memory_order_acquire);
}

void WorkerHandOff::serve() noexcept
{
    auto done = finished.load (std::memory_order_relaxed);
    for (;;)
    {
        const auto now = posted.load (std::memory_order_acquire);
        if (now == done)
        {
            posted.wait (now, std::memory_order_acquire);
            continue;
        }
        if (stopping.load (std::memory_order_acquire))
            return;
        done = now;
        // Begun here unless the poster took it back: then it waits for no one.
        auto before = now - 1;
        if (!claimed.compare_exchange_strong (before, now, std::memory_order_acquire))
            continue;

        mode.apply();
        task (context);
        workerRuns.fetch_add (1, std::memory_order_relaxed);
        finished.store (now, std::memory_order_release);
        finished.notify_one();
    }
}

void WorkerHandOff::stop() noexcept
{
    stopping.store (true, std::memory_order_release);
    // A move of `posted` wakes the worker; it finds `stopping` set and returns.
    posted.fetch_add (1, std::memory_order_release);
    posted.notify_all();
}
} // namespace dsp
