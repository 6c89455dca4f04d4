#include "CircuitSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Thresholds of the two factorisations.
constexpr double singularPivot = 1e-300; // partial pivoting: no usable pivot below this
constexpr double fixedRowFloor =
    FixedPivotLU::rowFloor; // fixed pivot: the pivot row must hold more than this
constexpr double fixedPivotRatio =
    FixedPivotLU::pivotRatio;              // fixed pivot: |pivot| must exceed this share of its row
constexpr double dcStepLimit = 2.0;        // largest node step per Newton iteration in dcMode, volts
constexpr int failStreakRestart = 200;     // held samples before a restart from the operating point
constexpr int subStepCounts[] = {2, 4, 8}; // time-step divisions tried before a sample is held
constexpr int firstIterations = 8;         // Newton iterations of a sample's first attempt
constexpr double newtonTolerance = 1e-7;   // largest voltage step of a converged iteration, volts
constexpr double firstMaxStep = 5.0;       // largest node step per iteration in the first attempt

/** Adds the element stamps of the solver into f and jac. */
struct Stamper
{
    CircuitSolver& s;
    const int n;
    double* m = nullptr;           // matrix written by the stamps
    const int* slot = nullptr;     // dense position to compact slot, or null for the dense jac
    std::uint8_t* marks = nullptr; // when set, every dense position written is marked
    int* record = nullptr;         // when set, receives each matrix term's position, -1 if skipped
    const int* sequence = nullptr; // when set, the slot of each matrix term in stamping order

    double v (int node) const noexcept
    {
        const int u = s.nodeUnknown[(size_t)node];
        return u >= 0 ? s.x[(size_t)u] : s.nodeVoltage[(size_t)node];
    }

    int unknownOf (int node) const noexcept { return s.nodeUnknown[(size_t)node]; }

    void addF (int node, double value) noexcept
    {
        const int r = unknownOf (node);
        if (r >= 0)
            s.f[(size_t)r] += value;
    }

    // Row and column given as unknowns.
    // The next term of a recorded stamping order.
    bool addSequenced (double value) noexcept
    {
        if (sequence == nullptr)
            return false;
        m[*sequence++] += value;
        return true;
    }

    void skipped() noexcept
    {
        if (record != nullptr)
            *record++ = -1;
    }

    void addJU (int rowUnknown, int colUnknown, double value) noexcept
    {
        if (addSequenced (value))
            return;
        size_t i = (size_t)rowUnknown * (size_t)n + (size_t)s.colOrder[(size_t)colUnknown];
        if (record != nullptr)
            *record++ = (int)i;
        if (marks != nullptr)
            marks[i] = 1;
        if (slot != nullptr)
            i = (size_t)slot[i];
        m[i] += value;
    }

    // Row and column given as nodes; fixed nodes are skipped.
    void addJ (int rowNode, int colNode, double value) noexcept
    {
        if (addSequenced (value))
            return;
        const int r = unknownOf (rowNode), c = unknownOf (colNode);
        if (r >= 0 && c >= 0)
            addJU (r, c, value);
        else
            skipped();
    }

    void addJRowNode (int rowNode, int colUnknown, double value) noexcept
    {
        if (addSequenced (value))
            return;
        const int r = unknownOf (rowNode);
        if (r >= 0)
            addJU (r, colUnknown, value);
        else
            skipped();
    }

    void addJColNode (int rowUnknown, int colNode, double value) noexcept
    {
        if (addSequenced (value))
            return;
        const int c = unknownOf (colNode);
        if (c >= 0)
            addJU (rowUnknown, c, value);
        else
            skipped();
    }

    // A current i from a to b whose derivative is the conductance g between a and b.
    void branchCurrent (int a, int b, double i, double g) noexcept
    {
        addF (a, i);
        addF (b, -i);
        addJ (a, a, g);
        addJ (a, b, -g);
        addJ (b, a, -g);
        addJ (b, b, g);
    }

    void resistor (const CircuitSolver::Res& r) noexcept
    {
        branchCurrent (r.a, r.b, r.g * (v (r.a) - v (r.b)), r.g);
    }

    // The halves of resistor(): its current into f, its conductance into the matrix.
    void resistorCurrent (const CircuitSolver::Res& r) noexcept
    {
        const double i = r.g * (v (r.a) - v (r.b));
        addF (r.a, i);
        addF (r.b, -i);
    }

    void resistorConductance (const CircuitSolver::Res& r) noexcept
    {
        addJ (r.a, r.a, r.g);
        addJ (r.a, r.b, -r.g);
        addJ (r.b, r.a, -r.g);
        addJ (r.b, r.b, r.g);
    }

    // Current i = x[branch] from a to b, and the branch equation: v(a) = v(b) in dcMode, else the
    // trapezoidal flux balance flux(i) - fluxPrev = halfStep (v(a) - v(b) + vPrev).
    void inductor (const CircuitSolver::Ind& l) noexcept
    {
        const int br = l.branch;
        const double i = s.x[(size_t)br];
        addF (l.a, i);
        addF (l.b, -i);
        addJRowNode (l.a, br, 1.0);
        addJRowNode (l.b, br, -1.0);

        const double vab = v (l.a) - v (l.b);
        if (s.dcMode)
        {
            s.f[(size_t)br] += vab;
            addJColNode (br, l.a, 1.0);
            addJColNode (br, l.b, -1.0);
        }
        else
        {
            // inductorFlux and inductorSlope with one tanh: the same expressions, the same values.
            double flux = l.l0 * i, slope = l.l0;
            if (l.iSat > 0.0)
            {
                const double t = std::tanh (i / l.iSat);
                flux = l.lSat * i + (l.l0 - l.lSat) * l.iSat * t;
                slope = (1.0 - t * t) * (l.l0 - l.lSat) + l.lSat;
            }
            s.f[(size_t)br] += flux - l.fluxPrev - s.halfStep * (vab + l.vPrev);
            addJU (br, br, slope);
            addJColNode (br, l.a, -s.halfStep);
            addJColNode (br, l.b, s.halfStep);
        }
    }
};

// One row of a dense elimination: row q loses its entry in column j against pivot row p (whose
// reciprocal pivot is inv), over the pivot row's entries in cols [begin, end); a zero entry
// leaves the row alone.
void eliminateDenseRow (double* jac, double* rhs, size_t n, size_t q, size_t p, size_t j, double inv,
                        const int* cols, size_t begin, size_t end) noexcept
{
    double* const row = &jac[q * n];
    if (row[j] == 0.0)
        return;
    const double* const pivotRowData = &jac[p * n];
    const double m = -row[j] * inv;
    for (size_t idx = begin; idx < end; ++idx)
    {
        const size_t c = (size_t)cols[idx];
        row[c] += pivotRowData[c] * m;
    }
    rhs[q] += m * rhs[p];
}

double pow16 (double r) noexcept
{
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    return r8 * r8;
}
} // namespace

//==============================================================================
CircuitSolver::CircuitSolver()
{
    nodeFixed.reserve (64);
    nodeVoltage.reserve (64);
    addFixedNode (0.0);
}

