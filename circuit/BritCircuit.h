#pragma once

#include "circuit/PreampCircuit.h"

/**
    Component-level model of the "Brit" preamp: a balanced transistor pair (model B1) whose
    emitters are joined by one half of the gain control, seven op-amp macros (servo and output
    stages) with the other half of the gain control in the feedback of the third stage, and two
    soft-limited buffers (gains 0.995 and -0.995) that drive the balanced output through 100 uF
    each into 600 Ohm. 52 nodes besides ground, supplies +15 V and -15 V.

    Its operating point is found only by the solver's pseudo-transient search. The lifecycle is
    PreampCircuit's; setDrive() sets both gain resistors.
*/
class BritCircuit : public GainLawCircuit<BritCircuit>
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

    /** Gain of the network G(R) = (1 + 2000/(R + 27)) (1.02 + 2000/(R + 39)) with both gain
        resistors at R ohms. */
    static double networkGain (double r) noexcept;

    /** Resistance of each gain resistor for drive: the bisection of networkGain (R) =
        3.63149203620434 drive over [0, 2200] ohms, 40 halvings. */
    static double resistanceForDrive (double drive) noexcept;

    int gainResistorA = 0; ///< joins the two emitter circuits
    int gainResistorB = 0; ///< in the feedback of the third op-amp stage

private:
    friend class GainLawCircuit<BritCircuit>;

    /** Sets both gain resistors to 1 / (resistanceForDrive (drive) + 0.001) S. */
    void applyDrive (double drive) noexcept;
};
