#pragma once

#include "circuit/FixedPivotLU.h"
#include "circuit/NewtonSettings.h"
#include "circuit/ResidualKernel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace circuit_detail
{
struct Stamper;
}
struct StampKernel;

/**
    Component-level simulator of one analogue circuit: modified nodal analysis in residual form,
    trapezoidal companion models for the reactive elements, exponential junctions and a damped
    Newton iteration over a sparse system.

    A circuit builds its netlist with the add operations (nodes first, then elements wired by node
    number), calls prepare() once to number the unknowns, find the operating point and fix the
    pivot order, and then calls step() once per sample after setting its input voltages with
    setInputVoltage(). Elements refer to nodes and unknowns by index only, so a solver may be held by
    value, copied and move-assigned.

    The left and right twins of a stereo circuit advance together with stepPair(): the same
    results as step() on each, with the two Newton solves sharing one interleaved elimination.

    Threads: prepare() may allocate and runs off the audio thread. step(), stepPair(), restoreDc()
    and initHistory() run on the audio thread and only use storage reserved by prepare(). One
    thread at a time; no locks.

    Circuits drive it through setInputVoltage(), setConductance() and restartFromOperatingPoint(),
    and read it through nodeValue(), sampleRate() and counters(). The working data is private;
    tests reach it through one friend, CircuitSolverProbe.
*/
class CircuitSolver
{
public:
    /** Resistor from a to b. */
    struct Res
    {
        int a = 0, b = 0;
        double g = 0.0;        ///< conductance 1/R in siemens
        bool variable = false; ///< conductance may be rewritten between samples
        /** A variable resistor rewritten only now and then (a switch): the compact solves take
            its conductance as part of the linear matrix, folded in again whenever it moves. */
        bool switched = false;
    };

    /** Capacitor from a to b with its trapezoidal companion state. */
    struct Cap
    {
        int a = 0, b = 0;
        double c = 0.0;     ///< farads
        double vPrev = 0.0; ///< voltage a-b at the previous sample
        double iPrev = 0.0; ///< companion history current
        double geq = 0.0;   ///< companion conductance 2C/dt
    };

    /** Inductor from a to b, optionally saturating; its current is an unknown. */
    struct Ind
    {
        int a = 0, b = 0;
        double l0 = 0.0;       ///< small-signal inductance in henries
        double lSat = 0.0;     ///< inductance in saturation
        double iSat = 0.0;     ///< saturation current in amperes; 0 or less: linear
        int branch = -1;       ///< unknown of the inductor current
        double fluxPrev = 0.0; ///< flux linkage at the previous sample
        double vPrev = 0.0;    ///< voltage a-b at the previous sample
    };

    /** Ideal transformer, primary a-b, secondary c-d; its secondary current is an unknown. */
    struct Idl
    {
        int a = 0, b = 0, c = 0, d = 0;
        double ratio = 1.0; ///< secondary-to-primary voltage ratio
        int branch = -1;    ///< unknown of the secondary current
    };

    /** Saturating transconductor: injects iMax tanh (gm (v(inP) - v(inN)) / iMax) into out. */
    struct Gm
    {
        int inP = 0, inN = 0, out = 0;
        double gm = 0.0;   ///< small-signal transconductance in siemens
        double iMax = 0.0; ///< output current limit in amperes
    };

    /** Clamp leak from node to ground: iKnee (v / vKnee)^17. */
    struct Leak
    {
        int node = 0;
        double vKnee = 1.0;
        double gScale = 0.0; ///< iKnee / vKnee
    };

    /** Soft-limited voltage buffer behind an output conductance. */
    struct Buf
    {
        int in = 0;
        int ref = 0; ///< reference node, always ground
        int out = 0;
        double gain = 1.0;
        double rail = 1.0; ///< output limit in volts
        double gOut = 0.0; ///< 1 / Rout
    };

    /** Junction diode, anode a, cathode b. */
    struct Dio
    {
        int a = 0, b = 0;
        double is = 0.0; ///< saturation current in amperes
        double n = 1.0;  ///< emission coefficient
    };