int CircuitSolver::addFixedNode (double volts)
{
    nodeFixed.push_back (true);
    nodeVoltage.push_back (volts);
    return (int)nodeVoltage.size() - 1;
}

int CircuitSolver::addNode()
{
    nodeFixed.push_back (false);
    nodeVoltage.push_back (0.0);
    return (int)nodeVoltage.size() - 1;
}

int CircuitSolver::addR (int a, int b, double ohms, bool variable)
{
    resistors.push_back ({a, b, 1.0 / ohms, variable});
    if (variable)
        variableResistors.push_back ((int)resistors.size() - 1);
    return (int)resistors.size() - 1;
}

void CircuitSolver::addC (int a, int b, double farads)
{
    capacitors.push_back ({a, b, farads, 0.0, 0.0, 0.0});
}

void CircuitSolver::addL (int a, int b, double l0, double lSat, double iSat)
{
    inductors.push_back ({a, b, l0, lSat, iSat, -1, 0.0, 0.0});
}

void CircuitSolver::addIdeal (int a, int b, int c, int d, double ratio)
{
    idealTransformers.push_back ({a, b, c, d, ratio, -1});
}

void CircuitSolver::addTransconductor (int inP, int inN, int out, double gm, double iMax)
{
    transconductors.push_back ({inP, inN, out, gm, iMax});
}

void CircuitSolver::addClampLeak (int node, double vKnee, double iKnee)
{
    clampLeaks.push_back ({node, vKnee, iKnee / vKnee});
}

void CircuitSolver::addBuffer (int in, int out, int ref, double gain, double rail, double rOut)
{
    buffers.push_back ({in, 0, out, gain, rail, 1.0 / rOut});
}

void CircuitSolver::addDiode (int a, int b, double is, double n)
{
    diodes.push_back ({a, b, is, n});
}

void CircuitSolver::addNpn (int c, int b, int e, NpnModel model)
{
    bjts.push_back ({c, b, e, model, 0.0, 0.0});
    if (model.cbe > 0.0)
        addC (b, e, model.cbe);
    if (model.cbc > 0.0)
        addC (b, c, model.cbc);
}

//==============================================================================
// exp (a), returning its exact result 0 directly for a reverse-biased junction: below -746 the
// exponential rounds to +0, and the library's underflow path (errno) costs more than the rest of
// the stamp.
double CircuitSolver::junctionExp (double a) noexcept
{
    return a < -746.0 ? 0.0 : std::exp (a);
}

double CircuitSolver::limexp (double u) noexcept
{
    if (u < junctionKnee)
        return junctionExp (u / vt);
    return kneeExp * (1.0 + (u - junctionKnee) / vt);
}

// The same expressions as limexp and limexpSlope with one exp, so the results are identical.
CircuitSolver::LimExp CircuitSolver::limexpWithSlope (double u) noexcept
{
    if (u < junctionKnee)
    {
        const double e = junctionExp (u / vt);
        return {e, e / vt};
    }
    return {kneeExp * (1.0 + (u - junctionKnee) / vt), kneeSlope};
}

double CircuitSolver::limexpSlope (double u) noexcept
{
    if (u < junctionKnee)
        return junctionExp (u / vt) / vt;
    return kneeSlope;
}

double CircuitSolver::inductorFlux (const Ind& l, double i) noexcept
{
    if (l.iSat <= 0.0)
        return l.l0 * i;
    return l.lSat * i + (l.l0 - l.lSat) * l.iSat * std::tanh (i / l.iSat);
}

double CircuitSolver::inductorSlope (const Ind& l, double i) noexcept
{
    if (l.iSat <= 0.0)
        return l.l0;
    const double t = std::tanh (i / l.iSat);
    return (1.0 - t * t) * (l.l0 - l.lSat) + l.lSat;
}

//==============================================================================
void CircuitSolver::numberUnknowns()
{
    const size_t nodes = nodeVoltage.size();
    nodeUnknown.assign (nodes, -1);
    int next = 0;
    for (size_t k = 0; k < nodes; ++k)
        if (!nodeFixed[k])
            nodeUnknown[k] = next++;
    voltageUnknowns = next;
    for (auto& l : inductors)
        l.branch = next++;
    for (auto& t : idealTransformers)
        t.branch = next++;
    unknowns = next;
}

void CircuitSolver::stampLinear() noexcept
{
    Stamper st{*this, unknowns, jac.data()};
    const size_t n = (size_t)unknowns;

    for (size_t i = 0; i < n; ++i)
    {
        f[i] += gmin * x[i];
        jac[i * n + (size_t)colOrder[i]] += gmin;
    }

    for (const auto& r : resistors)
        if (!r.variable)
            st.resistor (r);

    if (!dcMode)
        for (const auto& c : capacitors)
            st.branchCurrent (c.a, c.b, c.geq * (st.v (c.a) - st.v (c.b) - c.vPrev) - c.iPrev, c.geq);

    for (const auto& l : inductors)
        if (l.iSat <= 0.0)
            st.inductor (l);

    for (const auto& t : idealTransformers)
    {
        const int br = t.branch;
        const double i = x[(size_t)br];
        st.addF (t.c, i);
        st.addF (t.d, -i);
        st.addF (t.a, -t.ratio * i);
        st.addF (t.b, t.ratio * i);
        st.addJRowNode (t.c, br, 1.0);
        st.addJRowNode (t.d, br, -1.0);
        st.addJRowNode (t.a, br, -t.ratio);
        st.addJRowNode (t.b, br, t.ratio);

        f[(size_t)br] += (st.v (t.c) - st.v (t.d)) - t.ratio * (st.v (t.a) - st.v (t.b));
        st.addJColNode (br, t.c, 1.0);
        st.addJColNode (br, t.d, -1.0);
        st.addJColNode (br, t.a, -t.ratio);
        st.addJColNode (br, t.b, t.ratio);
    }
}

void CircuitSolver::stampNonlinear() noexcept
{
    stampNonlinearInto (jac.data(), nullptr);
}

