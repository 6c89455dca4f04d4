#include "mirrak/knobs/Drawers.h"

#define MIRRAK_KNOB_DRAWER_ENTRY(code) &draw##code,

namespace mirrak::juce_adapter::knobs
{
const KnobDrawerTable<Ctx> drawers{nullptr, // Brit: drawn by the knob widget
                                   MIRRAK_KNOB_STYLE_CODES (MIRRAK_KNOB_DRAWER_ENTRY)};
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
const KnobDrawerTable<Ctx> drawers{nullptr, // Brit: drawn by the knob widget
                                   MIRRAK_KNOB_STYLE_CODES (MIRRAK_KNOB_DRAWER_ENTRY)};
} // namespace mirrak::juce_adapter::knobs_flat

#undef MIRRAK_KNOB_DRAWER_ENTRY