    /** Transport-model transistor parameters. */
    struct NpnModel
    {
        double is = 1.0e-14;  ///< saturation current
        double betaF = 100.0; ///< forward current gain
        double betaR = 1.0;   ///< reverse current gain
        double va = 100.0;    ///< Early voltage
        double cbe = 0.0;     ///< base-emitter capacitance
        double cbc = 0.0;     ///< base-collector capacitance
        double tauF = 0.0;    ///< forward transit time in seconds; 0 or less: no diffusion charge
        bool pnp = false;     ///< reversed polarity
    };

    /** Bipolar transistor with its diffusion-charge companion state. */
    struct Bjt
    {
        int c = 0, b = 0, e = 0;
        NpnModel model;
        double qPrev = 0.0;  ///< diffusion charge at the previous sample
        double iqPrev = 0.0; ///< companion history current of that charge
    };

    /** One coefficient of a precomputed linear term. */
    struct LinEntry
    {
        int row = 0;
        int col = 0;
        double value = 0.0;
    };

    /** Thermal voltage in volts used by every junction. */
    static constexpr double vt = 0.02585;
    /** Junction voltage above which the exponential continues as its tangent. */
    static constexpr double junctionKnee = 0.95;
    /** exp (0.95 / 0.02585). */
    static constexpr double kneeExp = 9131291707688066.0;
    /** exp (0.95 / 0.02585) / 0.02585. */
    static constexpr double kneeSlope = 3.5324145871133715e17;
    /** 0.95 / 0.02585. */
    static constexpr double kneeArg = 36.75048355899419;

    /** Creates node 0 (ground, fixed at 0 V) and reserves room for 64 nodes. */
    CircuitSolver();
    CircuitSolver (const CircuitSolver&) = default;
    CircuitSolver (CircuitSolver&&) noexcept = default;
    CircuitSolver& operator= (const CircuitSolver&) = default;
    CircuitSolver& operator= (CircuitSolver&&) noexcept = default;
    ~CircuitSolver() = default;

    //==============================================================================
    // Netlist building (before prepare)

    /** Appends a node held at volts; returns its number. */
    int addFixedNode (double volts);
    /** Appends a free node; returns its number. */
    int addNode();
    /** Appends a resistor with g = 1/ohms; returns its index in resistors. */
    int addR (int a, int b, double ohms, bool variable);
    /** Appends a capacitor of farads between a and b. */
    void addC (int a, int b, double farads);
    /** Appends an inductor; iSat <= 0 makes it linear with inductance l0. */
    void addL (int a, int b, double l0, double lSat, double iSat);
    /** Appends an ideal transformer, primary a-b, secondary c-d, v(c)-v(d) = ratio (v(a)-v(b)). */
    void addIdeal (int a, int b, int c, int d, double ratio);
    /** Appends a saturating transconductor. */
    void addTransconductor (int inP, int inN, int out, double gm, double iMax);
    /** Appends a clamp leak to ground with gScale = iKnee / vKnee. */
    void addClampLeak (int node, double vKnee, double iKnee);
    /** Appends a buffer with gOut = 1/rOut; the stored reference is ground whatever ref is. */
    void addBuffer (int in, int out, int ref, double gain, double rail, double rOut);
    /** Appends a diode, anode a, cathode b. */
    void addDiode (int a, int b, double is, double n);
    /** Appends a transistor, then a capacitor b-e if cbe > 0, then one b-c if cbc > 0. */
    void addNpn (int c, int b, int e, NpnModel model);

    //==============================================================================
    // Solving

    /** Numbers the unknowns, orders the columns, finds the operating point at designRate (always
        96000 Hz in use), precomputes the linear part, fixes the pivot order (partial pivoting at
        the operating point with the transconductors taken as saturated, so that no pivot rests
        on a slope that vanishes when an op-amp clips) and reserves every scratch vector that the
        audio thread needs. Returns true when an operating point was
        found; a false result still leaves a solver that can be stepped. Allocates. */
    bool prepare (double designRate);

    /** Advances one sample after the caller set the new input voltages (setInputVoltage()).
        Falls back to source stepping, then to sub-steps of the time step, and holds the previous
        solution only when all of them fail. Does nothing before prepare(). Audio thread;
        allocates nothing. */
    void step() noexcept;

