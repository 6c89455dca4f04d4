#pragma once

#include "circuit/CircuitSolver.h"

/**
    Component-level model of the "A-Type" preamp: an input transformer (ratio 8, saturating), one
    op-amp stage with a 10 kOhm gain potentiometer and a range switch in its feedback, and an
    output transformer (ratio 2) into 600 Ohm. 25 nodes besides ground; the circuit has no supply
    rails and idles at 0 V.

    Lifecycle: build(), prepare() and calibrate() off the audio thread; then, on the audio thread,
    restoreDc() at the circuit rate, setDrive() when the drive moves and processSample() once per
    circuit sample. restart() recovers from a non-finite output.
*/
class ATypeCircuit
{
public:
    /** Largest drive the gain control realises; more gain is applied at the input. */
    static constexpr double maxDrive = 100.0;
    /** Input level factor set whenever the circuit stage restarts the circuit. */
    static constexpr double stageInScale = 0.6;
    /** Network gains above this use the high range. */
    static constexpr double highRangeThreshold = 31.968;

    /** Discards any previous netlist and builds this circuit into a fresh solver. */
    void build();

    /** Finds the operating point at 96000 Hz; false when none was found. Allocates. */
    bool prepare();

    /** Sets the gain elements for drive 1 (low range, network gain 2), measures the gain with a
        1 mV (balanced, 0.5 mV per leg), 1 kHz tone for 0.25 s and sets outScale so that drive 1
        has unity gain; restarts from the operating point afterwards. Needs a successful
        prepare(). */
    void calibrate();

    /** Restarts at circuitRate from the operating point with the stage's input scale; the next
        setDrive() rewrites the gain elements. */
    void restoreDc (double circuitRate) noexcept;

    /** Sets the potentiometer and the range switch for drive (1 ... maxDrive); does nothing when
        the drive moved by no more than 1e-4 relative since the last setting. */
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

    /** Network gain G(R) = (h/(10000 - R + 1000) + (h - 1)/1000) R + h of the range with base
        gain h at potentiometer position R ohms (0 ... 10000). */
    static double networkGain (double r, double base) noexcept;

    /** Potentiometer position for network gain target on the range with base gain base: the
        bisection of networkGain (R) = target over [0, 10000] ohms, 40 halvings. */
    static double positionForGain (double target, double base) noexcept;

    double outScale = 1.0;
    double inScale = 1.0;
    CircuitSolver solver;
    int inP = 0, inN = 0;   ///< fixed nodes of the balanced input
    int outP = 0, outN = 0; ///< nodes of the balanced output
    int gainResistorA = 0;  ///< potentiometer half from the op-amp output to the wiper
    int gainResistorB = 0;  ///< potentiometer half from the wiper onwards
    int rangeSwitch = 0;    ///< range-switch resistor
    double lastDrive = 0.0; ///< drive the gain elements were last set for

private:
    void applyDrive (double drive) noexcept;
};
