#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace dsp
{
/**
    The calling thread's floating-point control mode: rounding, flush-to-zero and
    denormals-are-zero. On x86 the MXCSR control bits (FTZ 0x8000, DAZ 0x0040), on AArch64 the
    FPCR (FZ bit 24); elsewhere nothing is carried. A thread that computes for another must run in
    that thread's mode, or denormal results differ.
*/
struct FloatingPointMode
{
    std::uint64_t bits = 0;

    /** The calling thread's mode. */
    static FloatingPointMode current() noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        // The low six bits are exception flags, not part of the mode.
        return {(std::uint64_t)(_mm_getcsr() & ~0x3fu)};
#elif defined(__aarch64__)
        std::uint64_t fpcr = 0;
        asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
        return {fpcr};
#else
        return {};
#endif
    }

    /** Puts the calling thread into this mode. */
    void apply() const noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        _mm_setcsr ((unsigned)bits);
#elif defined(__aarch64__)
        asm volatile ("msr fpcr, %0" : : "r"(bits));
#endif
    }

    /** This mode with denormal results and operands flushed to zero. */
    FloatingPointMode flushingDenormals() const noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        return {bits | 0x8040u};
#elif defined(__aarch64__)
        return {bits | (1u << 24)};
#else
        return *this;
#endif
    }
};
} // namespace dsp