    /** Advances a and b by one sample each, with the results and counters of a.step() and
        b.step(). When the two were prepared to the same pivot schedule (twins of one circuit),
        their Newton iterations are solved as a pair while both go on. Audio thread; allocates
        nothing. */
    static void stepPair (CircuitSolver& a, CircuitSolver& b) noexcept;

    /** After stepPair (twin, *this), makes the factors of this solver's last Newton iteration,
        which the twin holds, its own, so that a step() alone starts as stepPair() would have:
        then this solver may step apart from its twin, even on another thread. Does nothing
        otherwise. Neither solver may be stepping. Allocates nothing. */
    void takeFactorsFromTwin (const CircuitSolver& twin) noexcept;

    /** Retunes the companion models to sampleRate and restarts from the operating point xDc.
        Audio thread; allocates nothing (storage reserved by prepare). */
    void restoreDc (double sampleRate) noexcept;

    /** Starts the companion models from the present x as a steady state. */
    void initHistory() noexcept;

    //==============================================================================
    // Driving a prepared circuit from outside (audio thread, between steps; allocate nothing)

    /** Sets the voltage of the fixed node `node` (an input) for the next step. */
    void setInputVoltage (int node, double volts) noexcept { nodeVoltage[(size_t)node] = volts; }

    /** Sets the conductance in siemens of the variable resistor `resistor` (the index addR
        returned) for the next step. */
    void setConductance (int resistor, double siemens) noexcept { resistors[(size_t)resistor].g = siemens; }

    /** Declares the variable resistor `resistor` a switch, rewritten only now and then (before
        prepare()). */
    void markSwitched (int resistor) noexcept { resistors[(size_t)resistor].switched = true; }

    /** Restarts from the stored operating point at the present rate: x = xDc, the previous
        fixed-node voltages are the present ones, and the companion models start from x as a
        steady state. */
    void restartFromOperatingPoint() noexcept;

    /** Value of a node: its fixed voltage, or its unknown in x. */
    double nodeValue (int node) const noexcept
    {
        return nodeFixed[(size_t)node] ? nodeVoltage[(size_t)node] : x[(size_t)nodeUnknown[(size_t)node]];
    }

    /** Number of nodes including ground. */
    int numNodes() const noexcept { return (int)nodeVoltage.size(); }

    /** Number of unknowns: free nodes, inductor currents and transformer currents (0 before
        prepare()). */
    int numUnknowns() const noexcept { return unknowns; }

    /** Companion-model sample rate in Hz: the rate of prepare(), or of the last restoreDc(). */
    double sampleRate() const noexcept { return rate; }

    /** When on (the default), a sample's first attempt starts from the previous solution moved by
        one solve of the present residual with the factors of the previous sample's last Newton
        iteration (a predictor from the previous linearisation); recovery still starts from the
        previous solution. When off, or when those factors are not at hand, from the previous
        solution. */
    void setPredictStart (bool on) noexcept { predictStart = on; }

    /** When on (off by default), every sample's first attempt starts from an op-amp model step
        (see setOpAmpStageSolving()) from the previous solution instead of the prediction,
        or from the previous solution when the model's solve fails; recovery starts from the
        previous solution as always. */
    void setOpAmpModelStart (bool on) noexcept { opAmpModelStart = on; }

