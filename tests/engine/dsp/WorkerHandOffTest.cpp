#include "engine/dsp/WorkerHandOff.h"
#include "tests/engine/dsp/ServedHandOff.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

using dsp::FloatingPointMode;
using dsp::WorkerHandOff;

namespace
{
/** Work handed over many times: each round adds its number to every value, after holding the
    worker for a while (long enough, in some rounds, that the poster stops spinning and sleeps). */
struct Rounds
{
    std::array<long, 64> values{};
    long round = 0;
    std::chrono::microseconds hold{0};
    std::atomic<bool> begun{false};

    static void run (void* context) noexcept
    {
        auto& r = *static_cast<Rounds*> (context);
        r.begun.store (true);
        const auto until = std::chrono::steady_clock::now() + r.hold;
        while (std::chrono::steady_clock::now() < until)
        {
        }
        for (auto& v : r.values)
            v += r.round;
    }
};

/** The poster's own work between post() and wait(): here, until the worker has begun the task
    (or 5 s have passed), so that the task runs on the worker rather than being taken back. */
void untilBegun (const std::atomic<bool>& begun)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (!begun.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}
} // namespace

TEST (WorkerHandOff, EveryTaskRunsOnceAndItsWritesAreSeenAfterTheWait)
{
    // A task the worker has not begun when the poster waits (here: no worker yet) is taken back
    // and run by the poster, and not again by the worker once it starts; then tasks that finish
    // at once (the poster spins) and ones that hold the worker four times the spin (it sleeps).
    Rounds r;
    WorkerHandOff handOff;
    r.round = 1;
    handOff.post (&Rounds::run, &r);
    handOff.wait();
    long sum = 1;
    EXPECT_EQ (r.values.front(), sum);
    EXPECT_EQ (handOff.tasksTakenBack(), 1u);
    std::atomic<bool> ended{false};
    std::thread worker (
        [&]
        {
            handOff.serve();
            ended.store (true);
        });
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (r.values.front(), sum);
    EXPECT_EQ (handOff.tasksRun(), 0u);

    const int rounds = 300;
    for (int round = 2; round <= rounds; ++round)
    {
        r.round = round;
        r.hold =
            std::chrono::microseconds (round % 4 == 0 ? 4 * WorkerHandOff::minimumSpinNanoseconds / 1000 : 0);
        r.begun.store (false);
        handOff.post (&Rounds::run, &r);
        untilBegun (r.begun);
        handOff.wait();
        sum += round;
        for (long v : r.values)
            ASSERT_EQ (v, sum) << "round " << round;
    }
    EXPECT_EQ (handOff.tasksRun(), (std::uint32_t)rounds - 1);
    EXPECT_EQ (handOff.tasksTakenBack(), 1u);
    handOff.stop();
    ServedHandOff::joinOrFail (worker, ended);
}

TEST (WorkerHandOff, TaskRunsInThePostersFloatingPointMode)
{
    // 1e-300 x 1e-10 is a denormal, or 0 where denormal results are flushed: the worker must
    // compute what the poster would, from either mode to the other.
    struct Product
    {
        volatile double a = 1.0e-300, b = 1.0e-10;
        double result = -1.0;
        std::atomic<bool> begun{false};
    } p;
    ServedHandOff served;
    const auto original = FloatingPointMode::current();
    for (bool flush : {true, false, true})
    {
        SCOPED_TRACE (flush ? "flushing denormals" : "keeping denormals");
        (flush ? original.flushingDenormals() : original).apply();
        p.begun.store (false);
        served.handOff.post (
            [] (void* context) noexcept
            {
                auto& q = *static_cast<Product*> (context);
                q.begun.store (true);
                q.result = q.a * q.b;
            },
            &p);
        untilBegun (p.begun);
        served.handOff.wait();
        const double here = p.a * p.b;
        original.apply();
        EXPECT_EQ (here == 0.0, flush);
        EXPECT_EQ (p.result, here);
    }
    EXPECT_EQ (served.handOff.tasksTakenBack(), 0u);
}

TEST (WorkerHandOff, StopEndsAWorkerThatSleepsOrHasNotStarted)
{
    for (bool started : {true, false})
    {
        SCOPED_TRACE (started ? "sleeping" : "not started");
        WorkerHandOff handOff;
        std::atomic<bool> ended{false};
        auto serve = [&]
        {
            handOff.serve();
            ended.store (true);
        };
        std::thread worker;
        if (started)
        {
            worker = std::thread (serve);
            Rounds r;
            handOff.post (&Rounds::run, &r);
            handOff.wait();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        handOff.stop();
        if (!started)
            worker = std::thread (serve);
        ServedHandOff::joinOrFail (worker, ended);
    }
}
