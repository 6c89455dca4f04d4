#include "circuit/kernels/StampKernelWriter.h"

#include <sstream>
#include <vector>

std::string StampKernelWriter::write (const CircuitSolver& solver, const std::string& name)
{
    std::ostringstream o;
    const std::vector<int> signature = solver.stampSignature();
    o << "static const int " << name << "Signature[] = {";
    for (std::size_t i = 0; i < signature.size(); ++i)
        o << (i % 16 == 0 ? "\n    " : " ") << signature[i] << ",";
    o << "\n};\n\n";

    // A node's value (its unknown, or the fixed voltage), and whether it has a row and a column.
    const auto unknownOf = [&] (int node) { return solver.nodeUnknown[(std::size_t)node]; };
    const auto value = [&] (int node)
    {
        const int u = unknownOf (node);
        return u >= 0 ? "x[" + std::to_string (u) + "]" : "nv[" + std::to_string (node) + "]";
    };
    // f of a node's row += v (nothing for a fixed node).
    const auto addF = [&] (int node, const std::string& v)
    {
        const int u = unknownOf (node);
        if (u >= 0)
            o << "        f[" << u << "] += " << v << ";\n";
    };
    // The next matrix term, at row and column unknowns (-1: skipped, its position still counted).
    int term = 0;
    const auto addTerm = [&] (int rowUnknown, int colUnknown, const std::string& v)
    {
        if (rowUnknown >= 0 && colUnknown >= 0)
            o << "        stampTerm<terms> (m, s, " << term << ", " << v << ");\n";
        ++term;
    };
    const auto addJ = [&] (int rowNode, int colNode, const std::string& v)
    { addTerm (unknownOf (rowNode), unknownOf (colNode), v); };
    const auto branchCurrent = [&] (int a, int b, const std::string& i, const std::string& g)
    {
        addF (a, i);
        addF (b, "-" + i);
        addJ (a, a, g);
        addJ (a, b, "-" + g);
        addJ (b, a, "-" + g);
        addJ (b, b, g);
    };

    o << "template <StampTerms terms, bool model>\nstatic void " << name
      << "Body (StampArgs& a) noexcept\n{\n"
      << "    const double* const x = a.x;\n    [[maybe_unused]] const double* const nv = a.nodeVoltage;\n"
      << "    double* const f = a.f;\n    [[maybe_unused]] double* const m = a.matrix;\n"
      << "    [[maybe_unused]] const int* const s = a.slots;\n"
      << "    [[maybe_unused]] device_stamps::JunctionLimits& limits = *a.limits;\n";

    // The tanh of every saturating inductor and, but for the op-amp model, of every
    // transconductor, two at a time, before the stamps (tanhRational gives each lane the bits of
    // tanhOf whatever its partner).
    std::vector<std::string> inductorArguments, transconductorArguments;
    std::vector<int> transconductorTanh (solver.transconductors.size(), -1),
        inductorTanh (solver.inductors.size(), -1);
    for (std::size_t k = 0; k < solver.transconductors.size(); ++k)
    {
        const auto& g = solver.transconductors[k];
        if (unknownOf (g.out) < 0)
            continue;
        transconductorTanh[k] = (int)transconductorArguments.size();
        transconductorArguments.push_back ("device_stamps::transconductorArgument (a.transconductors["
                                           + std::to_string (k) + "], " + value (g.inP) + ", " + value (g.inN)
                                           + ")");
    }
    for (std::size_t k = 0; k < solver.inductors.size(); ++k)
    {
        const auto& l = solver.inductors[k];
        if (!(l.iSat > 0.0))
            continue;
        inductorTanh[k] = (int)inductorArguments.size();
        inductorArguments.push_back ("x[" + std::to_string (l.branch) + "] / a.inductors["
                                     + std::to_string (k) + "].iSat");
    }
    const auto tanhPairs =
        [&] (const std::vector<std::string>& arguments, const std::string& prefix, bool always)
    {
        for (std::size_t j = 0; j < arguments.size(); j += 2)
        {
            o << "    [[maybe_unused]] const dsp::Double2 " << prefix << j / 2 << " = "
              << (always ? "" : "model ? dsp::Double2::broadcast (0.0) : ") << "dsp::tanhRational (";
            if (j + 1 < arguments.size())
                o << "dsp::Double2::make (" << arguments[j] << ",\n        " << arguments[j + 1] << "));\n";
            else
                o << "dsp::Double2::broadcast (" << arguments[j] << "));\n";
        }
    };
    tanhPairs (inductorArguments, "tanhL", true);
    tanhPairs (transconductorArguments, "tanhG", false);
    const auto tanhOf = [] (const char* prefix, int j)
    { return prefix + std::to_string (j / 2) + (j % 2 == 0 ? ".lane0()" : ".lane1()"); };

    for (const int k : solver.variableResistors)
    {
        const auto& r = solver.resistors[(std::size_t)k];
        o << "    {\n        const double g = a.resistors[" << k << "].g;\n"
          << "        const double i = g * (" << value (r.a) << " - " << value (r.b) << ");\n";
        if (solver.switchesFolded && r.switched)
        {
            addF (r.a, "i");
            addF (r.b, "-i");
        }
        else
        {
            branchCurrent (r.a, r.b, "i", "g");
        }
        o << "    }\n";
    }

    for (std::size_t k = 0; k < solver.inductors.size(); ++k)
    {
        const auto& l = solver.inductors[k];
        if (!(l.iSat > 0.0))
            continue;
        const int br = l.branch;
        o << "    {\n        const double i = x[" << br << "];\n";
        addF (l.a, "i");
        addF (l.b, "-i");
        addTerm (unknownOf (l.a), br, "1.0");
        addTerm (unknownOf (l.b), br, "-1.0");
        o << "        const auto row = device_stamps::saturatedInductorRow (a.inductors[" << k << "], i, "
          << tanhOf ("tanhL", inductorTanh[k]) << ", " << value (l.a) << " - " << value (l.b)
          << ", a.halfStep);\n"
          << "        f[" << br << "] += row.residual;\n";
        addTerm (br, br, "row.slope");
        addTerm (br, unknownOf (l.a), "-a.halfStep");
        addTerm (br, unknownOf (l.b), "a.halfStep");
        o << "    }\n";
    }

    // The diodes' junction voltages, limited, and their exponentials two at a time.
    const std::size_t diodeCount = solver.diodes.size();
    for (std::size_t k = 0; k < diodeCount; ++k)
    {
        const auto& d = solver.diodes[k];
        o << "    const double diodeU" << k << " = device_stamps::diodeVoltage (a.diodes[" << k << "], "
          << value (d.a) << ", " << value (d.b) << ");\n    const double diodeAt" << k << " = limits.at ("
          << k << ", diodeU" << k << ");\n";
    }
    for (std::size_t k = 0; k < diodeCount; k += 2)
    {
        const std::size_t other = k + 1 < diodeCount ? k + 1 : k;
        o << "    CircuitSolver::LimExp diodeE" << k << ", diodeE" << k + 1 << ";\n"
          << "    device_stamps::limexpPair (diodeAt" << k << ", diodeAt" << other << ", diodeE" << k
          << ", diodeE" << k + 1 << ");\n";
    }
    for (std::size_t k = 0; k < diodeCount; ++k)
    {
        const auto& d = solver.diodes[k];
        o << "    {\n        const auto b = device_stamps::diodeFromExp (a.diodes[" << k << "], diodeU" << k
          << ", diodeAt" << k << ", diodeE" << k << ");\n";
        branchCurrent (d.a, d.b, "b.current", "b.conductance");
        o << "    }\n";
    }

    for (std::size_t k = 0; k < solver.transconductors.size(); ++k)
    {
        const auto& g = solver.transconductors[k];
        const int out = unknownOf (g.out);
        if (out < 0)
            continue;
        o << "    {\n        const auto t = model ? device_stamps::modelTransconductor (a.transconductors["
          << k << "], (double)a.modelClamp[" << k << "], " << value (g.inP) << ", " << value (g.inN) << ")\n"
          << "                             : device_stamps::transconductorFromTanh (a.transconductors[" << k
          << "], " << tanhOf ("tanhG", transconductorTanh[k]) << ");\n"
          << "        f[" << out << "] -= t.current;\n";
        addJ (g.out, g.inP, "-t.slope");
        addJ (g.out, g.inN, "t.slope");
        o << "    }\n";
    }

    for (std::size_t k = 0; k < solver.clampLeaks.size(); ++k)
    {
        const int u = unknownOf (solver.clampLeaks[k].node);
        if (u < 0)
            continue;
        o << "    {\n        const auto b = model ? device_stamps::modelClampLeak (a.clampLeaks[" << k
          << "], (double)a.modelLeakClamp[" << k << "], x[" << u << "])\n"
          << "                             : device_stamps::clampLeak (a.clampLeaks[" << k << "], x[" << u
          << "]);\n"
          << "        f[" << u << "] += b.current;\n";
        addTerm (u, u, "b.conductance");
        o << "    }\n";
    }

    // The buffers' laws two at a time (but for the op-amp model's), then their stamps in order.
    std::vector<std::size_t> stamped;
    for (std::size_t k = 0; k < solver.buffers.size(); ++k)
        if (unknownOf (solver.buffers[k].out) >= 0)
            stamped.push_back (k);
    const auto bufferArguments = [&] (std::size_t k)
    {
        const auto& b = solver.buffers[k];
        return value (b.in) + ", " + value (b.ref);
    };
    for (std::size_t j = 0; j < stamped.size(); j += 2)
    {
        const std::size_t k0 = stamped[j], k1 = j + 1 < stamped.size() ? stamped[j + 1] : k0;
        const std::string o0 = "out" + std::to_string (k0), o1 = "out" + std::to_string (k1);
        o << "    {\n        device_stamps::BufferOutput " << o0;
        if (k1 != k0)
            o << ", " << o1;
        o << ";\n        if constexpr (model)\n        {\n";
        for (const std::size_t k : {k0, k1})
        {
            o << "            out" << k << " = device_stamps::modelBuffer (a.buffers[" << k
              << "], a.modelBufferAt[" << k << "], " << bufferArguments (k) << ");\n";
            if (k1 == k0)
                break;
        }
        o << "        }\n        else\n        {\n";
        if (k1 != k0)
            o << "            device_stamps::bufferOutputPair (a.buffers[" << k0 << "], "
              << bufferArguments (k0) << ", a.buffers[" << k1 << "], " << bufferArguments (k1) << ", " << o0
              << ", " << o1 << ");\n";
        else
            o << "            " << o0 << " = device_stamps::bufferOutput (a.buffers[" << k0
              << "], device_stamps::bufferDrive (a.buffers[" << k0 << "], " << bufferArguments (k0)
              << "));\n";
        o << "        }\n";
        for (const std::size_t k : {k0, k1})
        {
            const auto& b = solver.buffers[k];
            const int out = unknownOf (b.out);
            o << "        f[" << out << "] -= out" << k << ".current;\n";
            addJ (b.out, b.in, "-out" + std::to_string (k) + ".slope");
            addJ (b.out, b.ref, "out" + std::to_string (k) + ".slope");
            if (k1 == k0)
                break;
        }
        o << "    }\n";
    }

    const std::size_t firstBjtJunction = solver.diodes.size();
    for (std::size_t k = 0; k < solver.bjts.size(); ++k)
    {
        const auto& q = solver.bjts[k];
        const bool charge = q.model.tauF > 0.0;
        o << "    {\n        const auto t = device_stamps::transistor (a.bjts[" << k << "], " << value (q.b)
          << ", " << value (q.c) << ", " << value (q.e) << ", " << (charge ? "true" : "false")
          << ", a.rate, limits, " << firstBjtJunction + 2 * k << ");\n"
          << "        const double p = t.p;\n";
        addF (q.c, "p * t.ic");
        addF (q.b, "p * t.ib");
        addF (q.e, "-p * (t.ic + t.ib)");
        addJ (q.c, q.b, "t.dIcBe + t.dIcBc");
        addJ (q.c, q.c, "-t.dIcBc");
        addJ (q.c, q.e, "-t.dIcBe");
        addJ (q.b, q.b, "t.dIbBe + t.dIbBc");
        addJ (q.b, q.c, "-t.dIbBc");
        addJ (q.b, q.e, "-t.dIbBe");
        addJ (q.e, q.b, "-(t.dIcBe + t.dIcBc + t.dIbBe + t.dIbBc)");
        addJ (q.e, q.c, "t.dIcBc + t.dIbBc");
        addJ (q.e, q.e, "t.dIcBe + t.dIbBe");
        if (charge)
        {
            addF (q.b, "p * t.iq");
            addF (q.e, "-p * t.iq");
            addJ (q.b, q.b, "t.gq");
            addJ (q.b, q.e, "-t.gq");
            addJ (q.e, q.b, "-t.gq");
            addJ (q.e, q.e, "t.gq");
        }
        o << "    }\n";
    }
    o << "}\n\n";

    o << "static void " << name << "Stamp (StampArgs& a) noexcept\n{\n    " << name
      << "Body<StampTerms::addToMatrix, false> (a);\n}\n\n"
      << "static void " << name << "Residual (StampArgs& a) noexcept\n{\n    " << name
      << "Body<StampTerms::none, false> (a);\n}\n\n"
      << "static void " << name << "ResidualAndTerms (StampArgs& a) noexcept\n{\n    " << name
      << "Body<StampTerms::store, false> (a);\n}\n\n"
      << "static void " << name << "ModelStamp (StampArgs& a) noexcept\n{\n    " << name
      << "Body<StampTerms::addToMatrix, true> (a);\n}\n\n"
      << "const StampKernel " << name << "{\"" << name << "\", " << name << "Signature, sizeof (" << name
      << "Signature) / sizeof (int), " << name << "Stamp, " << name << "Residual, " << name
      << "ResidualAndTerms, " << name << "ModelStamp};\n";
    return o.str();
}