    /** When on (the default), a sample's first attempt solves the op-amp stages with the help of
        their structure. An op-amp stage is a transconductor into an internal node that carries a
        clamp leak and drives a buffer; it sits at its clamp while its internal node is within a
        tenth of the clamp's knee or beyond it.

        - Transitions start from the op-amp model: where the prediction would move some node by
          transitionStep (5 V) or more, or would drive a stage at its clamp the other way (its
          inputs' difference of the other sign than its internal node), the first attempt starts
          from an op-amp model step from the previous solution instead.
        - A Newton iteration of the first attempt whose step the step limit scales down is replaced
          by an op-amp model step from the present x. modelSteps (3) model steps per sample at most,
          the start's included; where the model's solve fails, the prediction or the Newton step
          stands.
        - Every stage at its clamp starts at the root of its internal node's own equation, every
          other unknown held: the node's current balance (its linear terms, its clamp leak and its
          transconductor's current at its present inputs) grows monotonically with its voltage
          and is solved by a scalar Newton iteration. Where only linear elements meet the stage's
          buffer at its output, the output follows by its own linear equation.

        An op-amp model step stamps every other element as a Newton iteration at x does and the
        stages as a piecewise-linear model, and solves it from x: a linear stage takes its
        transconductor as gm (v(inP) - v(inN)) and its clamp leak as open; a stage clamped towards
        +1 or -1 takes its transconductor as the constant +-iMax and its clamp leak as holding the
        internal node at +-vKnee through 1 S. A buffer is linear at its gain. After each solve
        every linear stage whose internal node lands beyond its knee is clamped towards it, every
        clamped stage whose inputs drive the other way is released, and while that changed a
        stage, or a linear buffer's input landed beyond its rail, the model is solved again with
        every buffer at its law's tangent at its input of the solve before (a clamped stage's at
        +-vKnee), modelSolves (3) solves in all at most; x moves to the last solution.

        A sample still counts as solved only when its Newton iteration converges on its own
        equations. In a driven circuit an op-amp stage swings from rail to rail within one sample:
        Newton, linearised where the stage was saturated or linear, walks the swing in steps of the
        step limit, halved where they turn back, and crawls in and out of the clamp leak's 17th
        power, which also makes a clamped stage's internal node the slowest of every sample. */
    void setOpAmpStageSolving (bool on) noexcept { opAmpStageSolving = on; }

    /** The fixed pivot order of the per-sample solves, as prepare() built it (the kernel
        generator writes straight-line solves from it). */
    const FixedPivotLU& fixedPivotSchedule() const noexcept { return fixedLU; }

    /** Solves with kernel's straight-line code from now on when it was generated from this
        solver's fixed pivot schedule; otherwise keeps the interpreted solves. Returns whether it
        took it. Allocates nothing. */
    bool useFixedPivotKernel (const FixedPivotKernel& kernel) noexcept
    {
        return fixedLU.attachKernel (kernel);
    }

    /** The coefficients of the linear part of the residual, by row, and of the fixed-node
        voltages, as the last preparation or retuning built them (the kernel generator writes
        straight-line residuals from them). */
    const std::vector<LinEntry>& linearEntries() const noexcept { return linEntries; }
    const std::vector<LinEntry>& fixedNodeEntries() const noexcept { return sourceEntries; }

    /** The structure of the linear residual as integers: unknowns, then the row and column of
        every linear entry and the row and node of every fixed-node coupling, in their order. Two
        solvers with the same signature sum the same terms. Allocates. */
    std::vector<int> residualSignature() const;

    /** Assembles the residual's linear part with kernel's straight-line code from now on, while
        the solver's structure is the one it was generated from (checked now and whenever the
        linear part is rebuilt); returns whether it is. Allocates nothing. */
    bool useResidualKernel (const ResidualKernel& kernel) noexcept;

    /** The straight-line residual in use, or null. */
    const ResidualKernel* residualKernel() const noexcept
    {
        return residualStraightLine ? residualCode : nullptr;
    }

    /** The structure of the nonlinear stamps as integers: per element kind its count, then per
        element what its stamp depends on besides the element's values: the element's index, the
        unknown of each terminal (-1 - node for a fixed node) and the flags the stamp branches on
        (a switched resistor folded into the linear part, a saturating inductor, a transistor's
        polarity and diffusion charge). Two solvers with the same signature stamp the same terms
        in the same order. Allocates. */
    std::vector<int> stampSignature() const;

    /** Stamps with kernel's straight-line code from now on when it was generated from this
        solver's structure (stampSignature()); returns whether it took it. Allocates nothing. */
    bool useStampKernel (const StampKernel& kernel) noexcept;

    /** The straight-line stamps in use, or null. */
    const StampKernel* stampKernel() const noexcept { return stampCode; }

