#include "circuit/CircuitSolver.h"
#include "circuit/CircuitStamper.h"
#include "tests/circuit/CircuitSolverProbe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// Numbers the unknowns and sizes f, jac and x without solving; columns are stored in reverse
// order so that a stamp that ignores the column order shows up.
void sizeForStamping (CircuitSolver& s)
{
    CircuitSolverProbe::numberUnknowns (s);
    const size_t n = (size_t)s.numUnknowns();
    CircuitSolverProbe::x (s).assign (n, 0.0);
    CircuitSolverProbe::f (s).assign (n, 0.0);
    CircuitSolverProbe::jac (s).assign (n * n, 0.0);
    CircuitSolverProbe::colOrder (s).resize (n);
    for (size_t i = 0; i < n; ++i)
        CircuitSolverProbe::colOrder (s)[i] = (int)(n - 1 - i);
    CircuitSolverProbe::linearReady (s) = false;
}

// Compares every entry of jac with a central difference of f at x0.
void expectJacobianMatchesDifferences (CircuitSolver& s, const std::vector<double>& x0)
{
    const size_t n = (size_t)s.numUnknowns();
    ASSERT_EQ (x0.size(), n);
    CircuitSolverProbe::x (s) = x0;
    CircuitSolverProbe::assembleCurrent (s);
    const std::vector<double> jac = CircuitSolverProbe::jac (s);

    for (size_t u = 0; u < n; ++u)
    {
        const double h = 1e-7 * std::max (1.0, std::abs (x0[u]));
        CircuitSolverProbe::x (s) = x0;
        CircuitSolverProbe::x (s)[u] = x0[u] + h;
        CircuitSolverProbe::assembleCurrent (s);
        const std::vector<double> fPlus = CircuitSolverProbe::f (s);
        CircuitSolverProbe::x (s)[u] = x0[u] - h;
        CircuitSolverProbe::assembleCurrent (s);
        const std::vector<double> fMinus = CircuitSolverProbe::f (s);

        for (size_t r = 0; r < n; ++r)
        {
            double rowScale = 0.0;
            for (size_t c = 0; c < n; ++c)
                rowScale = std::max (rowScale, std::abs (jac[r * n + c]));
            const double difference = (fPlus[r] - fMinus[r]) / (2.0 * h);
            SCOPED_TRACE ("row " + std::to_string (r) + ", unknown " + std::to_string (u));
            EXPECT_NEAR (jac[r * n + (size_t)CircuitSolverProbe::colOrder (s)[u]], difference,
                         1e-6 * rowScale + 1e-18);
        }
    }
}

struct Fixture
{
    const char* name;
    std::function<std::vector<double> (CircuitSolver&)> build; // returns x0
};

CircuitSolver::NpnModel transistorModel (bool pnp, double va, double tauF)
{
    CircuitSolver::NpnModel m;
    m.is = 1e-14;
    m.betaF = 200.0;
    m.betaR = 2.0;
    m.va = va;
    m.tauF = tauF;
    m.pnp = pnp;
    return m;
}

