#pragma once

// The few graphics calls whose JUCE 7 form differs from what the drawing code is written for.
// Everything that depends on the JUCE version stays in this header.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>

namespace mirrak::juce_adapter
{
/** Converts an opacity to an alpha byte: 0 at or below 0 (and for NaN), 255 at or above 1, else
    255 q rounded to the nearest integer. Colour::withAlpha (float) follows the same rule but
    asserts outside 0..1 in debug builds. */
inline std::uint8_t alphaByte (float q) noexcept
{
    if (!(q > 0.0f))
        return 0;
    if (q >= 1.0f)
        return 255;
    return static_cast<std::uint8_t> (std::lround (255.0f * q));
}

/** The colour with its alpha replaced by alphaByte (q); any q is accepted. */
inline juce::Colour withAlpha (juce::Colour c, float q) noexcept
{
    return c.withAlpha (static_cast<juce::uint8> (alphaByte (q)));
}

/** A bold font of the given height (a font-options record with a bold style in later JUCE). */
inline juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

/** A plain font of the given height. */
inline juce::Font plainFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}
} // namespace mirrak::juce_adapter