    /** What the solver counted since construction. */
    struct Counters
    {
        std::uint64_t newtonIterations = 0;     ///< Newton iterations
        std::uint64_t sparseFallbacks = 0;      ///< iterations whose fixed-pivot factorisation was rejected
        std::uint64_t stepRetries = 0;          ///< samples whose first Newton solve failed
        std::uint64_t stepFailures = 0;         ///< samples held at the previous solution
        std::uint64_t subStepRetries = 0;       ///< samples retried as sub-steps after source stepping failed
        std::uint64_t subSteps = 0;             ///< sub-steps solved or attempted in those retries
        std::uint64_t pairedIterations = 0;     ///< Newton iterations solved together with a twin's
        std::uint64_t predictedStarts = 0;      ///< samples whose first attempt started from a prediction
        std::uint64_t modelStarts = 0;          ///< samples whose first attempt started from the op-amp model
        std::uint64_t modelSteps = 0;           ///< op-amp model steps in place of a Newton step
        std::uint64_t modelSolves = 0;          ///< solves of the op-amp model (of the starts and steps)
        std::uint64_t alternateSolves = 0;      ///< rejected iterations solved by the alternate order
        std::uint64_t alternateBuilds = 0;      ///< alternate orders taken from partial pivoting
        std::uint64_t monotonicityHalvings = 0; ///< damped steps halved by the monotonicity test
        std::uint64_t chordSteps = 0; ///< simplified (chord) steps with the factors of the last iteration
        int failStreak = 0;           ///< held samples since the last recovery
    };

    /** The counters as they stand. */
    Counters counters() const noexcept { return counts; }

    //==============================================================================
    // The junction and inductor laws (pure functions of their arguments)

    /** Limited exponential: exp (u/Vt) below 0.95 V, its tangent from 0.95 V on. */
    static double limexp (double u) noexcept;
    /** Slope of limexp with respect to u. */
    static double limexpSlope (double u) noexcept;
    /** exp (a), exactly; 0 without a library call where the result underflows to 0. */
    static double junctionExp (double a) noexcept;
    /** limexp and its slope at one u. */
    struct LimExp
    {
        double value = 0.0, slope = 0.0;
    };
    /** limexp (u) and limexpSlope (u) from a single exponential; bit-identical to the two calls. */
    static LimExp limexpWithSlope (double u) noexcept;
    /** limexpWithSlope of u0 into e0 and of u1 into e1, the two exponentials computed side by side
        (within 1 ulp of exp, so the results are those of limexpWithSlope up to rounding). */
    static void limexpPair (double u0, double u1, LimExp& e0, LimExp& e1) noexcept;
    /** Junction limiting of a Newton iterate, both ways. Rising: SPICE's (pnjlim), a forward
        voltage vNew above vCrit that rose by more than 2 vt from vOld grows only logarithmically,
        vOld + vt ln (1 + (vNew - vOld) / vt) (vCrit where that argument is not positive), or is
        vt ln (vNew / vt) when vOld is not positive. Falling: a conducting junction (vOld above
        vCrit - newton_settings::conductingBelowCritical vt) that fell by more than
        newton_settings::fallingStep vt is evaluated where its exponential carries the current of
        its tangent at vNew, vOld + vt ln (1 + (vNew - vOld) / vt), not below
        newton_settings::fallingFloor vt under the lower of vOld and vCrit, and never above vNew
        (a Newton step taken in the junction's current: a forward junction that must turn down no
        longer walks down by about vt per iteration). Any other vNew is returned as it is. */
    static double limitJunction (double vNew, double vOld, double vCrit) noexcept;
    /** Critical voltage vt ln (vt / (sqrt 2 is)) of a junction of saturation current is, where the
        exponential's radius of curvature is smallest; limiting starts above it. */
    static double junctionCritical (double is) noexcept;
    /** Flux linkage of an inductor at current i. */
    static double inductorFlux (const Ind& l, double i) noexcept;
    /** Incremental inductance dflux/di. */
    static double inductorSlope (const Ind& l, double i) noexcept;

private:
    friend class CircuitSolverProbe;
    friend class StampKernelWriter;
    friend struct circuit_detail::Stamper;

    //==============================================================================
    // Numerical building blocks (used by prepare and step)