const Fixture fixtures[] = {
    {"resistors fixed and variable",
     [] (CircuitSolver& s)
     {
         const int in = s.addFixedNode (1.3), a = s.addNode(), b = s.addNode();
         s.addR (in, a, 1000.0, false);
         s.addR (a, b, 2200.0, true);
         s.addR (b, 0, 470.0, false);
         sizeForStamping (s);
         return std::vector<double>{0.4, -0.7};
     }},
    {"capacitor companion",
     [] (CircuitSolver& s)
     {
         const int in = s.addFixedNode (0.5), a = s.addNode(), b = s.addNode();
         s.addC (a, b, 1e-6);
         s.addC (in, a, 47e-9);
         for (auto& c : CircuitSolverProbe::capacitors (s))
         {
             c.geq = 2.0 * c.c * 96000.0;
             c.vPrev = 0.3;
             c.iPrev = 1e-3;
         }
         sizeForStamping (s);
         return std::vector<double>{0.2, -0.1};
     }},
    {"linear inductor",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode(), b = s.addNode();
         s.addL (a, b, 10e-3, 0.0, 0.0);
         s.addR (b, 0, 100.0, false);
         CircuitSolverProbe::inductors (s)[0].fluxPrev = 1e-5;
         CircuitSolverProbe::inductors (s)[0].vPrev = 0.2;
         CircuitSolverProbe::halfStep (s) = 0.5 / 96000.0;
         sizeForStamping (s);
         return std::vector<double>{0.3, 0.1, 2e-3};
     }},
    {"linear inductor in dcMode",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode(), b = s.addFixedNode (0.7);
         s.addL (a, b, 10e-3, 0.0, 0.0);
         CircuitSolverProbe::dcMode (s) = true;
         sizeForStamping (s);
         return std::vector<double>{0.3, 2e-3};
     }},
    {"saturating inductor",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode();
         s.addL (a, 0, 1.0, 0.05, 0.01);
         CircuitSolverProbe::inductors (s)[0].fluxPrev = 3e-3;
         CircuitSolverProbe::inductors (s)[0].vPrev = -0.1;
         CircuitSolverProbe::halfStep (s) = 0.5 / 96000.0;
         sizeForStamping (s);
         return std::vector<double>{0.3, 0.008};
     }},
    {"ideal transformer",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode(), b = s.addFixedNode (0.2), c = s.addNode();
         s.addIdeal (a, b, c, 0, 3.0);
         s.addR (c, 0, 600.0, false);
         sizeForStamping (s);
         return std::vector<double>{0.9, 2.1, -1.5e-3};
     }},
    {"transconductor",
     [] (CircuitSolver& s)
     {
         const int p = s.addNode(), nIn = s.addFixedNode (0.1), out = s.addNode();
         s.addTransconductor (p, nIn, out, 0.02, 1e-3);
         s.addTransconductor (out, p, s.addFixedNode (1.0), 0.02, 1e-3); // fixed output: no stamp
         sizeForStamping (s);
         return std::vector<double>{0.13, -0.4};
     }},
    {"clamp leak above and below the knee",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode(), b = s.addNode();
         s.addClampLeak (a, 14.3, 1.3e-5);
         s.addClampLeak (b, 14.3, 1.3e-5);
         sizeForStamping (s);
         return std::vector<double>{15.5, -13.0};
     }},
    {"buffer",
     [] (CircuitSolver& s)
     {
         const int in = s.addNode(), out = s.addNode();
         s.addBuffer (in, out, 0, 3.0, 12.0, 100.0);
         sizeForStamping (s);
         return std::vector<double>{3.5, 9.0};
     }},
    {"diode",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode(), b = s.addNode();
         s.addDiode (a, b, 2.52e-9, 1.752);
         sizeForStamping (s);
         return std::vector<double>{0.75, 0.2};
     }},
    {"diode on the linear continuation",
     [] (CircuitSolver& s)
     {
         const int a = s.addNode();
         s.addDiode (a, 0, 1e-14, 1.0);
         sizeForStamping (s);
         return std::vector<double>{1.02};
     }},
    {"npn with diffusion charge",
     [] (CircuitSolver& s)
     {
         const int c = s.addNode(), b = s.addNode(), e = s.addNode();
         s.addNpn (c, b, e, transistorModel (false, 100.0, 4e-10));
         CircuitSolverProbe::bjts (s)[0].qPrev = 1e-12;
         CircuitSolverProbe::bjts (s)[0].iqPrev = 1e-6;
         CircuitSolverProbe::rate (s) = 96000.0;
         sizeForStamping (s);
         return std::vector<double>{5.0, 1.62, 1.0};
     }},
    {"pnp with diffusion charge",
     [] (CircuitSolver& s)
     {
         const int c = s.addNode(), b = s.addNode(), e = s.addNode();
         s.addNpn (c, b, e, transistorModel (true, 60.0, 3e-10));
         CircuitSolverProbe::bjts (s)[0].qPrev = -2e-12;
         CircuitSolverProbe::bjts (s)[0].iqPrev = 3e-6;
         CircuitSolverProbe::rate (s) = 96000.0;
         sizeForStamping (s);
         return std::vector<double>{1.0, 4.35, 5.0};
     }},
    {"npn saturated, grounded emitter",
     [] (CircuitSolver& s)
     {
         const int c = s.addNode(), b = s.addNode();
         s.addNpn (c, b, 0, transistorModel (false, 50.0, 0.0));
         sizeForStamping (s);
         return std::vector<double>{0.1, 0.66};
     }},
    {"npn with the Early factor clamped at 0.2",
     [] (CircuitSolver& s)
     {
         const int c = s.addNode(), b = s.addNode(), e = s.addNode();
         s.addNpn (c, b, e, transistorModel (false, 1.0, 4e-10)); // Vbc = 0.9 > 0.8 va
         CircuitSolverProbe::rate (s) = 96000.0;
         sizeForStamping (s);
         return std::vector<double>{-0.3, 0.6, 0.05};
     }},
    {"pnp in dcMode",
     [] (CircuitSolver& s)
     {
         const int c = s.addNode(), b = s.addNode(), e = s.addFixedNode (12.0);
         s.addNpn (c, b, e, transistorModel (true, 60.0, 3e-10));
         CircuitSolverProbe::dcMode (s) = true;
         sizeForStamping (s);
         return std::vector<double>{6.0, 11.35};
     }},
};
} // namespace

