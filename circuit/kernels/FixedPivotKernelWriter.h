#pragma once

#include "circuit/FixedPivotLU.h"

#include <string>

/**
    Writes the C++ source of the straight-line solves (a FixedPivotKernel) of one FixedPivotLU's
    schedule: every step of the elimination, the paired elimination, the back substitutions and the
    re-solves with its slots, rows and branches as constants, each operation the one the
    interpreted solve does at that point, in its order. The source defines the functions and a
    FixedPivotKernel named `name` with the schedule's signature; it needs circuit/FixedPivotLanes.h.
    Runs at build time (in the kernel generator); allocates.
*/
class FixedPivotKernelWriter
{
public:
    static std::string write (const FixedPivotLU& lu, const std::string& name);
};
