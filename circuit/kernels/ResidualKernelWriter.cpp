#include "circuit/kernels/ResidualKernelWriter.h"

#include <sstream>

std::string ResidualKernelWriter::write (const CircuitSolver& solver, const std::string& name)
{
    std::ostringstream o;
    const std::vector<int> signature = solver.residualSignature();
    o << "static const int " << name << "Signature[] = {";
    for (std::size_t i = 0; i < signature.size(); ++i)
        o << (i % 16 == 0 ? "\n    " : " ") << signature[i] << ",";
    o << "\n};\n\n";

    // Row by row: sum = constant; sum += value * x for each entry of the row, in order.
    const auto& entries = solver.linearEntries();
    o << "static void " << name
      << "Sum (const double* v, const double* sv, const double* c, const double* x, "
      << "const double* nv, double* f) noexcept\n{\n    (void)sv;\n    (void)nv;\n";
    std::size_t k = 0;
    for (int r = 0; r < solver.numUnknowns(); ++r)
    {
        o << "    f[" << r << "] = c[" << r << "]";
        for (; k < entries.size() && entries[k].row == r; ++k)
            o << " + v[" << k << "] * x[" << entries[k].col << "]";
        o << ";\n";
    }
    const auto& sources = solver.fixedNodeEntries();
    for (std::size_t s = 0; s < sources.size(); ++s)
        o << "    f[" << sources[s].row << "] += sv[" << s << "] * nv[" << sources[s].col << "];\n";
    o << "}\n\n";

    o << "const ResidualKernel " << name << "{\"" << name << "\", " << name << "Signature, sizeof (" << name
      << "Signature) / sizeof (int), " << name << "Sum};\n";
    return o.str();
}