TEST (CircuitSolverJacobian, MatchesCentralDifferencesForEveryElementKind)
{
    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.name);
        CircuitSolver s;
        const std::vector<double> x0 = fixture.build (s);
        expectJacobianMatchesDifferences (s, x0);
    }
}

TEST (CircuitSolverJacobian, ClampedEarlyFactorDropsTheEarlyTerm)
{
    // Vbc = 0.9 V with va = 1 V: q = max (0.2, 0.1) = 0.2 and the collector current has no
    // If/va term in its Vbc derivative: dIc/dvc = gR (0.2 + 1/betaR).
    CircuitSolver s;
    const int c = s.addNode(), b = s.addFixedNode (0.6), e = s.addFixedNode (0.05);
    auto m = transistorModel (false, 1.0, 0.0);
    s.addNpn (c, b, e, m);
    sizeForStamping (s);
    CircuitSolverProbe::x (s) = {-0.3};
    CircuitSolverProbe::assembleCurrent (s);
    const double gR = m.is * std::exp (0.9 / 0.02585) / 0.02585;
    EXPECT_NEAR (CircuitSolverProbe::jac (s)[0], gR * (0.2 + 1.0 / m.betaR) + CircuitSolverProbe::gmin (s),
                 1e-12 * gR);
}

TEST (CircuitSolverJacobian, LinearPrecomputationEqualsFullStamping)
{
    // Every element kind in one prepared circuit, stepped so that every history is non-zero.
    CircuitSolver s;
    const int in = s.addFixedNode (0.0), vcc = s.addFixedNode (12.0);
    const int n1 = s.addNode(), b = s.addNode(), c = s.addNode(), e = s.addNode(), t = s.addNode(),
              o = s.addNode(), l = s.addNode();
    s.addR (in, n1, 1000.0, false);
    s.addC (n1, b, 10e-6);
    s.addR (vcc, b, 47e3, false);
    s.addR (b, 0, 10e3, false);
    s.addR (vcc, c, 4700.0, false);
    s.addR (e, 0, 1000.0, true);
    s.addC (e, 0, 22e-6);
    CircuitSolver::NpnModel m = transistorModel (false, 100.0, 4e-10);
    m.cbe = 20e-12;
    m.cbc = 4e-12;
    s.addNpn (c, b, e, m);
    s.addIdeal (c, vcc, t, 0, 0.5);
    s.addR (t, 0, 600.0, false);
    s.addL (t, l, 5e-3, 0.0, 0.0);
    s.addL (l, 0, 0.5, 0.02, 5e-3);
    s.addDiode (t, o, 2.52e-9, 1.752);
    s.addDiode (o, t, 2.52e-9, 1.752);
    s.addR (o, 0, 10e3, false);
    s.addTransconductor (t, 0, o, 1e-3, 1e-4);
    s.addClampLeak (o, 14.3, 1.3e-5);
    s.addBuffer (o, n1, 0, 0.1, 12.0, 1e5);
    ASSERT_TRUE (s.prepare (96000.0));
    ASSERT_TRUE (CircuitSolverProbe::linearReady (s));

    for (int j = 0; j < 64; ++j)
    {
        CircuitSolverProbe::nodeVoltage (s)[(size_t)in] = 0.3 * std::sin (0.05 * j);
        s.step();
    }
    CircuitSolverProbe::resistors (s)[4].g = 1.0 / 330.0; // the variable emitter resistor

    std::mt19937 rng (7);
    std::uniform_real_distribution<double> jitter (-0.05, 0.05);
    const size_t n = (size_t)s.numUnknowns();
    for (int trial = 0; trial < 4; ++trial)
    {
        SCOPED_TRACE (trial);
        std::vector<double> x0 = CircuitSolverProbe::x (s);
        for (size_t i = 0; i < (size_t)CircuitSolverProbe::voltageUnknowns (s); ++i)
            x0[i] += jitter (rng);
        CircuitSolverProbe::nodeVoltage (s)[(size_t)in] = jitter (rng);

        CircuitSolverProbe::x (s) = x0;
        CircuitSolverProbe::linearReady (s) = true;
        CircuitSolverProbe::assembleCurrent (s);
        const std::vector<double> fLinear = CircuitSolverProbe::f (s),
                                  jacLinearPath = CircuitSolverProbe::jac (s);
        CircuitSolverProbe::linearReady (s) = false;
        CircuitSolverProbe::assembleCurrent (s);
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR (fLinear[i], CircuitSolverProbe::f (s)[i],
                         1e-12 * (1.0 + std::abs (CircuitSolverProbe::f (s)[i])));
            for (size_t k = 0; k < n; ++k)
                EXPECT_NEAR (jacLinearPath[i * n + k], CircuitSolverProbe::jac (s)[i * n + k],
                             1e-12 * (1.0 + std::abs (CircuitSolverProbe::jac (s)[i * n + k])));
        }
        expectJacobianMatchesDifferences (s, x0);
    }
}

