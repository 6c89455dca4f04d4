#pragma once

// Counts the heap allocations of the calling thread, or of every thread. Linking
// AllocationCounter.cpp replaces the global allocation functions (every operator new and delete)
// of the whole test program, so each program that counts gets its own executable.

namespace testsupport
{

/** Starts counting the allocations of the calling thread from zero. */
void startCountingAllocations() noexcept;

/** Stops counting and returns the allocations of the calling thread since the start. */
long stopCountingAllocations() noexcept;

/** Runs fn and returns how many allocations the calling thread made during it. */
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    startCountingAllocations();
    fn();
    return stopCountingAllocations();
}

/** Starts counting the allocations of every thread of the program from zero. */
void startCountingEveryThread() noexcept;

/** Stops counting and returns the allocations of every thread since the start. */
long stopCountingEveryThread() noexcept;

/** Runs fn and returns how many allocations every thread of the program made during it: the
    calling thread and any thread it hands work to. */
template <typename Fn>
long allocationsOfEveryThreadDuring (Fn&& fn)
{
    startCountingEveryThread();
    fn();
    return stopCountingEveryThread();
}

} // namespace testsupport