    /** Assigns unknown numbers: free nodes, then inductor currents, then transformer currents. */
    void numberUnknowns();
    /** Adds the terms that do not depend on x nonlinearly into f and jac. */
    void stampLinear() noexcept;
    /** Adds the nonlinear and variable terms into f and jac. */
    void stampNonlinear() noexcept;
    /** Builds f and jac for the present x, from the precomputation when linearReady and not dcMode. */
    void assembleCurrent() noexcept;
    /** Rebuilds constVec from the present histories. */
    void updateConst() noexcept;
    /** Precomputes jacLinear, linEntries, sourceEntries and constVec at the present rate. */
    void buildLinear() noexcept;
    /** Solves jac dx = -f with partial pivoting; false when a pivot is below 1e-300. */
    bool solveDynamic() noexcept;
    /** Eliminates jac with the fixed pivot order into sol; false at the first rejected pivot. */
    bool factorFixed() noexcept;
    /** Solves jac dx = -f with the fixed pivot order, falling back to solveDynamic() after
        reassembling when a pivot is rejected. */
    bool solveSparse() noexcept;
    /** Damped Newton iteration; true when converged. A non-finite step never converges. With
        junction limiting on, the limits start from the junction voltages at the present x, or
        from those remembered last when keepJunctions is set. */
    bool newton (int maxIter, double tol, double maxStep, bool keepJunctions = false) noexcept;
    /** newton() with the limits of settings. */
    bool newton (const NewtonSettings& settings, bool keepJunctions = false) noexcept;

    //==============================================================================
    Counters counts; ///< what counters() returns, counted since construction

    bool predictStart = true; ///< see setPredictStart()

    bool opAmpModelStart = false; ///< see setOpAmpModelStart()

    bool opAmpStageSolving = true; ///< see setOpAmpStageSolving()

    std::vector<bool> nodeFixed;
    std::vector<double> nodeVoltage;
    std::vector<int> nodeUnknown;

    std::vector<Res> resistors;
    /** Indices of the variable resistors, ascending (kept by addR). */
    std::vector<int> variableResistors;
    /** The switched ones among them when they are folded (chosen by prepare), their conductances
        as folded, and jacLinear plus those conductances: the linear part of the compact solves. */
    std::vector<int> switchedResistors;
    std::vector<double> foldedConductance;
    std::vector<double> jacFolded;
    bool switchesFolded = false;
    std::vector<Cap> capacitors;
    std::vector<Ind> inductors;
    std::vector<Idl> idealTransformers;
    std::vector<Bjt> bjts;
    std::vector<Dio> diodes;
    std::vector<Gm> transconductors;
    std::vector<Leak> clampLeaks;
    std::vector<Buf> buffers;

    std::vector<LinEntry> linEntries, sourceEntries;
    /** The coefficients of linEntries and sourceEntries alone, in their order (for the kernel). */
    std::vector<double> linValues, sourceValues;
    const ResidualKernel* residualCode = nullptr; ///< generated residual given to the solver
    bool residualStraightLine = false;            ///< it matches the present structure
    /** Whether the present structure is residualCode's. */
    bool residualKernelMatches() const noexcept;
    const StampKernel* stampCode = nullptr; ///< generated stamps of this structure, or null
    // The last simplified correction's evaluation, kept for a Newton iteration at the same x in
    // the same solve (a correction that did not move x): its residual stays in f, its matrix
    // terms in stampTerms (in stamping order), and xStamped is the x it was evaluated at.
    std::vector<double> stampTerms, xStamped;
    bool stampedAtX = false;
    /** The residual at the present x with the generated stamps, keeping their matrix terms;
        false (nothing done) without generated stamps. */
    bool stampResidualKeepingTerms() noexcept;
    /** True when f and stampTerms hold the evaluation at the present x. */
    bool stampsAtPresentX() const noexcept;
    /** Adds the kept matrix terms to matrix at slots, in stamping order. */
    void addStampTerms (double* matrix, const int* slots) const noexcept;
    template <typename Visit>
    void visitStampSignature (Visit&& visit) const;
    std::vector<std::size_t> linRowStart; ///< unknowns + 1: row r of linEntries is [r], [r + 1]
    std::vector<int> invColOrder;

    std::vector<double> xSaved, prevFixed, x, xDc, f, dx;
    std::vector<double> jac; ///< unknowns^2, rows by unknown, columns in colOrder positions
    std::vector<double> rhs, sol;
    std::vector<double> correction; ///< a simplified Newton correction, by unknown
    std::vector<double> jacLinear, constVec;
    std::vector<int> colOrder, dynRowOrder, dynNz;
    std::vector<int> pivotRow, upperCols, elimRows;
    std::vector<std::size_t> upperStart, upperEnd, elimStart;
    std::vector<std::uint8_t> pattern; ///< unknowns^2 structural nonzeros, columns in colOrder positions
    bool sparseReady = false, linearReady = false;

