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

/** The editor preferences kept as root properties of the parameter tree. */
namespace prefIds
{
inline constexpr std::array<const char*, 12> all{
    "consoleEditorWidth", "consoleEditorHeight", "lookTrigger", "lookFaceplate", "lookPlate", "knobStyle",
    "meterFace",          "faderStyle",          "glow",        "flatKnobs",     "spectrum",  "lookTable"};
} // namespace prefIds
