#pragma once

#include <array>

// The 45 parameters in creation order; each entry expands to its ID constant, its place in
// paramIds::all and its index in paramIndex.
#define CORVANE_PARAMETERS(X)                                                                                \
    X (oversampleMode)                                                                                       \
    X (oversampleFilter)                                                                                     \
    X (harmonic2nd)                                                                                          \
    X (harmonic3rd)                                                                                          \
    X (harmonic4th)                                                                                          \
    X (harmonic5th)                                                                                          \
    X (lcFreq)                                                                                               \
    X (lcQ)                                                                                                  \
    X (lcSlope)                                                                                              \
    X (lcMode)                                                                                               \
    X (lcBypass)                                                                                             \
    X (hcFreq)                                                                                               \
    X (hcQ)                                                                                                  \
    X (hcSlope)                                                                                              \
    X (hcMode)                                                                                               \
    X (hcBypass)                                                                                             \
    X (lowFreq)                                                                                              \
    X (lowGain)                                                                                              \
    X (lowType)                                                                                              \
    X (lowMode)                                                                                              \
    X (lowBypass)                                                                                            \
    X (mid1Freq)                                                                                             \
    X (mid1Gain)                                                                                             \
    X (mid1Q)                                                                                                \
    X (mid1Type)                                                                                             \
    X (mid1Mode)                                                                                             \
    X (mid1Bypass)                                                                                           \
    X (mid2Freq)                                                                                             \
    X (mid2Gain)                                                                                             \
    X (mid2Q)                                                                                                \
    X (mid2Type)                                                                                             \
    X (mid2Mode)                                                                                             \
    X (mid2Bypass)                                                                                           \
    X (highFreq)                                                                                             \
    X (highGain)                                                                                             \
    X (highType)                                                                                             \
    X (highMode)                                                                                             \
    X (highBypass)                                                                                           \
    X (preampType)                                                                                           \
    X (preampPad)                                                                                            \
    X (preampGain)                                                                                           \
    X (preampBypass)                                                                                         \
    X (preampCircuit)                                                                                        \
    X (preampHQ)                                                                                             \
    X (outputGain)

/** The string IDs of the 45 parameters, shared by the engine, the editor and the saved state. */
namespace paramIds
{
#define CORVANE_ID(name) inline constexpr const char* name = #name;
CORVANE_PARAMETERS (CORVANE_ID)
#undef CORVANE_ID

/** Every ID in creation order. */
#define CORVANE_ENTRY(name) name,
inline constexpr std::array all{CORVANE_PARAMETERS (CORVANE_ENTRY)};
#undef CORVANE_ENTRY

} // namespace paramIds

/** The creation index of every parameter, named like its ID. */
namespace paramIndex
{
#define CORVANE_INDEX(name) name,
enum : std::size_t
{
    CORVANE_PARAMETERS (CORVANE_INDEX) count
};
#undef CORVANE_INDEX
static_assert (count == 45);
} // namespace paramIndex

// The editor's preferences, kept as root properties of the parameter tree: the only root
// properties the program knows. The editor reads and writes them; the save keeps them longest.
#define CORVANE_PREFERENCES(X)                                                                               \
    X (consoleEditorWidth)                                                                                   \
    X (consoleEditorHeight)                                                                                  \
    X (lookTrigger)                                                                                          \
    X (lookFaceplate)                                                                                        \
    X (lookPlate)                                                                                            \
    X (knobStyle)                                                                                            \
    X (meterFace)                                                                                            \
    X (faderStyle)                                                                                           \
    X (glow)                                                                                                 \
    X (flatKnobs)                                                                                            \
    X (spectrum)                                                                                             \
    X (lookTable)

/** The names of the editor's preferences, shared by the engine, the editor and the saved state. */
namespace prefIds
{
#define CORVANE_ID(name) inline constexpr const char* name = #name;
CORVANE_PREFERENCES (CORVANE_ID)
#undef CORVANE_ID

/** Every preference name. */
#define CORVANE_ENTRY(name) name,
inline constexpr std::array all{CORVANE_PREFERENCES (CORVANE_ENTRY)};
#undef CORVANE_ENTRY
static_assert (all.size() == 12);
} // namespace prefIds