    // The fixed pivot order in compact form, which the Newton iteration uses at the running rate,
    // and the two newest alternate orders, each taken from a partial-pivoting solve once the
    // orders at hand failed the pivot test: while one passes the same test it solves the
    // iterations the fixed order rejects (the same solution up to rounding); when both fail, a new
    // one replaces the older.
    FixedPivotLU fixedLU, alternateLU, olderAlternateLU;
    /** The fixed order's pivot test failed earlier in this sample: the iterations start from the
        newest alternate order (the same solution up to rounding) until it fails too. */
    bool fixedRejected = false;
    std::vector<std::uint8_t> changingPositions; ///< unknowns^2: positions the nonlinear stamps write
    std::vector<std::size_t> dynStart, dynEnd;
    std::vector<int> stampPositions; ///< dense position of each compact-path matrix term, -1 if skipped
    std::vector<int> fixedStampSlots, alternateStampSlots; ///< their slots in fixedLU, alternateLU
    std::vector<int> olderAlternateStampSlots;             ///< and in olderAlternateLU
    std::vector<int> pairStampSlots; ///< their places in a paired working matrix, 2 x fixedStampSlots

    double rate = 48000.0;   ///< companion-model sample rate in Hz
    int unknowns = 0;        ///< number of unknowns
    int voltageUnknowns = 0; ///< number of node-voltage unknowns
    double halfStep = 1e-5;  ///< half the companion time step in seconds
    double gmin = 1e-12;     ///< conductance from every unknown to ground
    bool dcMode = false;     ///< capacitors open, inductors shorted

    // Scratch storage sized by prepare() for step() and restoreDc().
    std::vector<double> targetFixed, stageStart, stageEnd, nodeVoltageSaved, xScratch;
    std::vector<Cap> capacitorsSaved;
    std::vector<Ind> inductorsSaved;
    std::vector<Bjt> bjtsSaved;
    // buildLinear()'s own copies, so that it may run between saveHistory() and restoreHistory().
    std::vector<Cap> linearCapacitorsSaved;
    std::vector<Ind> linearInductorsSaved;

    // The pair of schedules last compared by pairsWith(), and the answer.
    std::uint64_t pairCheckedOwn = 0, pairCheckedOther = 0;
    bool pairCheckedResult = false;

    /** Where the factors of the last successful Newton solve are kept. */
    enum class Factors : std::uint8_t
    {
        none,           ///< not kept (dense solve, rejected solve, restart)
        fixed,          ///< fixedLU, solved alone
        alternate,      ///< alternateLU
        olderAlternate, ///< olderAlternateLU
        pairLane0,      ///< fixedLU's paired working matrix, lane 0
        pairLane1       ///< lane 1 of the paired working matrix of the twin that shares pairToken
    };
    Factors lastFactors = Factors::none;
    std::uint64_t pairToken = 0; ///< identifies the last paired solve, shared with its twin

    double predictStep (const CircuitSolver* twin) noexcept;
    void chooseStart (const CircuitSolver* twin) noexcept;

    // The op-amp stages (see setOpAmpStageSolving()), found by prepare(): each with the
    // transconductor, clamp leak and buffer it consists of, and the rows of its internal node and
    // of its output when only linear elements meet the stage's buffer there (else unknown -1), each
    // with the range in stageSources of its fixed-node couplings (sourceEntries indices, gathered
    // by buildLinear()). The present model: per transconductor and per clamp leak 0 (linear) or
    // the clamp +1 or -1, per buffer the input voltage whose tangent it takes (NaN: its gain). The
    // model steps left to the present sample's first attempt, and a step kept aside: the
    // prediction's while a model start is tried, a Newton iteration's while a model step is.
    struct StageRow
    {
        int unknown = -1;
        std::size_t sourcesBegin = 0, sourcesEnd = 0;
    };
    struct OpAmpStage
    {
        int transconductor = 0, leak = 0, buffer = 0;
        StageRow internal, output;
    };
    std::vector<OpAmpStage> opAmpStages;
    std::vector<std::size_t> stageSources;
    std::vector<std::int8_t> modelClamp, modelLeakClamp;
    std::vector<double> modelBufferAt;
    int modelStepsLeft = 0;
    std::vector<double> stepKept;
    bool opAmpModel = false; ///< stamps take the op-amp stages as the op-amp model
    void findOpAmpStages();
    void gatherStageSources() noexcept;
    bool stepOpAmpModel() noexcept;
    bool takeModelStep() noexcept;
    double modelValue (int node) const noexcept;
    bool atClamp (const OpAmpStage& stage) const noexcept;
    bool predictionLeavesClamp (double scale) const noexcept;
    void settleClampedStages() noexcept;
    double rowTerms (const StageRow& row, double& diagonal) const noexcept;
    /** Stamps write every transconductor's slope as 0 (choosing the pivot order). */
    bool saturatedTransconductors = false;
    bool choosePivotOrder();

