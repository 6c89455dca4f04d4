#include "circuit/kernels/FixedPivotKernelWriter.h"

#include <sstream>

namespace
{
// a[i] for the values of a solve alone, a + 2 i for a pair's lane 0 (the paired forms load both
// lanes from there).
std::string at (const char* array, int index, int stride = 1)
{
    return std::string (array) + "[" + std::to_string (stride * index) + "]";
}

std::string pairAt (const char* array, int index)
{
    return std::string (array) + " + " + std::to_string (2 * index);
}
} // namespace

std::string FixedPivotKernelWriter::write (const FixedPivotLU& lu, const std::string& name)
{
    using Step = FixedPivotLU::Step;
    using ElimRow = FixedPivotLU::ElimRow;
    const int n = lu.n;
    std::ostringstream o;
    o.precision (17);

    // The signature.
    const std::vector<int> signature = lu.signature();
    o << "static const int " << name << "Signature[] = {";
    for (std::size_t i = 0; i < signature.size(); ++i)
        o << (i % 16 == 0 ? "\n    " : " ") << signature[i] << ",";
    o << "\n};\n\n";

    // One row's updates: a[target] += a[source] * f for the first ones, a[target] += a[product]
    // for the precomputed products.
    auto rowUpdates = [&] (const ElimRow& row, auto&& emit)
    {
        for (int k = row.varBegin; k < row.constEnd; ++k)
            emit (lu.opTarget[(std::size_t)k], lu.opSource[(std::size_t)k], k < row.varEnd);
    };

    //------------------------------------------------------------------------------------------
    // The solve alone: eliminateLane<1> from step 0, then backSubstituteLane<1, 1>.
    o << "static bool " << name
      << "Solve (double* a, double* r, double* inv, const double* fm, const double* fr, "
      << "double* sol) noexcept\n{\n    (void)fm;\n    (void)fr;\n";
    for (int j = 0; j < n; ++j)
    {
        const Step& st = lu.steps[(std::size_t)j];
        o << "    {\n";
        if (st.rowChanges || st.pivotChanges)
            o << "        const double p = " << at ("a", st.pivotSlot) << ";\n";
        if (st.rowChanges)
        {
            o << "        double m = std::abs (p);\n";
            for (int u = st.upperBegin; u < st.upperEnd; ++u)
                o << "        m = std::max (m, std::abs (" << at ("a", lu.upperPairs[(std::size_t)u].slot)
                  << "));\n";
            o << "        if (fixed_pivot_lanes::usableMask (m, std::abs (p)) == 0) [[unlikely]]\n           "
                 " return "
                 "false;\n";
        }
        o << "        const double q = " << (st.pivotChanges ? "1.0 / p" : at ("fr", j)) << ";\n";
        o << "        inv[" << j << "] = q;\n";
        if (st.elimEnd > st.elimBegin)
            o << "        const double pr = " << at ("r", st.pivotRow) << ";\n";
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            const ElimRow& row = lu.elimRows[(std::size_t)e];
            o << "        {\n            const double f = "
              << (row.changes ? "fixed_pivot_lanes::usableMultiplier (" + at ("a", row.slot) + ", q)"
                              : at ("fm", e))
              << ";\n";
            if (row.changes)
                o << "            inv[" << n + e << "] = f;\n";
            o << "            if (f != 0.0) [[likely]]\n            {\n";
            o << "                " << at ("r", row.index) << " += f * pr;\n";
            rowUpdates (row,
                        [&] (int t, int s, bool withFactor)
                        {
                            o << "                " << at ("a", t) << " += " << at ("a", s)
                              << (withFactor ? " * f;\n" : ";\n");
                        });
            o << "            }\n        }\n";
        }
        o << "    }\n";
    }
    // The solution of column position k goes straight to its place in the solution order.
    auto backSubstitute = [&] (int stride, const char* solution)
    {
        const auto placeOf = [&] (int position) { return lu.solutionIndex[(std::size_t)position]; };
        for (int k = n; k-- > 0;)
        {
            const Step& st = lu.steps[(std::size_t)k];
            o << "    {\n        double s = r[" << st.pivotRow << "];\n";
            for (int u = st.upperBegin; u < st.upperEnd; ++u)
                o << "        s -= " << at ("a", lu.upperPairs[(std::size_t)u].slot, stride) << " * "
                  << solution << "[" << placeOf (lu.upperPairs[(std::size_t)u].index) << "];\n";
            o << "        " << solution << "[" << placeOf (k) << "] = s * " << at ("inv", k, stride)
              << ";\n    }\n";
        }
    };
    backSubstitute (1, "sol");
    o << "    return true;\n}\n\n";

    //------------------------------------------------------------------------------------------
    // The paired solve: FixedPivotLU::solvePair's loop, both lanes in one Pair where both take a
    // row, lane by lane where one lane's entry is zero.
    o << "static int " << name << "SolvePair (double* a, double* r, double* inv, const double* fm0, "
      << "const double* fm1, const double* fr0, const double* fr1, double* s, int& passes) noexcept\n{\n";
    o << "    using fixed_pivot_lanes::Pair;\n    using fixed_pivot_lanes::loadPair;\n"
      << "    using fixed_pivot_lanes::storePair;\n    [[maybe_unused]] const Pair zero = {0.0, 0.0};\n"
      << "    (void)fm0;\n    (void)fm1;\n    (void)fr0;\n    (void)fr1;\n    passes = 3;\n";
    int laneTables = 0;
    for (int j = 0; j < n; ++j)
    {
        const Step& st = lu.steps[(std::size_t)j];
        o << "    {\n";
        if (st.rowChanges || st.pivotChanges)
            o << "        const Pair p = loadPair (" << pairAt ("a", st.pivotSlot) << ");\n";
        if (st.rowChanges)
        {
            o << "        Pair m = fixed_pivot_lanes::magnitude (p);\n";
            for (int u = st.upperBegin; u < st.upperEnd; ++u)
                o << "        m = fixed_pivot_lanes::larger (m, fixed_pivot_lanes::magnitude (loadPair ("
                  << pairAt ("a", lu.upperPairs[(std::size_t)u].slot) << ")));\n";
            o << "        passes = fixed_pivot_lanes::usableMask (m, fixed_pivot_lanes::magnitude (p));\n"
              << "        if (passes != 3) [[unlikely]]\n            return " << j << ";\n";
        }
        o << "        const Pair q = "
          << (st.pivotChanges ? std::string ("1.0 / p")
                              : "Pair{fr0[" + std::to_string (j) + "], fr1[" + std::to_string (j) + "]}")
          << ";\n";
        o << "        storePair (" << pairAt ("inv", j) << ", q);\n";
        if (st.elimEnd > st.elimBegin)
            o << "        const Pair pr = loadPair (" << pairAt ("r", st.pivotRow) << ");\n";
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            const ElimRow& row = lu.elimRows[(std::size_t)e];
            o << "        {\n            const Pair f = "
              << (row.changes
                      ? "fixed_pivot_lanes::usableMultiplier (loadPair (" + pairAt ("a", row.slot) + "), q)"
                      : "Pair{fm0[" + std::to_string (e) + "], fm1[" + std::to_string (e) + "]}")
              << ";\n"
              << (row.changes ? "            storePair (" + pairAt ("inv", n + e) + ", f);\n" : std::string())
              << "            const int active = fixed_pivot_lanes::unequalMask (f, zero);\n"
              << "            if (active == 3) [[likely]]\n            {\n";
            o << "                storePair (" << pairAt ("r", row.index) << ", loadPair ("
              << pairAt ("r", row.index) << ") + f * pr);\n";
            rowUpdates (row,
                        [&] (int t, int src, bool withFactor)
                        {
                            o << "                storePair (" << pairAt ("a", t) << ", loadPair ("
                              << pairAt ("a", t) << ") + loadPair (" << pairAt ("a", src) << ")"
                              << (withFactor ? " * f" : "") << ");\n";
                        });
            // A zero entry in one lane leaves that lane's row alone: the other lane alone, from
            // tables of the row's updates.
            const int count = row.constEnd - row.varBegin;
            o << "            }\n            else if (active != 0)\n            {\n";
            if (count > 0)
            {
                o << "                static const int t" << laneTables << "[] = {";
                rowUpdates (row, [&] (int t, int, bool) { o << 2 * t << ", "; });
                o << "};\n                static const int s" << laneTables << "[] = {";
                rowUpdates (row, [&] (int, int src, bool) { o << 2 * src << ", "; });
                o << "};\n";
            }
            o << "                for (int l = 0; l < 2; ++l)\n                {\n"
              << "                    if ((active & (1 << l)) == 0)\n                        continue;\n"
              << "                    const double fl = f[l];\n"
              << "                    r[" << 2 * row.index << " + l] += fl * pr[l];\n";
            if (count > 0)
            {
                o << "                    for (int k = 0; k < " << row.varEnd - row.varBegin << "; ++k)\n"
                  << "                        a[t" << laneTables << "[k] + l] += a[s" << laneTables
                  << "[k] + l] * fl;\n"
                  << "                    for (int k = " << row.varEnd - row.varBegin << "; k < " << count
                  << "; ++k)\n"
                  << "                        a[t" << laneTables << "[k] + l] += a[s" << laneTables
                  << "[k] + l];\n";
                ++laneTables;
            }
            o << "                }\n            }\n        }\n";
        }
        o << "    }\n";
    }
    for (int k = n; k-- > 0;)
    {
        const Step& st = lu.steps[(std::size_t)k];
        o << "    {\n        Pair sum = loadPair (" << pairAt ("r", st.pivotRow) << ");\n";
        for (int u = st.upperBegin; u < st.upperEnd; ++u)
            o << "        sum -= loadPair (" << pairAt ("a", lu.upperPairs[(std::size_t)u].slot)
              << ") * loadPair (" << pairAt ("s", lu.upperPairs[(std::size_t)u].index) << ");\n";
        o << "        storePair (" << pairAt ("s", k) << ", sum * loadPair (" << pairAt ("inv", k)
          << "));\n    }\n";
    }
    o << "    return " << n << ";\n}\n\n";

    //------------------------------------------------------------------------------------------
    // The re-solves: resolveLane<stride> with the multipliers and reciprocal pivots of the last
    // elimination.
    for (const int stride : {1, 2})
    {
        o << "static void " << name << (stride == 1 ? "Resolve" : "ResolveLane")
          << " (const double* a, const double* inv, const double* fm, const double* f, double* r, double* "
             "sol) "
             "noexcept\n{\n    (void)fm;\n";
        o << "    for (int i = 0; i < " << n << "; ++i)\n        r[i] = -f[i];\n";
        for (int j = 0; j < n; ++j)
        {
            const Step& st = lu.steps[(std::size_t)j];
            if (st.elimEnd == st.elimBegin)
                continue;
            o << "    {\n";
            o << "        const double pr = r[" << st.pivotRow << "];\n";
            for (int e = st.elimBegin; e < st.elimEnd; ++e)
            {
                const ElimRow& row = lu.elimRows[(std::size_t)e];
                o << "        {\n            const double g = "
                  << (row.changes ? at ("inv", n + e, stride) : at ("fm", e))
                  << ";\n            if (g != 0.0) [[likely]]\n                r[" << row.index
                  << "] += g * pr;\n        }\n";
            }
            o << "    }\n";
        }
        backSubstitute (stride, "sol");
        o << "}\n\n";
    }

    o << "const FixedPivotKernel " << name << "{\"" << name << "\", " << name << "Signature, sizeof (" << name
      << "Signature) / sizeof (int), " << name << "Solve, " << name << "SolvePair, " << name << "Resolve, "
      << name << "ResolveLane};\n";
    return o.str();
}