std::size_t CircuitSolver::stampNonlinearInto (double* matrix, const int* slots, std::uint8_t* marks,
                                               const int* sequence, int* record) noexcept
{
    Stamper st{*this, unknowns, matrix, slots, marks, record, sequence};

    // The compact path and its recording leave the switched conductances to the linear part.
    const bool fold = switchesFolded && (sequence != nullptr || marks != nullptr || record != nullptr);
    for (const int k : variableResistors)
    {
        const Res& r = resistors[(size_t)k];
        if (fold && r.switched)
            st.resistorCurrent (r);
        else
            st.resistor (r);
    }

    for (const auto& l : inductors)
        if (l.iSat > 0.0)
            st.inductor (l);

    for (const auto& d : diodes)
    {
        const double u = (st.v (d.a) - st.v (d.b)) / d.n;
        const auto e = limexpWithSlope (u);
        st.branchCurrent (d.a, d.b, d.is * (e.value - 1.0), d.is * e.slope / d.n);
    }

    for (const auto& g : transconductors)
    {
        const int out = st.unknownOf (g.out);
        if (out < 0)
            continue;
        const double t = std::tanh (g.gm * (st.v (g.inP) - st.v (g.inN)) / g.iMax);
        const double slope = g.gm * (1.0 - t * t);
        f[(size_t)out] -= g.iMax * t;
        st.addJColNode (out, g.inP, -slope);
        st.addJColNode (out, g.inN, slope);
    }

    // iKnee (v/vKnee)^17 = gScale v r^16 with r = v/vKnee.
    for (const auto& c : clampLeaks)
    {
        const int u = st.unknownOf (c.node);
        if (u < 0)
            continue;
        const double vn = x[(size_t)u];
        const double r16 = pow16 (vn / c.vKnee);
        f[(size_t)u] += c.gScale * vn * r16;
        st.addJU (u, u, 17.0 * c.gScale * r16);
    }

    // Source rail h (1 + h^8)^(-1/8) behind gOut; d/dh [h (1 + h^8)^(-1/8)] = s / (1 + h^8).
    for (size_t k = 0; k < buffers.size(); ++k)
    {
        const Buf& b = buffers[k];
        const int out = st.unknownOf (b.out);
        if (out < 0)
            continue;
        const double h = b.gain * (st.v (b.in) - st.v (b.ref)) / b.rail;
        const double h2 = h * h;
        const double h4 = h2 * h2;
        const double onePlusH8 = 1.0 + h4 * h4;
        // pow (1, y) is exactly 1: the small-signal case needs no library call. A buffer whose
        // input did not move since its last evaluation (a third of them, in a circuit at rest
        // between samples) takes its last result.
        double s = 1.0;
        if (onePlusH8 != 1.0)
        {
            if (k < bufferPowArgument.size() && bufferPowArgument[k] == onePlusH8)
            {
                s = bufferPowValue[k];
            }
            else
            {
                s = std::pow (onePlusH8, -0.125);
                if (k < bufferPowArgument.size())
                {
                    bufferPowArgument[k] = onePlusH8;
                    bufferPowValue[k] = s;
                }
            }
        }
        f[(size_t)out] -= (b.rail * h * s - x[(size_t)out]) * b.gOut;
        st.addJU (out, out, b.gOut);
        const double slope = b.gain * s / onePlusH8;
        st.addJColNode (out, b.in, -b.gOut * slope);
        st.addJColNode (out, b.ref, b.gOut * slope);
    }

    // Transport model with Early effect: q = max (0.2, 1 - Vbc/va),
    // Ic = (If - Ir) q - Ir/betaR, Ib = Ir/betaR + If/betaF. With Vbe = p (vb - ve) and
    // Vbc = p (vb - vc), the node derivatives of p Ic and p Ib do not depend on p.
    for (const auto& q : bjts)
    {
        const auto& m = q.model;
        const double p = m.pnp ? -1.0 : 1.0;
        const double vb = st.v (q.b), vc = st.v (q.c), ve = st.v (q.e);
        const double vbe = p * (vb - ve), vbc = p * (vb - vc);
        const auto eBe = limexpWithSlope (vbe), eBc = limexpWithSlope (vbc);
        const double iF = m.is * (eBe.value - 1.0);
        const double iR = m.is * (eBc.value - 1.0);
        const double gF = m.is * eBe.slope;
        const double gR = m.is * eBc.slope;
        const double qRaw = 1.0 - vbc / m.va;
        const double early = std::max (0.2, qRaw);
        const double dEarly = qRaw < 0.2 ? 0.0 : -1.0 / m.va;

        const double ic = (iF - iR) * early - iR / m.betaR;
        const double ib = iR / m.betaR + iF / m.betaF;
        const double dIcBe = gF * early;
        const double dIcBc = -gR * early + (iF - iR) * dEarly - gR / m.betaR;
        const double dIbBe = gF / m.betaF;
        const double dIbBc = gR / m.betaR;

        st.addF (q.c, p * ic);
        st.addF (q.b, p * ib);
        st.addF (q.e, -p * (ic + ib));

        st.addJ (q.c, q.b, dIcBe + dIcBc);
        st.addJ (q.c, q.c, -dIcBc);
        st.addJ (q.c, q.e, -dIcBe);
        st.addJ (q.b, q.b, dIbBe + dIbBc);
        st.addJ (q.b, q.c, -dIbBc);
        st.addJ (q.b, q.e, -dIbBe);
        st.addJ (q.e, q.b, -(dIcBe + dIcBc + dIbBe + dIbBc));
        st.addJ (q.e, q.c, dIcBc + dIbBc);
        st.addJ (q.e, q.e, dIcBe + dIbBe);

        if (m.tauF > 0.0 && !dcMode)
        {
            // Diffusion charge Q = tauF If with its trapezoidal companion.
            const double charge = m.tauF * iF;
            const double iq = 2.0 * rate * (charge - q.qPrev) - q.iqPrev;
            const double gq = 2.0 * rate * m.tauF * gF;
            st.addF (q.b, p * iq);
            st.addF (q.e, -p * iq);
            st.addJ (q.b, q.b, gq);
            st.addJ (q.b, q.e, -gq);
            st.addJ (q.e, q.b, -gq);
            st.addJ (q.e, q.e, gq);
        }
    }
    return record != nullptr ? (std::size_t) (st.record - record) : 0;
}

void CircuitSolver::assembleCurrent() noexcept
{
    if (linearReady && !dcMode)
    {
        std::copy (jacLinear.begin(), jacLinear.end(), jac.begin());
        std::copy (constVec.begin(), constVec.end(), f.begin());
        for (const auto& e : linEntries)
            f[(size_t)e.row] += e.value * x[(size_t)e.col];
        for (const auto& e : sourceEntries)
            f[(size_t)e.row] += e.value * nodeVoltage[(size_t)e.col];
    }
    else
    {
        std::fill (f.begin(), f.end(), 0.0);
        std::fill (jac.begin(), jac.end(), 0.0);
        stampLinear();
    }
    stampNonlinear();
}

// The slot of each recorded matrix term in lu; a term the stamps skip goes to the spare slot.
void CircuitSolver::mapStampSlots (const FixedPivotLU& lu, std::vector<int>& stampSlots) noexcept
{
    const int* const slots = lu.slots();
    for (std::size_t k = 0; k < stampPositions.size(); ++k)
        stampSlots[k] = stampPositions[k] >= 0 ? slots[(std::size_t)stampPositions[k]] : lu.spareSlot();
}

bool CircuitSolver::compactReady() const noexcept
{
    return sparseReady && linearReady && !dcMode && fixedLU.ready();
}

// The residual as assembleCurrent builds it from the precomputed linear part: each row's sum runs
// in a register, adding the same terms in the same order.
void CircuitSolver::assembleResidual() noexcept
{
    const size_t n = (size_t)unknowns;
    const LinEntry* const entries = linEntries.data();
    const size_t* const rowStart = linRowStart.data();
    const double* const xs = x.data();
    for (size_t r = 0; r < n; ++r)
    {
        double sum = constVec[r];
        for (size_t k = rowStart[r], end = rowStart[r + 1]; k < end; ++k)
            sum += entries[k].value * xs[(size_t)entries[k].col];
        f[r] = sum;
    }
    for (const auto& e : sourceEntries)
        f[(size_t)e.row] += e.value * nodeVoltage[(size_t)e.col];
}

