#pragma once

#include "circuit/CircuitCommon.h"
#include "circuit/CircuitSolver.h"

#include <cmath>

/**
    What the four preamp circuits share: one solver, the output and input level factors, the
    preparation at preampCircuitRate, the calibration call, the restarts and the per-sample
    step. Circuit (the class deriving from this one) supplies:

    - build(): the netlist, into a fresh solver;
    - calibrate(): the gain measurement that sets outScale (and whatever else it sets);
    - writeInput (input): the input voltages of one sample, before the step;
    - output(): the output voltage, after the step;
    - stageInScale: the input level factor that restoreDc() sets;
    - optionally restoreControls(): what a restart must write again (the gain elements), and
      calibrateFrom (twin): a twin's calibration without measuring (by default calibrate()).

    Lifecycle: build(), prepare() with the generated code (prepareWithKernels) and calibrate()
    (or calibrateFrom() of a calibrated twin) off the audio thread; then, on the audio thread, restoreDc() at
   the circuit rate, setDrive() when the drive moves and processSample() once per circuit sample. restart()
   recovers from a non-finite output.
*/
template <typename Circuit>
class PreampCircuit
{
public:
    /** Finds the operating point at preampCircuitRate; false when none was found (the circuit
        must then not be used). The solver runs its interpreted code until it is given the code
        generated for it (prepareWithKernels, in the library of the generated code). Allocates. */
    bool prepare() { return solver.prepare (preampCircuitRate); }

    /** Calibrates this circuit as the right twin of the calibrated left one. By default it
        measures its own gain with calibrate(). */
    void calibrateFrom (const Circuit& /*calibratedTwin*/) { self().calibrate(); }

    /** Restarts at circuitRate from the operating point with the stage's input scale; then the
        circuit's controls are restored. Audio thread; allocates nothing. */
    void restoreDc (double circuitRate) noexcept
    {
        solver.restoreDc (circuitRate);
        inScale = Circuit::stageInScale;
        self().restoreControls();
    }

    /** Restarts from the operating point at the present rate with fresh histories; then the
        circuit's controls are restored. */
    void restart() noexcept
    {
        solver.restartFromOperatingPoint();
        self().restoreControls();
    }

    /** Feeds one input sample (the signal times any input gain beyond maxDrive), steps the solver
        and returns the output times outScale / inScale, which may be non-finite. */
    double processSample (double input) noexcept
    {
        self().writeInput (input);
        solver.step();
        return scaledOutput();
    }

    /** The output of the last step times outScale / inScale: the second half of processSample(). */
    double scaledOutput() const noexcept { return self().output() * outScale / inScale; }

    double outScale = 1.0; ///< output level factor
    double inScale = 1.0;  ///< input level factor
    CircuitSolver solver;

protected:
    /** Nothing to write again after a restart. */
    void restoreControls() noexcept {}

private:
    Circuit& self() noexcept { return static_cast<Circuit&> (*this); }
    const Circuit& self() const noexcept { return static_cast<const Circuit&> (*this); }
};

/**
    A preamp circuit with a balanced input on the fixed nodes inP, inN and a balanced output
    v(outP) - v(outN).
*/
template <typename Circuit>
class BalancedCircuit : public PreampCircuit<Circuit>
{
public:
    /** Writes +v on inP and -v on inN with v = input x 0.5 x inScale. */
    void writeInput (double input) noexcept { writeBalanced (input * 0.5 * this->inScale); }

    /** Balanced output voltage v(outP) - v(outN). */
    double output() const noexcept { return this->solver.nodeValue (outP) - this->solver.nodeValue (outN); }

    int inP = 0, inN = 0;   ///< fixed nodes of the balanced input
    int outP = 0, outN = 0; ///< nodes of the balanced output

protected:
    /** Sets inP to +v and inN to -v volts. */
    void writeBalanced (double v) noexcept
    {
        this->solver.setInputVoltage (inP, v);
        this->solver.setInputVoltage (inN, -v);
    }

    /** Peak of the balanced output for a 1 kHz tone of amplitude volts per leg over seconds. */
    double measureTone (double seconds, double amplitude)
    {
        return measureBalancedTonePeak (this->solver, seconds, inP, inN, outP, outN, amplitude);
    }
};

/**
    A balanced circuit whose gain elements follow a continuous gain law of the drive
    (Circuit::applyDrive) and remember the drive they were set for in lastDrive.
*/
template <typename Circuit>
class GainLawCircuit : public BalancedCircuit<Circuit>
{
public:
    /** Sets the gain elements for drive (1 ... maxDrive); does nothing when the drive moved by
        no more than 1e-4 relative since the last setting. */
    void setDrive (double drive) noexcept
    {
        if (std::abs (drive - lastDrive) <= 1e-4 * lastDrive)
            return;

        lastDrive = drive;
        static_cast<Circuit&> (*this).applyDrive (drive);
    }

    /** Sets the gain elements for drive 1, measures the gain with a 1 mV (balanced, 0.5 mV per
        leg), 1 kHz tone for 0.25 s and sets outScale so that drive 1 has unity gain; restarts
        from the operating point afterwards, and the next setDrive() sets the gain elements
        again. Needs a successful prepare(). */
    void calibrate()
    {
        this->outScale = 1.0;
        this->inScale = 1.0;
        lastDrive = 0.0;
        setDrive (1.0);

        const double peak = this->measureTone (0.25, 0.0005);

        this->outScale = 0.001 / peak;
        lastDrive = 0.0;
    }

    double lastDrive = 0.0; ///< drive the gain elements were last set for

protected:
    friend class PreampCircuit<Circuit>;

    /** After a restart the next setDrive() rewrites the gain elements. */
    void restoreControls() noexcept { lastDrive = 0.0; }
};

/**
    processSample() of a left and a right twin, with the same results, counters and state as
    calling it on each; their solvers step as a pair (CircuitSolver::stepPair). Audio thread;
    allocates nothing.
*/
template <typename Circuit>
void processSamplePair (Circuit& left, Circuit& right, double inLeft, double inRight, double& outLeft,
                        double& outRight) noexcept
{
    left.writeInput (inLeft);
    right.writeInput (inRight);
    CircuitSolver::stepPair (left.solver, right.solver);
    outLeft = left.scaledOutput();
    outRight = right.scaledOutput();
}