// The buffers' soft limit s = (1 + h^8)^(-1/8) through three square roots and a division: within
// 2 ulp of the value from long double pow, and exact where every root is exact.
TEST (CircuitSolverJacobian, BufferLimitRootWithinTwoUlp)
{
    const double ys[] = {1.0 + 0x1p-52, 1.0 + 1e-9, 1.5, 2.0, 3.0, 17.0, 1e4, 123456.789, 1e30, 1e300};
    for (const double y : ys)
    {
        SCOPED_TRACE (y);
        const double exact = (double)std::pow ((long double)y, -0.125L);
        const double ulp = std::nextafter (exact, 2.0 * exact) - exact;
        EXPECT_NEAR (circuit_detail::inverseEighthRoot (y), exact, 2.0 * ulp);
        // The two-lane form gives each lane the scalar form's bits.
        const dsp::Double2 lanes = circuit_detail::inverseEighthRoot (dsp::Double2::make (y, 1.0 / y + 1.0));
        EXPECT_EQ (lanes.lane0(), circuit_detail::inverseEighthRoot (y));
        EXPECT_EQ (lanes.lane1(), circuit_detail::inverseEighthRoot (1.0 / y + 1.0));
    }
    EXPECT_EQ (circuit_detail::inverseEighthRoot (1.0), 1.0);
    EXPECT_EQ (circuit_detail::inverseEighthRoot (256.0), 0.5);
    EXPECT_EQ (circuit_detail::inverseEighthRoot (0x1p80), 0x1p-10);
}
