#pragma once

/**
    Limits of one damped Newton solve: at most maxIterations iterations; each iteration's update
    is scaled down so that no node voltage moves by more than maxStep volts (dcStepLimit while the
    solver is in dcMode); the solve has converged after an unscaled iteration that moved every node
    voltage by less than tolerance volts and every branch current by less than 0.01 tolerance
    amperes.

    The per-sample solves (CircuitSolver::step) also limit each junction's voltage between
    iterations as SPICE does (an iteration that limited never counts as converged), halve a step
    that turns back against the previous one, halve a scaled step again while its simplified
    correction does not shrink (up to monotonicityHalvings times), and follow a step below
    chordBelow volts with simplified steps of the present factors while they contract, the first
    of which that meets the same test counting as the converged iteration.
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
inline constexpr NewtonSettings firstAttempt{40, 1e-7, 5.0};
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
/** Halvings of a damped step at most, in the per-sample solves, while its simplified correction
    does not shrink (the natural monotonicity test). */
inline constexpr int monotonicityHalvings = 4;
/** After a per-sample Newton step below chordBelow volts, up to chordSteps simplified steps with
    the present factors, each shrinking to at most a quarter of the one before, take the place of
    new factorisations. */
inline constexpr double chordBelow = 1e-3;
inline constexpr int chordSteps = 3;
/** A prediction that moves some node by this many volts or more gives way to an op-amp model
    step, in the per-sample solves with the op-amp stage solving on. */
inline constexpr double transitionStep = 5.0;
/** An op-amp stage sits at its clamp while its internal node is at least this share of the
    clamp's knee voltage. */
inline constexpr double atClamp = 0.9;
/** Op-amp model steps per sample at most (the start's included), and solves of the model per step
    at most. */
inline constexpr int modelSteps = 3;
inline constexpr int modelSolves = 3;
/** The scalar Newton iteration that settles a clamped op-amp stage's internal node: iterations
    at most, and the step in volts below which it stops. */
inline constexpr int settleIterations = 30;
inline constexpr double settleTolerance = 1e-12;
/** Junction limiting of a falling junction (CircuitSolver::limitJunction), in multiples of vt: it
    applies to a junction above vCrit less conductingBelowCritical that fell by more than
    fallingStep, and evaluates it no lower than fallingFloor under the lower of its previous
    voltage and vCrit. */
inline constexpr double conductingBelowCritical = 6.0;
inline constexpr double fallingStep = 0.5;
inline constexpr double fallingFloor = 2.0;
/** Largest node step per iteration in dcMode, volts. */
inline constexpr double dcStepLimit = 2.0;
} // namespace newton_settings
