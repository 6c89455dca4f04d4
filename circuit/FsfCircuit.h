#pragma once

#include "circuit/PreampCircuit.h"

#include <array>

/**
    Component-level model of the "FSF" preamp: a balanced input transformer (ratio 5, saturating),
    a six-tap input attenuator switched onto the first op-amp stage, whose feedback ladder has seven
    switched taps, a second op-amp stage driving a complementary transistor output (models F1 and
    F2) biased by two diodes, and an output transformer with two secondaries: ratio 1 into the
    balanced 600 Ohm output and ratio 0.5 fed back into the second stage. 49 nodes besides ground,
    supplies +15 V and -15 V.

    The gain is a twelve-position switch (thirteen switch resistors) with a fine trim at the input.
    calibrate() measures the gain of every position on one circuit; its twin takes the results
    with calibrateFrom(). The lifecycle is PreampCircuit's.
*/
class FsfCircuit : public BalancedCircuit<FsfCircuit>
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

    /** Measures the gain of positions 1 to 12 into calGainDb, each with a balanced 1 kHz tone
        of 0.15 s whose amplitude falls 6 dB per position from 1 mV, sets outScale so that
        position 6 has unity gain, and leaves the circuit restarted at position 6. Needs a
        successful prepare(). */
    void calibrate();

    /** Takes calGainDb, outScale and inScale from the calibrated twin and sets position 6,
        without measuring. */
    void calibrateFrom (const FsfCircuit& calibratedTwin);

    /** Writes the thirteen switch conductances of position p (1 ... 12). */
    void setPosition (int p) noexcept;

    /** True when switch s (0 ... 12) is closed at position p (1 ... 12). */
    static bool switchClosed (int s, int p) noexcept;

    /** Chooses the position nearest to drive (1 ... maxDrive) in calibrated gain, keeping the
        present one within 0.5 dB of hysteresis, and sets trim to the residual difference. */
    void setDrive (double drive) noexcept;

    /** Writes the balanced input pair +v, -v with v = input x 0.5 x trim x inScale. */
    void writeInput (double input) noexcept { writeBalanced (input * 0.5 * trim * inScale); }

    std::array<double, 12> calGainDb{}; ///< measured gain in dB of positions 1 to 12
    std::array<int, 13> switches{};     ///< switch resistors: six attenuator taps, seven ladder taps
    int position = 6;                   ///< switch position, 1 to 12
    double trim = 1.0;                  ///< fine gain applied to the input

private:
    friend class PreampCircuit<FsfCircuit>;

    /** After a restart the present position's switch conductances are written again. */
    void restoreControls() noexcept { setPosition (position); }
};
