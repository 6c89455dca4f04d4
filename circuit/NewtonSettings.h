#pragma once

/**
    Limits of one damped Newton solve: at most maxIterations iterations; each iteration's update
    is scaled down so that no node voltage moves by more than maxStep volts (dcStepLimit while the
    solver is in dcMode); the solve has converged after an unscaled iteration that moved every node
    voltage by less than tolerance volts and every branch current by less than 0.01 tolerance
    amperes.
*/
struct NewtonSettings
{
    int maxIterations;
    double tolerance;
    double maxStep;
};

namespace newton_settings
{
/** A sample's first attempt. */
inline constexpr NewtonSettings firstAttempt{8, 1e-7, 5.0};
/** Each of the eight stages of source stepping. */
inline constexpr NewtonSettings sourceStage{40, 1e-7, 1.0};
/** A sub-step's plain attempt, then its damped retry. */
inline constexpr NewtonSettings subStep{8, 1e-7, 5.0};
inline constexpr NewtonSettings subStepDamped{40, 1e-7, 1.0};
/** Each stage of conductance stepping towards the operating point. */
inline constexpr NewtonSettings conductanceStage{200, 1e-9, 5.0};
/** Each time step of pseudo-transient continuation, then the polish of its end point. */
inline constexpr NewtonSettings pseudoTransientStep{60, 1e-8, 1.0};
inline constexpr NewtonSettings pseudoTransientPolish{200, 1e-8, 5.0};
/** Largest node step per iteration in dcMode, volts. */
inline constexpr double dcStepLimit = 2.0;
} // namespace newton_settings
