#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A logarithmic range from min to max (both positive, min < max): normalised v maps to
    min * (max / min)^v, a value x back to ln(x / min) / ln(max / min), clamped to [0, 1] so that
    out-of-range or non-positive values land on an end instead of yielding NaN. No snapping.
*/
juce::NormalisableRange<float> makeLogRange (float min, float max);

/** The choice texts shared by several parameters, in index order. */
namespace choiceLists
{
juce::StringArray oversampling();
juce::StringArray oversamplingFilter();
juce::StringArray slope();
juce::StringArray mode();
juce::StringArray shelfType();
juce::StringArray midType();
juce::StringArray preampType();
juce::StringArray pad();
} // namespace choiceLists
