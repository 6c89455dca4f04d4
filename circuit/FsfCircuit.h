#pragma once

#include "circuit/CircuitSolver.h"

#include <array>

/**
    Component-level model of the "FSF" preamp: a balanced input transformer (ratio 5, saturating),
    a six-tap input attenuator switched onto the first op-amp stage, whose feedback ladder has seven
    switched taps, a second op-amp stage driving a complementary transistor output (models F1 and
    F2) biased by two diodes, and an output transformer with two secondaries: ratio 1 into the
    balanced 600 Ohm output and ratio 0.5 fed back into the second stage. 49 nodes besides ground,
    supplies +15 V and -15 V.

    The gain is a twelve-position switch (thirteen switch resistors) with a fine trim at the input.
    calibratePositions() measures the gain of every position on one circuit; its twin takes the
    results with copyCalibration().

    Lifecycle: build(), prepare() and calibratePositions() (or copyCalibration()) off the audio
    thread; then, on the audio thread, restoreDc() at the circuit rate, setDrive() when the drive
    moves and processSample() once per circuit sample. restart() recovers from a non-finite output.
*/
class FsfCircuit
{
public:
    /** Largest drive the gain control realises; more gain is applied at the input. */
    static constexpr double maxDrive = 75.0;
    /** Input level factor set whenever the circuit stage restarts the circuit. */
    static constexpr double stageInScale = 0.8;
    /** Conductance of a closed and of an open switch in siemens. */
    static constexpr double closedSwitch = 1000.0;
    static constexpr double openSwitch = 1e-9;

    /** Discards any previous netlist and builds this circuit into a fresh solver (every switch
        open). */
    void build();

    /** Finds the operating point at 96000 Hz; false when none was found. Allocates. */
    bool prepare();

    /** Measures the gain of positions 1 to 12 into calGainDb, each with a balanced 1 kHz tone
        of 0.15 s whose amplitude falls 6 dB per position from 1 mV, sets outScale so that
        position 6 has unity gain, and leaves the circuit restarted at position 6. Needs a
        successful prepare(). */
    void calibratePositions();

    /** Takes calGainDb, outScale and inScale from a calibrated twin and sets position 6,
        without measuring. */
    void copyCalibration (const FsfCircuit& calibrated);

    /** Writes the thirteen switch conductances of position p (1 ... 12). */
    void setPosition (int p) noexcept;

    /** True when switch s (0 ... 12) is closed at position p (1 ... 12). */
    static bool switchClosed (int s, int p) noexcept;

    /** Restarts at circuitRate from the operating point with the stage's input scale and the
        present position. */
    void restoreDc (double circuitRate) noexcept;

    /** Chooses the position nearest to drive (1 ... maxDrive) in calibrated gain, keeping the
        present one within 0.5 dB of hysteresis, and sets trim to the residual difference. */
    void setDrive (double drive) noexcept;

    /** Feeds one input sample (the signal times any input gain beyond maxDrive) as a balanced
        pair scaled by trim, steps the solver and returns the output times outScale / inScale,
        which may be non-finite. */
    double processSample (double input) noexcept;

    /** The halves of processSample(): the input voltages of one sample, and after the step the
        scaled output. */
    void writeInput (double input) noexcept;
    double scaledOutput() const noexcept { return output() * outScale / inScale; }

    /** Restarts from the operating point at the present rate with fresh histories and sets the
        present position again. */
    void restart() noexcept;

    /** Balanced output voltage v(outP) - v(outN). */
    double output() const noexcept { return solver.nodeValue (outP) - solver.nodeValue (outN); }

    std::array<double, 12> calGainDb{}; ///< measured gain in dB of positions 1 to 12
    double outScale = 1.0;
    double inScale = 1.0;
    CircuitSolver solver;
    int inP = 0, inN = 0;           ///< fixed nodes of the balanced input
    int outP = 0, outN = 0;         ///< nodes of the balanced output
    std::array<int, 13> switches{}; ///< switch resistors: six attenuator taps, seven ladder taps
    int position = 6;               ///< switch position, 1 to 12
    double trim = 1.0;              ///< fine gain applied to the input
};