// f and the matrix of the present x (into lu's slots), then the solve into dx.
bool CircuitSolver::solveCompact (FixedPivotLU& lu, const std::vector<int>& stampSlots) noexcept
{
    assembleResidual();
    lu.refresh();
    stampNonlinearInto (lu.values(), nullptr, nullptr, stampSlots.data());
    if (!lu.solve (f.data(), sol.data()))
        return false;
    const size_t n = (size_t)unknowns;
    for (size_t u = 0; u < n; ++u)
        dx[u] = sol[(size_t)colOrder[u]];
    return true;
}

// One Newton linear solve at the present x: assemble and solve jac dx = -f. With the fixed pivot
// order rejected, the alternate order is tried before partial pivoting, and a successful
// partial-pivoting solve leaves its row order as the new alternate.
bool CircuitSolver::solveIteration() noexcept
{
    if (!compactReady())
    {
        assembleCurrent();
        return sparseReady ? solveSparse() : solveDynamic();
    }

    refoldMovedSwitches();
    if (solveCompact (fixedLU, fixedStampSlots))
        return true;
    return solveRejected();
}

// The iteration whose fixed-order solve was rejected.
bool CircuitSolver::solveRejected() noexcept
{
    ++sparseFallbacks;

    if (alternateLU.ready() && solveCompact (alternateLU, alternateStampSlots))
    {
        ++alternateSolves;
        return true;
    }

    assembleCurrent();
    if (!solveDynamic())
        return false;

    if (alternateLU.rebuild (dynRowOrder.data(), pattern.data()))
    {
        alternateLU.gatherLinear (compactLinear());
        mapStampSlots (alternateLU, alternateStampSlots);
        ++alternateBuilds;
    }
    return true;
}

// solveIteration() of both twins, with one paired fixed-order solve.
void CircuitSolver::solveIterationPair (CircuitSolver& a, CircuitSolver& b, bool& solvedA,
                                        bool& solvedB) noexcept
{
    a.refoldMovedSwitches();
    b.refoldMovedSwitches();
    a.assembleResidual();
    b.assembleResidual();
    a.fixedLU.refreshPair (b.fixedLU);
    double* const matrix = a.fixedLU.pairValues();
    a.stampNonlinearInto (matrix, nullptr, nullptr, a.pairStampSlots.data());
    b.stampNonlinearInto (matrix + 1, nullptr, nullptr, b.pairStampSlots.data());
    a.fixedLU.solvePair (b.fixedLU, a.f.data(), a.sol.data(), solvedA, b.f.data(), b.sol.data(), solvedB);

    for (CircuitSolver* s : {&a, &b})
    {
        bool& solved = s == &a ? solvedA : solvedB;
        if (!solved)
        {
            solved = s->solveRejected();
            continue;
        }
        const size_t n = (size_t)s->unknowns;
        for (size_t u = 0; u < n; ++u)
            s->dx[u] = s->sol[(size_t)s->colOrder[u]];
    }
}

void CircuitSolver::updateConst() noexcept
{
    std::fill (constVec.begin(), constVec.end(), 0.0);
    for (const auto& c : capacitors)
    {
        const double k = -c.geq * c.vPrev - c.iPrev;
        if (const int a = nodeUnknown[(size_t)c.a]; a >= 0)
            constVec[(size_t)a] += k;
        if (const int b = nodeUnknown[(size_t)c.b]; b >= 0)
            constVec[(size_t)b] -= k;
    }
    for (const auto& l : inductors)
        if (l.iSat <= 0.0)
            constVec[(size_t)l.branch] += -halfStep * l.vPrev - l.fluxPrev;
}

void CircuitSolver::buildLinear() noexcept
{
    const size_t n = (size_t)unknowns;

    dcMode = false;
    gmin = 1e-12;
    std::fill (f.begin(), f.end(), 0.0);
    std::fill (jac.begin(), jac.end(), 0.0);
    stampLinear();
    std::copy (jac.begin(), jac.end(), jacLinear.begin());

    for (size_t i = 0; i < n; ++i)
        invColOrder[(size_t)colOrder[i]] = (int)i;
    linEntries.clear();
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            if (const double value = jacLinear[r * n + c]; value != 0.0 || std::isnan (value))
                linEntries.push_back ({(int)r, invColOrder[c], value});

    // Row ranges of linEntries (rows ascending), for the residual's per-row sums; sized by prepare.
    if (linRowStart.size() == n + 1)
    {
        std::fill (linRowStart.begin(), linRowStart.end(), (size_t)0);
        for (const auto& e : linEntries)
            ++linRowStart[(size_t)e.row + 1];
        for (size_t r = 0; r < n; ++r)
            linRowStart[r + 1] += linRowStart[r];
    }

    std::fill (constVec.begin(), constVec.end(), 0.0);

    // Coefficients of the fixed-node voltages: stamp with every history and unknown at zero and
    // one fixed node at 1 V.
    std::copy (x.begin(), x.end(), xScratch.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), nodeVoltageSaved.begin());
    std::copy (capacitors.begin(), capacitors.end(), capacitorsSaved.begin());
    std::copy (inductors.begin(), inductors.end(), inductorsSaved.begin());
    for (auto& c : capacitors)
        c.vPrev = c.iPrev = 0.0;
    for (auto& l : inductors)
        l.fluxPrev = l.vPrev = 0.0;
    std::fill (x.begin(), x.end(), 0.0);

    sourceEntries.clear();
    for (size_t k = 1; k < nodeVoltage.size(); ++k)
    {
        if (!nodeFixed[k])
            continue;
        std::fill (nodeVoltage.begin(), nodeVoltage.end(), 0.0);
        nodeVoltage[k] = 1.0;
        std::fill (f.begin(), f.end(), 0.0);
        stampLinear();
        for (size_t i = 0; i < n; ++i)
            if (f[i] != 0.0)
                sourceEntries.push_back ({(int)i, (int)k, f[i]});
    }

    std::copy (xScratch.begin(), xScratch.end(), x.begin());
    std::copy (nodeVoltageSaved.begin(), nodeVoltageSaved.end(), nodeVoltage.begin());
    std::copy (capacitorsSaved.begin(), capacitorsSaved.end(), capacitors.begin());
    std::copy (inductorsSaved.begin(), inductorsSaved.end(), inductors.begin());
    updateConst();
    gatherLinearParts();
}

// The linear part of the compact solves into both pivot orders: jacLinear, or with switches
// folded, jacLinear plus their present conductances.
void CircuitSolver::gatherLinearParts() noexcept
{
    if (switchesFolded)
    {
        foldSwitches();
        return;
    }
    if (fixedLU.ready())
        fixedLU.gatherLinear (jacLinear.data());
    if (alternateLU.ready())
        alternateLU.gatherLinear (jacLinear.data());
}

