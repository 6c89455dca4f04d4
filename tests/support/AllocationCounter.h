#pragma once

// Counts the heap allocations of the calling thread. Linking AllocationCounter.cpp replaces the
// global allocation functions (every operator new and delete) of the whole test program, so
// each program that counts gets its own executable.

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

} // namespace testsupport
