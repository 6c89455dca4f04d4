#pragma once

#include "engine/dsp/CompressedTable.h"

#include <array>

namespace dsp
{
/**
    A piecewise-linear curve with its exact antiderivative, on the clipper's compressed axis
    x_i = t_i / (1 - |t_i|), t_i = i / 1040 - 64/65 (x from -64 to 64). The antiderivative is 0
    at x_1024 = 0. Used by CurveADAA; 64-byte aligned so a curve shares no cache line.
*/
struct alignas (64) IntegratedCurve
{
    std::array<double, compressedTableSize> points{};     ///< x_i; points[0] = -64, points[2048] = 64
    std::array<double, compressedTableSize> values{};     ///< curve at the points
    std::array<double, compressedTableSize> integrals{};  ///< antiderivative at the points
    std::array<double, compressedTableSize - 1> slopes{}; ///< slope of each segment
    double limit = 64.0;
    double offset = 64.0 / 65.0;
    double scale = 1040.0;
};
} // namespace dsp
