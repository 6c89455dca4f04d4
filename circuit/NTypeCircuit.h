#pragma once

#include "circuit/CircuitSolver.h"

/**
    Component-level model of the "N-Type" preamp: an input transformer (ratio 0.25, saturating
    magnetising inductance), six transistors and an output transformer (ratio 1.7) whose primary
    is clamped by a diode to 59.4 V, loaded by 600 Ohm. 35 nodes besides ground, supply +24 V.

    Lifecycle: build(), prepare() and calibrate() off the audio thread; then, on the audio thread,
    restoreDc() at the circuit rate, setDrive() when the drive moves and processSample() once per
    circuit sample. restart() recovers from a non-finite output.
*/
class NTypeCircuit
{
public:
    /** Largest drive the gain control realises; more gain is applied at the input. */
    static constexpr double maxDrive = 20.0;
    /** Input level factor set whenever the circuit stage restarts the circuit. */
    static constexpr double stageInScale = 2.0;

    /** Discards any previous netlist and builds this circuit into a fresh solver. */
    void build();

    /** Finds the operating point at 96000 Hz; false when none was found (the circuit must then
        not be used). Allocates. */
    bool prepare();

    /** Measures the gain with a 1 mV, 1 kHz tone for 0.1 s at the reference setting (gain
        resistor 1800 Ohm) and sets outScale so that this setting has unity gain; restarts from
        the operating point afterwards. Needs a successful prepare(). */
    void calibrate();

    /** Restarts at circuitRate from the operating point with the stage's input scale. */
    void restoreDc (double circuitRate) noexcept;

    /** Sets the gain resistor for drive (1 ... maxDrive). */
    void setDrive (double drive) noexcept;

    /** Feeds one input sample (the signal times any input gain beyond maxDrive), steps the
        solver and returns the output times outScale / inScale, which may be non-finite. */
    double processSample (double input) noexcept;

    /** The halves of processSample(): the input voltages of one sample, and after the step the
        scaled output. */
    void writeInput (double input) noexcept;
    double scaledOutput() const noexcept { return output() * outScale / inScale; }

    /** Restarts from the operating point at the present rate with fresh histories. */
    void restart() noexcept;

    /** Output voltage of the circuit. */
    double output() const noexcept { return solver.nodeValue (outputNode); }

    double outScale = 1.0; ///< output level factor
    double inScale = 1.0;  ///< input level factor
    CircuitSolver solver;
    int inputNode = 0;    ///< fixed node carrying the input voltage
    int outputNode = 0;   ///< node read as output
    int gainResistor = 0; ///< variable resistor of the gain control
};
