#pragma once

#include "circuit/CircuitSolver.h"

/**
    Component-level model of the "Brit" preamp: a balanced transistor pair (model B1) whose
    emitters are joined by one half of the gain control, seven op-amp macros (servo and output
    stages) with the other half of the gain control in the feedback of the third stage, and two
    soft-limited buffers (gains 0.995 and -0.995) that drive the balanced output through 100 uF
    each into 600 Ohm. 52 nodes besides ground, supplies +15 V and -15 V.

    Its operating point is found only by the solver's pseudo-transient search.

    Lifecycle: build(), prepare() and calibrate() off the audio thread; then, on the audio thread,
    restoreDc() at the circuit rate, setDrive() when the drive moves and processSample() once per
    circuit sample. restart() recovers from a non-finite output.
*/
class BritCircuit
{
public:
    /** Largest drive the gain control realises; more gain is applied at the input. */
    static constexpr double maxDrive = 1000.0;
    /** Input level factor set whenever the circuit stage restarts the circuit. */
    static constexpr double stageInScale = 1.7;
    /** Gain of the network at drive 1 (both gain resistors 2200 Ohm). */
    static constexpr double unityNetworkGain = 3.63149203620434;

    /** Discards any previous netlist and builds this circuit into a fresh solver. */
    void build();

    /** Finds the operating point at 96000 Hz; false when none was found. Allocates. */
    bool prepare();

    /** Sets the gain resistors for drive 1, measures the gain with a 1 mV (balanced, 0.5 mV per
        leg), 1 kHz tone for 0.25 s and sets outScale so that drive 1 has unity gain; restarts
        from the operating point afterwards. Needs a successful prepare(). */
    void calibrate();

    /** Restarts at circuitRate from the operating point with the stage's input scale; the next
        setDrive() rewrites the gain resistors. */
    void restoreDc (double circuitRate) noexcept;

    /** Sets both gain resistors for drive (1 ... maxDrive); does nothing when the drive moved by
        no more than 1e-4 relative since the last setting. */
    void setDrive (double drive) noexcept;

    /** Feeds one input sample (the signal times any input gain beyond maxDrive) as a balanced
        pair, steps the solver and returns the output times outScale / inScale, which may be
        non-finite. */
    double processSample (double input) noexcept;

    /** The halves of processSample(): the input voltages of one sample, and after the step the
        scaled output. */
    void writeInput (double input) noexcept;
    double scaledOutput() const noexcept { return output() * outScale / inScale; }

    /** Restarts from the operating point at the present rate with fresh histories. */
    void restart() noexcept;

    /** Balanced output voltage v(outP) - v(outN). */
    double output() const noexcept { return solver.nodeValue (outP) - solver.nodeValue (outN); }

    /** Gain of the network G(R) = (1 + 2000/(R + 27)) (1.02 + 2000/(R + 39)) with both gain
        resistors at R ohms. */
    static double networkGain (double r) noexcept;

    /** Resistance of each gain resistor for drive: the bisection of networkGain (R) =
        3.63149203620434 drive over [0, 2200] ohms, 40 halvings. */
    static double resistanceForDrive (double drive) noexcept;

    double outScale = 1.0;
    double inScale = 1.0;
    CircuitSolver solver;
    int inP = 0, inN = 0;   ///< fixed nodes of the balanced input
    int outP = 0, outN = 0; ///< nodes of the balanced output
    int gainResistorA = 0;  ///< joins the two emitter circuits
    int gainResistorB = 0;  ///< in the feedback of the third op-amp stage
    double lastDrive = 0.0; ///< drive the gain resistors were last set for

private:
    void applyDrive (double drive) noexcept;
};