// jacFolded = jacLinear with the switched conductances stamped on top, in the order the stamps
// would add them to the same entries, so every entry takes the same value as when stamped.
void CircuitSolver::foldSwitches() noexcept
{
    std::copy (jacLinear.begin(), jacLinear.end(), jacFolded.begin());
    Stamper st{*this, unknowns, jacFolded.data()};
    for (size_t i = 0; i < switchedResistors.size(); ++i)
    {
        const Res& r = resistors[(size_t)switchedResistors[i]];
        st.resistorConductance (r);
        foldedConductance[i] = r.g;
    }
    if (fixedLU.ready())
        fixedLU.gatherLinear (jacFolded.data());
    if (alternateLU.ready())
        alternateLU.gatherLinear (jacFolded.data());
}

// Folds again when a switch moved since the last fold (a circuit writes g directly).
void CircuitSolver::refoldMovedSwitches() noexcept
{
    if (!switchesFolded)
        return;
    for (size_t i = 0; i < switchedResistors.size(); ++i)
        if (resistors[(size_t)switchedResistors[i]].g != foldedConductance[i])
        {
            foldSwitches();
            return;
        }
}

// Switched resistors are folded only when none shares a matrix entry with a variable resistor
// that is not switched (stamped after the fold, it would change the order of the additions).
void CircuitSolver::chooseSwitchesToFold()
{
    switchedResistors.clear();
    switchesFolded = false;
    const size_t n = (size_t)unknowns;
    std::vector<std::uint8_t> written (n * n, 0);
    auto positions = [&] (const Res& r, auto&& visit)
    {
        const int a = nodeUnknown[(size_t)r.a], b = nodeUnknown[(size_t)r.b];
        for (const int row : {a, b})
            for (const int col : {a, b})
                if (row >= 0 && col >= 0)
                    visit ((size_t)row * n + (size_t)colOrder[(size_t)col]);
    };
    for (const int k : variableResistors)
        if (!resistors[(size_t)k].switched)
            positions (resistors[(size_t)k], [&] (size_t i) { written[i] = 1; });
    bool shared = false;
    for (const int k : variableResistors)
        if (resistors[(size_t)k].switched)
        {
            switchedResistors.push_back (k);
            positions (resistors[(size_t)k], [&] (size_t i) { shared = shared || written[i] != 0; });
        }
    if (shared)
        switchedResistors.clear();
    foldedConductance.assign (switchedResistors.size(), 0.0);
    jacFolded.assign (switchedResistors.empty() ? 0 : n * n, 0.0);
    switchesFolded = !switchedResistors.empty();
}

//==============================================================================
bool CircuitSolver::solveDynamic() noexcept
{
    const size_t n = (size_t)unknowns;
    for (size_t i = 0; i < n; ++i)
    {
        rhs[i] = -f[i];
        dynRowOrder[i] = (int)i;
    }

    size_t nz = 0;
    for (size_t j = 0; j < n; ++j)
    {
        size_t best = j;
        double bestMag = std::abs (jac[(size_t)dynRowOrder[j] * n + j]);
        for (size_t k = j + 1; k < n; ++k)
        {
            const double mag = std::abs (jac[(size_t)dynRowOrder[k] * n + j]);
            if (mag > bestMag)
            {
                best = k;
                bestMag = mag;
            }
        }
        if (bestMag < singularPivot)
            return false;
        std::swap (dynRowOrder[j], dynRowOrder[best]);

        const size_t p = (size_t)dynRowOrder[j];
        const double* pivotRowData = &jac[p * n];
        dynStart[j] = nz;
        for (size_t c = j + 1; c < n; ++c)
            if (pivotRowData[c] != 0.0)
                dynNz[nz++] = (int)c;
        dynEnd[j] = nz;

        const double inv = 1.0 / pivotRowData[j];
        for (size_t l = j + 1; l < n; ++l)
            eliminateDenseRow (jac.data(), rhs.data(), n, (size_t)dynRowOrder[l], p, j, inv, dynNz.data(),
                               dynStart[j], dynEnd[j]);
    }

    backSubstitute (dynRowOrder, dynStart, dynEnd, dynNz);
    return true;
}

void CircuitSolver::backSubstitute (const std::vector<int>& rowOrder, const std::vector<std::size_t>& start,
                                    const std::vector<std::size_t>& end,
                                    const std::vector<int>& cols) noexcept
{
    // Step k's pivot row holds the upper-triangular entries listed in cols[start[k] .. end[k]).
    const size_t n = (size_t)unknowns;
    for (size_t k = n; k-- > 0;)
    {
        const size_t r = (size_t)rowOrder[k];
        double sum = rhs[r];
        for (size_t idx = start[k]; idx < end[k]; ++idx)
        {
            const size_t c = (size_t)cols[idx];
            sum -= jac[r * n + c] * sol[c];
        }
        sol[k] = sum / jac[r * n + k];
    }

    for (size_t u = 0; u < n; ++u)
        dx[u] = sol[(size_t)colOrder[u]];
}

bool CircuitSolver::factorFixed() noexcept
{
    const size_t n = (size_t)unknowns;
    for (size_t i = 0; i < n; ++i)
        rhs[i] = -f[i];

    for (size_t j = 0; j < n; ++j)
    {
        const size_t p = (size_t)pivotRow[j];
        const double* pivotRowData = &jac[p * n];
        const double pivot = pivotRowData[j];
        double rowMax = std::abs (pivot);
        for (size_t idx = upperStart[j]; idx < upperEnd[j]; ++idx)
            rowMax = std::max (rowMax, std::abs (pivotRowData[(size_t)upperCols[idx]]));
        if (!(rowMax > fixedRowFloor && std::abs (pivot) > fixedPivotRatio * rowMax))
            return false;

        const double inv = 1.0 / pivot;
        for (size_t e = elimStart[j]; e < elimStart[j + 1]; ++e)
            eliminateDenseRow (jac.data(), rhs.data(), n, (size_t)elimRows[e], p, j, inv, upperCols.data(),
                               upperStart[j], upperEnd[j]);
    }

    backSubstitute (pivotRow, upperStart, upperEnd, upperCols);
    return true;
}

bool CircuitSolver::solveSparse() noexcept
{
    if (factorFixed())
        return true;
    ++sparseFallbacks;
    assembleCurrent(); // the rejected elimination has overwritten jac
    return solveDynamic();
}

bool CircuitSolver::newton (int maxIter, double tol, double maxStep) noexcept
{
    for (int iter = 0; iter < maxIter; ++iter)
    {
        ++newtonIterations;
        const NewtonStep result = applyNewtonStep (solveIteration(), tol, maxStep);
        if (result != NewtonStep::going)
            return result == NewtonStep::converged;
    }
    return false;
}

// The update of one Newton iteration from its solve into dx.
CircuitSolver::NewtonStep CircuitSolver::applyNewtonStep (bool solved, double tol, double maxStep) noexcept
{
    if (!solved)
        return NewtonStep::failed;

    const size_t n = (size_t)unknowns;
    const size_t nv = (size_t)voltageUnknowns;

    // One pass for the largest voltage and branch steps and for finiteness: a NaN would drop
    // out of every maximum and read as converged.
    const double* const d = dx.data();
    bool finite = true;
    double vmax = 0.0, imax = 0.0;
    for (size_t i = 0; i < nv; ++i)
    {
        finite &= std::isfinite (d[i]);
        vmax = std::max (vmax, std::abs (d[i]));
    }
    for (size_t i = nv; i < n; ++i)
    {
        finite &= std::isfinite (d[i]);
        imax = std::max (imax, std::abs (d[i]));
    }
    if (!finite)
        return NewtonStep::failed;

    const double limit = dcMode ? dcStepLimit : maxStep;
    const double scale = vmax > limit ? limit / vmax : 1.0;
    double* const xs = x.data();
    for (size_t i = 0; i < n; ++i)
        xs[i] += scale * d[i];

    if (scale == 1.0 && vmax < tol && imax < 0.01 * tol)
        return NewtonStep::converged;
    return NewtonStep::going;
}

