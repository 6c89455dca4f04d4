#pragma once

#include "engine/dsp/WorkerHandOff.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

/** A worker thread that serves a hand-off from construction to destruction, as the processor's
    worker does; the destructor stops it, normally while it sleeps. */
struct ServedHandOff
{
    dsp::WorkerHandOff handOff;
    std::atomic<bool> ended{false};
    std::thread worker{[this]
                       {
                           handOff.serve();
                           ended.store (true);
                       }};

    ~ServedHandOff()
    {
        handOff.stop();
        joinOrFail (worker, ended);
    }

    /** Joins a thread that sets `ended` when it returns. A thread still running 10 s after its
        stop is a failure: the program exits with status 1 rather than hang in the join. */
    static void joinOrFail (std::thread& thread, const std::atomic<bool>& ended)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (!ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (!ended.load())
        {
            std::fprintf (stderr, "the worker did not end after stop()\n");
            std::_Exit (1);
        }
        thread.join();
    }
};
