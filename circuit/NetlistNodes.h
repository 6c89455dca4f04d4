#pragma once

#include "circuit/CircuitSolver.h"

#include <cassert>
#include <initializer_list>
#include <utility>

/** A node held at a fixed voltage: node number and volts. */
using FixedNode = std::pair<int, double>;

/**
    Creates nodes 1 ... count in ascending number on a freshly built solver: a node listed in
    fixed gets its voltage, every other node is free. Creating every node before the elements
    gives the numbering of the netlist tables, where op-amp internal nodes carry numbers above
    the nodes wired around them.
*/
inline void createNodes (CircuitSolver& solver, int count, std::initializer_list<FixedNode> fixed)
{
    for (int node = 1; node <= count; ++node)
    {
        const FixedNode* held = nullptr;

        for (const auto& f : fixed)
            if (f.first == node)
                held = &f;

        [[maybe_unused]] const int created =
            held != nullptr ? solver.addFixedNode (held->second) : solver.addNode();
        assert (created == node);
    }
}
