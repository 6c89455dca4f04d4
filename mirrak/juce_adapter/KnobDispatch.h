#pragma once

// Which knob drawer paints a knob: the family (shaded or flat) and the style id.

#include <juce_core/juce_core.h>

namespace mirrak::juce_adapter
{
/** The drawer a knob style text resolves to: entry id of knobs_flat::drawers when flat, else of
    knobs::drawers. Id 0 means the knob widget draws its own console knob. */
struct KnobDispatch
{
    bool flat;
    int id;
};

/** Resolves a knob's effective style text. The flat family is chosen when useFlatKnobs is set,
    when the text begins with "flat_", or when it is exactly "flat" (which names "Brit"). The text
    is then resolved with findStyle; an unknown name, and a style whose drawer in the chosen
    family is missing, give id 0. */
KnobDispatch resolveKnobStyle (const juce::String& styleText);
} // namespace mirrak::juce_adapter
