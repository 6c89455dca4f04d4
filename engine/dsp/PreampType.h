#pragma once

#include <algorithm>

namespace dsp
{

/** The preamp type, numbered as the "preampType" choices. The block path keeps the raw choice
    index as an int (any value outside 0..4 runs the Brit chain); the conversions to the other
    orders in use live here. */
enum class PreampType : int
{
    off = 0,
    brit = 1,
    nType = 2,
    fsf = 3,
    aType = 4
};

/** The choice index of a type. */
constexpr int toIndex (PreampType type) noexcept
{
    return static_cast<int> (type);
}

/** True for the four types that have a circuit (1 Brit to 4 A-Type). */
constexpr bool hasCircuit (int type) noexcept
{
    return type >= toIndex (PreampType::brit) && type <= toIndex (PreampType::aType);
}

/** Index of a type in the circuits' preparation order (N-Type, Brit, FSF, A-Type), the order of
    PreampEngine::circuitReady; -1 for a type without a circuit. */
constexpr int circuitIndex (int type) noexcept
{
    switch (static_cast<PreampType> (type))
    {
        case PreampType::nType:
            return 0;
        case PreampType::brit:
            return 1;
        case PreampType::fsf:
            return 2;
        case PreampType::aType:
            return 3;
        case PreampType::off:
        default:
            return -1;
    }
}

/** Index of a type in the reduced model's tables (Brit, N-Type, FSF, A-Type): 0 for type <= 0,
    else min(type, 4) - 1. */
constexpr int reducedModelIndex (int type) noexcept
{
    return type <= 0 ? 0 : std::min (type, toIndex (PreampType::aType)) - 1;
}

} // namespace dsp
