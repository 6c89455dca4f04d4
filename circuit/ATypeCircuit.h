#pragma once

#include "circuit/PreampCircuit.h"

/**
    Component-level model of the "A-Type" preamp: an input transformer (ratio 8, saturating), one
    op-amp stage with a 10 kOhm gain potentiometer and a range switch in its feedback, and an
    output transformer (ratio 2) into 600 Ohm. 25 nodes besides ground; the circuit has no supply
    rails and idles at 0 V.

    The lifecycle is PreampCircuit's; setDrive() sets the potentiometer and the range switch.
*/
class ATypeCircuit : public GainLawCircuit<ATypeCircuit>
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

    /** Network gain G(R) = (h/(10000 - R + 1000) + (h - 1)/1000) R + h of the range with base
        gain h at potentiometer position R ohms (0 ... 10000). */
    static double networkGain (double r, double base) noexcept;

    /** Potentiometer position for network gain target on the range with base gain base: the
        bisection of networkGain (R) = target over [0, 10000] ohms, 40 halvings. */
    static double positionForGain (double target, double base) noexcept;

    int gainResistorA = 0; ///< potentiometer half from the op-amp output to the wiper
    int gainResistorB = 0; ///< potentiometer half from the wiper onwards
    int rangeSwitch = 0;   ///< range-switch resistor

private:
    friend class GainLawCircuit<ATypeCircuit>;

    /** Sets the potentiometer halves and the range switch for drive: network gain 2 drive, on the
        high range above highRangeThreshold. */
    void applyDrive (double drive) noexcept;
};