//==============================================================================
void CircuitSolver::advanceHistory() noexcept
{
    Stamper st{*this, unknowns};
    for (auto& c : capacitors)
    {
        const double v = st.v (c.a) - st.v (c.b);
        c.iPrev = (v - c.vPrev) * c.geq - c.iPrev;
        c.vPrev = v;
    }
    for (auto& l : inductors)
    {
        l.fluxPrev = inductorFlux (l, x[(size_t)l.branch]);
        l.vPrev = st.v (l.a) - st.v (l.b);
    }
    for (auto& q : bjts)
    {
        if (q.model.tauF <= 0.0)
            continue;
        const double p = q.model.pnp ? -1.0 : 1.0;
        const double vbe = p * (st.v (q.b) - st.v (q.e));
        const double charge = q.model.tauF * q.model.is * (limexp (vbe) - 1.0);
        q.iqPrev = 2.0 * rate * (charge - q.qPrev) - q.iqPrev;
        q.qPrev = charge;
    }
}

void CircuitSolver::initHistory() noexcept
{
    Stamper st{*this, unknowns};
    for (auto& c : capacitors)
    {
        c.vPrev = st.v (c.a) - st.v (c.b);
        c.iPrev = 0.0;
    }
    for (auto& l : inductors)
    {
        l.fluxPrev = inductorFlux (l, x[(size_t)l.branch]);
        l.vPrev = 0.0;
    }
    for (auto& q : bjts)
    {
        const double p = q.model.pnp ? -1.0 : 1.0;
        const double vbe = p * (st.v (q.b) - st.v (q.e));
        q.qPrev = q.model.tauF * q.model.is * (std::exp (std::min (vbe / vt, kneeArg)) - 1.0);
        q.iqPrev = 0.0;
    }
    if (!constVec.empty())
        updateConst();
}

void CircuitSolver::setCompanionRate (double companionRate) noexcept
{
    rate = companionRate;
    halfStep = 0.5 / companionRate;
    for (auto& c : capacitors)
        c.geq = 2.0 * c.c * companionRate;
}

void CircuitSolver::saveHistory() noexcept
{
    std::copy (capacitors.begin(), capacitors.end(), capacitorsSaved.begin());
    std::copy (inductors.begin(), inductors.end(), inductorsSaved.begin());
    std::copy (bjts.begin(), bjts.end(), bjtsSaved.begin());
}

void CircuitSolver::restoreHistory() noexcept
{
    std::copy (capacitorsSaved.begin(), capacitorsSaved.end(), capacitors.begin());
    std::copy (inductorsSaved.begin(), inductorsSaved.end(), inductors.begin());
    std::copy (bjtsSaved.begin(), bjtsSaved.end(), bjts.begin());
}

void CircuitSolver::restoreDc (double sampleRate) noexcept
{
    setCompanionRate (sampleRate);
    buildLinear();
    std::copy (xDc.begin(), xDc.end(), x.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
    initHistory();
}

// Walks the fixed nodes from `from` to `to` in eight equal stages, solving each; stops at the
// first stage that does not converge. Leaves nodeVoltage at the last stage tried.
bool CircuitSolver::sourceStep (const std::vector<double>& from, const std::vector<double>& to) noexcept
{
    const size_t nodes = nodeVoltage.size();
    for (int i = 1; i <= 8; ++i)
    {
        const double share = (double)i * 0.125;
        for (size_t k = 0; k < nodes; ++k)
            nodeVoltage[k] = from[k] + (to[k] - from[k]) * share;
        if (!newton (40, 1e-7, 1.0))
            return false;
    }
    return true;
}

// Solves the sample as k trapezoidal steps of dt/k, the fixed nodes moving linearly from
// prevFixed to targetFixed. Each sub-step starts from the consistent state of the one before and
// tries a plain Newton solve, then a damped one (1 V steps), then source stepping over the
// sub-step; it advances the histories at dt/k. Stamps fully (the precomputed linear part
// belongs to dt). Returns with the companions back at dt and nodeVoltage = targetFixed.
bool CircuitSolver::solveSubSteps (int k) noexcept
{
    const double baseRate = rate;
    const bool linearWas = linearReady;
    const size_t nodes = nodeVoltage.size();
    setCompanionRate (baseRate * (double)k);
    linearReady = false;

    bool ok = true;
    for (int s = 1; s <= k && ok; ++s)
    {
        ++subSteps;
        const double from = (double)(s - 1) / (double)k;
        const double to = (double)s / (double)k;
        for (size_t node = 0; node < nodes; ++node)
        {
            const double span = targetFixed[node] - prevFixed[node];
            stageStart[node] = prevFixed[node] + span * from;
            stageEnd[node] = prevFixed[node] + span * to;
        }

        std::copy (x.begin(), x.end(), xScratch.begin());
        std::copy (stageEnd.begin(), stageEnd.end(), nodeVoltage.begin());
        ok = newton (8, 1e-7, 5.0);
        if (!ok)
        {
            std::copy (xScratch.begin(), xScratch.end(), x.begin());
            ok = newton (40, 1e-7, 1.0);
        }
        if (!ok)
        {
            std::copy (xScratch.begin(), xScratch.end(), x.begin());
            ok = sourceStep (stageStart, stageEnd);
        }
        ok = ok && std::isfinite (x[0]);
        if (ok)
            advanceHistory();
    }

    setCompanionRate (baseRate);
    linearReady = linearWas;
    std::copy (targetFixed.begin(), targetFixed.end(), nodeVoltage.begin());
    return ok;
}

void CircuitSolver::step() noexcept
{
    if (prevFixed.size() != nodeVoltage.size())
        return; // not prepared
    if (unknowns == 0)
    {
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        return;
    }

    std::copy (x.begin(), x.end(), xSaved.begin());
    finishStep (newton (firstIterations, newtonTolerance, firstMaxStep));
}

bool CircuitSolver::pairsWith (const CircuitSolver& other) noexcept
{
    if (&other == this || !compactReady() || !other.compactReady() || unknowns == 0
        || prevFixed.size() != nodeVoltage.size() || other.prevFixed.size() != other.nodeVoltage.size())
        return false;
    const std::uint64_t own = fixedLU.scheduleId(), theirs = other.fixedLU.scheduleId();
    if (own != pairCheckedOwn || theirs != pairCheckedOther)
    {
        pairCheckedOwn = own;
        pairCheckedOther = theirs;
        pairCheckedResult = fixedLU.sameSchedule (other.fixedLU);
    }
    return pairCheckedResult;
}

void CircuitSolver::stepPair (CircuitSolver& a, CircuitSolver& b) noexcept
{
    if (!a.pairsWith (b))
    {
        a.step();
        b.step();
        return;
    }

    // step() of each: the first attempt's Newton iterations run as a pair while both go on, the
    // one left over alone.
    std::copy (a.x.begin(), a.x.end(), a.xSaved.begin());
    std::copy (b.x.begin(), b.x.end(), b.xSaved.begin());
    NewtonStep resultA = NewtonStep::going, resultB = NewtonStep::going;
    for (int iter = 0; iter < firstIterations; ++iter)
    {
        const bool goingA = resultA == NewtonStep::going, goingB = resultB == NewtonStep::going;
        if (goingA && goingB)
        {
            ++a.newtonIterations;
            ++b.newtonIterations;
            ++a.pairedIterations;
            ++b.pairedIterations;
            bool solvedA = false, solvedB = false;
            solveIterationPair (a, b, solvedA, solvedB);
            resultA = a.applyNewtonStep (solvedA, newtonTolerance, firstMaxStep);
            resultB = b.applyNewtonStep (solvedB, newtonTolerance, firstMaxStep);
        }
        else if (goingA || goingB)
        {
            CircuitSolver& s = goingA ? a : b;
            NewtonStep& result = goingA ? resultA : resultB;
            ++s.newtonIterations;
            result = s.applyNewtonStep (s.solveIteration(), newtonTolerance, firstMaxStep);
        }
        else
        {
            break;
        }
    }
    a.finishStep (resultA == NewtonStep::converged);
    b.finishStep (resultB == NewtonStep::converged);
}

// The rest of step() after the first attempt: the histories advance on success, else source
// stepping, sub-steps and the hold.
void CircuitSolver::finishStep (bool converged) noexcept
{
    if (converged)
    {
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        advanceHistory();
        updateConst();
        return;
    }

    ++stepRetries;
    std::copy (xSaved.begin(), xSaved.end(), x.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), targetFixed.begin());
    bool ok = sourceStep (prevFixed, targetFixed);
    std::copy (targetFixed.begin(), targetFixed.end(), nodeVoltage.begin());

    if (ok && std::isfinite (x[0]))
    {
        failStreak = 0;
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        advanceHistory();
        updateConst();
        return;
    }

    // Sub-steps of the time step, which advance the histories themselves.
    ++subStepRetries;
    saveHistory();
    for (const int k : subStepCounts)
    {
        std::copy (xSaved.begin(), xSaved.end(), x.begin());
        if (solveSubSteps (k))
        {
            failStreak = 0;
            std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
            updateConst();
            return;
        }
        restoreHistory();
    }

    // Hold the previous solution; restart from the operating point after a long failing run.
    ++stepFailures;
    std::copy (xSaved.begin(), xSaved.end(), x.begin());
    if (failStreak >= failStreakRestart)
    {
        std::copy (xDc.begin(), xDc.end(), x.begin());
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        initHistory();
        failStreak = 0;
    }
    else
    {
        ++failStreak;
    }

    std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
    advanceHistory();
    updateConst();
}