    // Junction limiting and the damping of reversing steps, on in the solves of step() and
    // stepPair() (steppingSample), off while prepare() searches the operating point. Junction k is diode k,
    // then each transistor's base-emitter and base-collector junction (in its polarity; a diode's voltage
    // divided by its emission coefficient). Per junction: its critical voltage (set by prepare()), the
    // voltage it was evaluated at in the last accepted iteration (or at the start of the solve), and in the
    // present evaluation.
    std::vector<double> junctionCrit, junctionLast, junctionNow;
    bool steppingSample = false;
    bool junctionsLimited = false; ///< the present evaluation limited a junction
    /** junctionLast = the junction voltages at the present x. */
    void rememberJunctions() noexcept;
    /** Starts a Newton solve: no previous step; the junction limits from the present x unless
        keepJunctions. */
    void beginSolve (bool keepJunctions) noexcept;

    // The previous applied Newton step of the present solve, for the damping of reversing steps.
    std::vector<double> lastStep;
    double lastStepMax = 0.0; ///< its largest node move; 0: no previous step

    enum class NewtonStep
    {
        converged,
        going,
        failed
    };
    NewtonStep applyNewtonStep (bool solved, double tol, double maxStep) noexcept;
    bool lastFactorsAtHand (const CircuitSolver* twin, const FixedPivotLU*& holder,
                            int& pairLane) const noexcept;
    bool correctionAtPresentX() noexcept;
    double correctionVoltageMax() const noexcept;
    double correctionBranchMax() const noexcept;
    const CircuitSolver* pairTwin = nullptr; ///< the twin of a paired step while it runs
    bool solveRejected() noexcept;
    void finishStep (bool converged) noexcept;
    bool pairsWith (const CircuitSolver& other) noexcept;
    static void solveIterationPair (CircuitSolver& a, CircuitSolver& b, bool& solvedA,
                                    bool& solvedB) noexcept;
    /** Advances the companion histories from the accepted x and rebuilds constVec from them. */
    void advanceHistory() noexcept;
    std::vector<std::array<int, 2>> capacitorUnknowns; ///< each capacitor's a and b unknowns, -1 if fixed
    /** Capacitor and inductor histories from the present x as a steady state: no current
        through a capacitor, no voltage across an inductor. */
    void startReactiveHistories() noexcept;
    std::size_t stampNonlinearInto (double* matrix, const int* slots, std::uint8_t* marks = nullptr,
                                    const int* sequence = nullptr, int* record = nullptr) noexcept;
    void mapStampSlots (const FixedPivotLU& lu, std::vector<int>& stampSlots) noexcept;
    bool compactReady() const noexcept;
    void foldSwitches() noexcept;
    void refoldMovedSwitches() noexcept;
    void gatherLinearParts() noexcept;
    const double* compactLinear() const noexcept
    {
        return switchesFolded ? jacFolded.data() : jacLinear.data();
    }
    void chooseSwitchesToFold();
    void assembleResidual() noexcept;
    bool solveCompact (FixedPivotLU& lu, const std::vector<int>& stampSlots) noexcept;
    bool solveIteration() noexcept;
    bool sourceStep (const std::vector<double>& from, const std::vector<double>& to) noexcept;
    bool solveSubSteps (int k) noexcept;
    void setCompanionRate (double companionRate) noexcept;
    void saveHistory() noexcept;
    void restoreHistory() noexcept;
    void orderColumns();
    bool findOperatingPoint();
    bool pseudoTransient();
    void takeStepFromSolution() noexcept;
};
