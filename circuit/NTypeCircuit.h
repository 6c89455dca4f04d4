#pragma once

#include "circuit/PreampCircuit.h"

/**
    Component-level model of the "N-Type" preamp: an input transformer (ratio 0.25, saturating
    magnetising inductance), six transistors and an output transformer (ratio 1.7) whose primary
    is clamped by a diode to 59.4 V, loaded by 600 Ohm. 35 nodes besides ground, supply +24 V.

    The lifecycle is PreampCircuit's; setDrive() sets the gain resistor.
*/
class NTypeCircuit : public PreampCircuit<NTypeCircuit>
{
public:
    /** Largest drive the gain control realises; more gain is applied at the input. */
    static constexpr double maxDrive = 20.0;
    /** Input level factor set whenever the circuit stage restarts the circuit. */
    static constexpr double stageInScale = 2.0;

    /** Discards any previous netlist and builds this circuit into a fresh solver. */
    void build();

    /** Measures the gain with a 1 mV, 1 kHz tone for 0.1 s at the reference setting (gain
        resistor 1800 Ohm) and sets outScale so that this setting has unity gain; restarts from
        the operating point afterwards. Needs a successful prepare(). */
    void calibrate();

    /** Sets the gain resistor for drive (1 ... maxDrive). */
    void setDrive (double drive) noexcept;

    /** Writes the input voltage input x inScale. */
    void writeInput (double input) noexcept { solver.setInputVoltage (inputNode, input * inScale); }

    /** Output voltage of the circuit. */
    double output() const noexcept { return solver.nodeValue (outputNode); }

    int inputNode = 0;    ///< fixed node carrying the input voltage
    int outputNode = 0;   ///< node read as output
    int gainResistor = 0; ///< variable resistor of the gain control
};
