#pragma once

/**
    The junction-leg solve of the static Brit model for 32 lanes (eight stereo frames of a leg
    pair each), in the form the processor runs fastest: four lanes to a register where it has
    AVX2, two otherwise. Every lane performs the operations of shaping::solveLegLanes in the same
    order, so both forms give the same bits.
*/
namespace dsp::shaping
{
inline constexpr int legKernelLanes = 32;

/** shaping::solveLegLanes over 32 lanes with the fastest form the processor runs. */
void solveLegs (const double (&a)[legKernelLanes], const double (&b)[legKernelLanes],
                double (&E)[legKernelLanes]) noexcept;

/** The four-lane form alone; call it only where processorHasAvx2 () holds. */
void solveLegsAvx2 (const double* a, const double* b, double* E) noexcept;
} // namespace dsp::shaping