//==============================================================================
void CircuitSolver::orderColumns()
{
    const size_t n = (size_t)unknowns;

    // Minimum degree on the symmetrised pattern; ties go to the lowest unknown.
    std::vector<std::vector<int>> neighbours (n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (b != a && (pattern[a * n + b] != 0 || pattern[b * n + a] != 0))
                neighbours[a].push_back ((int)b);

    std::vector<char> numbered (n, 0);
    std::vector<int> order;
    order.reserve (n);
    std::vector<int> open;
    for (size_t k = 0; k < n; ++k)
    {
        int best = -1;
        size_t bestDegree = 0;
        for (size_t a = 0; a < n; ++a)
        {
            if (numbered[a] != 0)
                continue;
            size_t degree = 0;
            for (const int b : neighbours[a])
                degree += numbered[(size_t)b] == 0 ? 1 : 0;
            if (best < 0 || degree < bestDegree)
            {
                best = (int)a;
                bestDegree = degree;
            }
        }
        numbered[(size_t)best] = 1;
        order.push_back (best);

        open.clear();
        for (const int b : neighbours[(size_t)best])
            if (numbered[(size_t)b] == 0)
                open.push_back (b);
        for (const int a : open)
            for (const int b : open)
            {
                auto& list = neighbours[(size_t)a];
                if (a != b && std::find (list.begin(), list.end(), b) == list.end())
                    list.push_back (b);
            }
    }

    for (size_t k = 0; k < n; ++k)
        colOrder[(size_t)order[k]] = (int)k;

    std::vector<std::uint8_t> moved (n * n, 0);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            moved[r * n + (size_t)colOrder[c]] = pattern[r * n + c];
    pattern = std::move (moved);
}

bool CircuitSolver::findOperatingPoint()
{
    std::fill (x.begin(), x.end(), 0.0);
    sparseReady = linearReady = false;
    dcMode = true;
    for (const double g : {1e-3, 1e-5, 1e-7, 1e-9, 1e-12})
    {
        gmin = g;
        if (!newton (200, 1e-9, 5.0))
            return false;
    }
    return true;
}

// Pseudo-transient continuation: ramps every fixed node from 0 V to its value over 50 ms and
// integrates with backward-Euler companions and an adaptive time step until t = 6 s, then polishes
// the result as an operating point.
bool CircuitSolver::pseudoTransient()
{
    const double designRate = rate;
    const std::vector<double> kept = nodeVoltage;

    dcMode = false;
    std::fill (x.begin(), x.end(), 0.0);
    std::fill (nodeVoltage.begin(), nodeVoltage.end(), 0.0);
    for (auto& c : capacitors)
        c.vPrev = c.iPrev = 0.0;
    for (auto& l : inductors)
        l.fluxPrev = l.vPrev = 0.0;
    for (auto& q : bjts)
        q.qPrev = q.iqPrev = 0.0;
    gmin = 1e-12;

    double t = 0.0, dt = 1e-6;
    int attempts = 0;
    bool reachedEnd = true;
    std::vector<double> backup (x.size());
    Stamper st{*this, unknowns};

    while (t < 6.0)
    {
        if (attempts == 40000)
            break;

        backup = x;
        const double tNext = t + dt;
        const double ramp = std::min (tNext / 0.05, 1.0);
        for (size_t k = 0; k < nodeVoltage.size(); ++k)
            nodeVoltage[k] = kept[k] * ramp;
        rate = 0.5 / dt;
        halfStep = dt;
        for (auto& c : capacitors)
            c.geq = c.c / dt;
        ++attempts;

        if (newton (60, 1e-8, 1.0))
        {
            for (auto& c : capacitors)
            {
                c.vPrev = st.v (c.a) - st.v (c.b);
                c.iPrev = 0.0;
            }
            for (auto& l : inductors)
            {
                l.fluxPrev = inductorFlux (l, x[(size_t)l.branch]);
                l.vPrev = 0.0;
            }
            for (auto& q : bjts)
            {
                const double p = q.model.pnp ? -1.0 : 1.0;
                q.qPrev = q.model.tauF * q.model.is * (limexp (p * (st.v (q.b) - st.v (q.e))) - 1.0);
                q.iqPrev = 0.0;
            }
            dt = std::min (1.4 * dt, 0.02);
            t = tNext;
        }
        else
        {
            x = backup;
            dt = 0.5 * dt;
            if (dt < 1e-13)
            {
                reachedEnd = false;
                break;
            }
        }
    }

    nodeVoltage = kept;
    setCompanionRate (designRate);

    if (!reachedEnd)
        return false;

    // The polish must converge to a finite operating point for the search to count.
    dcMode = true;
    gmin = 1e-12;
    const bool polished = newton (200, 1e-8, 5.0);
    return polished && std::all_of (x.begin(), x.end(), [] (double v) { return std::isfinite (v); });
}

void CircuitSolver::buildPivotStructure()
{
    const size_t n = (size_t)unknowns;
    pivotRow = dynRowOrder;

    std::vector<std::uint8_t> filled = pattern;
    upperCols.clear();
    elimRows.clear();
    upperStart.assign (n, 0);
    upperEnd.assign (n, 0);
    elimStart.assign (n + 1, 0);

    for (size_t j = 0; j < n; ++j)
    {
        const size_t p = (size_t)pivotRow[j];
        upperStart[j] = upperCols.size();
        for (size_t c = j + 1; c < n; ++c)
            if (filled[p * n + c] != 0)
                upperCols.push_back ((int)c);
        upperEnd[j] = upperCols.size();

        elimStart[j] = elimRows.size();
        for (size_t m = j + 1; m < n; ++m)
        {
            const size_t row = (size_t)pivotRow[m];
            if (filled[row * n + j] == 0)
                continue;
            elimRows.push_back ((int)row);
            for (size_t idx = upperStart[j]; idx < upperEnd[j]; ++idx)
                filled[row * n + (size_t)upperCols[idx]] = 1;
        }
    }
    elimStart[n] = elimRows.size();
}

bool CircuitSolver::prepare (double designRate)
{
    // 1. Companions at the design rate.
    setCompanionRate (designRate);

    // 2. Unknowns, working vectors and the scratch storage of step() and restoreDc().
    numberUnknowns();
    const size_t n = (size_t)unknowns;
    const size_t nodes = nodeVoltage.size();
    x.assign (n, 0.0);
    bufferPowArgument.assign (buffers.size(), std::numeric_limits<double>::quiet_NaN());
    bufferPowValue.assign (buffers.size(), 1.0);
    f.assign (n, 0.0);
    dx.assign (n, 0.0);
    rhs.assign (n, 0.0);
    sol.assign (n, 0.0);
    xSaved.assign (n, 0.0);
    xDc.assign (n, 0.0);
    xScratch.assign (n, 0.0);
    constVec.clear();
    dynRowOrder.assign (n, 0);
    dynStart.assign (n, 0);
    dynEnd.assign (n, 0);
    dynNz.assign (n * n, 0);
    jac.assign (n * n, 0.0);
    jacLinear.assign (n * n, 0.0);
    colOrder.resize (n);
    for (size_t i = 0; i < n; ++i)
        colOrder[i] = (int)i;
    invColOrder.assign (n, 0);
    linRowStart.assign (n + 1, 0);
    pattern.assign (n * n, 0);
    prevFixed.assign (nodes, 0.0);
    targetFixed.assign (nodes, 0.0);
    stageStart.assign (nodes, 0.0);
    stageEnd.assign (nodes, 0.0);
    nodeVoltageSaved.assign (nodes, 0.0);
    capacitorsSaved = capacitors;
    inductorsSaved = inductors;
    bjtsSaved = bjts;
    linEntries.clear();
    linEntries.reserve (n * n);
    sourceEntries.clear();
    sourceEntries.reserve (n * nodes);
    sparseReady = linearReady = false;
    switchesFolded = false;
    switchedResistors.clear();
    fixedLU.clear();
    alternateLU.clear();

    // 3. Structural pattern at a point where no derivative vanishes by accident.
    for (size_t i = 0; i < n; ++i)
        x[i] = 0.4 + 0.1 * std::sin (1.7 * (double)i + 0.3);
    for (const bool mode : {true, false})
    {
        dcMode = mode;
        std::fill (f.begin(), f.end(), 0.0);
        std::fill (jac.begin(), jac.end(), 0.0);
        stampLinear();
        stampNonlinear();
        for (size_t i = 0; i < n * n; ++i)
            if (jac[i] != 0.0)
                pattern[i] = 1;
    }
    dcMode = false;

    // 4. Fill-reducing column order.
    orderColumns();

    // 5./6. Operating point: conductance stepping, else pseudo-transient continuation.
    bool found = findOperatingPoint();
    if (!found)
        found = pseudoTransient();
    if (!std::all_of (x.begin(), x.end(), [] (double v) { return std::isfinite (v); }))
        std::fill (x.begin(), x.end(), 0.0); // keep a failed solver steppable

    // 7. Linear precomputation and histories at the design rate.
    dcMode = false;
    gmin = 1e-12;
    xDc = x;
    prevFixed = nodeVoltage;
    rate = designRate;
    constVec.assign (n, 0.0);
    buildLinear();
    linearReady = true;
    initHistory();
    sparseReady = false;

    // 8. Pivot order from one partial-pivoting solve at the operating point.
    assembleCurrent();
    if (solveDynamic())
    {
        buildPivotStructure();
        sparseReady = true;
        // Compact schedules: the fixed order, and room for an alternate order with four times
        // its updates. Outside the positions the nonlinear stamps write, the matrix is the same in
        // every iteration (which positions they write depends on the netlist only).
        chooseSwitchesToFold();
        changingPositions.assign (n * n, 0);
        // The matrix terms of the compact path come in the same order in every iteration (which
        // terms a stamp writes depends on the netlist only), so each takes its slot from a list.
        const std::size_t termBound = 4 * resistors.size() + 5 * inductors.size() + 4 * diodes.size()
                                      + 2 * transconductors.size() + clampLeaks.size() + 3 * buffers.size()
                                      + 13 * bjts.size();
        stampPositions.assign (termBound, -1);
        stampPositions.resize (stampNonlinearInto (jac.data(), nullptr, changingPositions.data(), nullptr,
                                                   stampPositions.data()));
        pairStampSlots.clear();
        fixedStampSlots.assign (stampPositions.size(), 0);
        alternateStampSlots.assign (stampPositions.size(), 0);
        fixedLU.setChangingPositions (unknowns, changingPositions.data());
        alternateLU.setChangingPositions (unknowns, changingPositions.data());
        if (fixedLU.build (unknowns, pivotRow.data(), pattern.data(), 0))
        {
            gatherLinearParts();
            mapStampSlots (fixedLU, fixedStampSlots);
            pairStampSlots.resize (fixedStampSlots.size());
            for (std::size_t k = 0; k < fixedStampSlots.size(); ++k)
                pairStampSlots[k] = 2 * fixedStampSlots[k];
            alternateLU.reserve (unknowns, std::max (4 * fixedLU.updateCount(), n * n));
        }
    }

    return found;
}
