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

/** Whether the framework's gradient tables (ColourGradient::createLookupTable) tween the stop
    colours un-premultiplied and premultiply each entry, as JUCE does from 7.0.6 on; JUCE 7.0.5
    tweens the premultiplied stops. The two differ wherever a stop is translucent. */
inline constexpr bool gradientTweensUnpremultiplied =
    JUCE_MAJOR_VERSION * 10000 + JUCE_MINOR_VERSION * 100 + JUCE_BUILDNUMBER >= 70006;

/** A gradient stop as the framework's gradient table tweens it (see above). */
inline juce::PixelARGB gradientStopPixel (juce::Colour c) noexcept
{
    return gradientTweensUnpremultiplied
               ? juce::PixelARGB (c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue())
               : c.getPixelARGB();
}

/** The default sans-serif font of the given height and style flags (juce::Font::bold, ...) with
    the platform's own font metrics, which JUCE 7 uses: JUCE 8's font options default to its
    portable metrics (TypefaceMetricsKind::portable), under which the same height gives other
    glyph sizes and every text would move. */
inline juce::Font sansFont (float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, styleFlags)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, styleFlags);
#endif
}

/** A bold font of the given height. */
inline juce::Font boldFont (float height)
{
    return sansFont (height, juce::Font::bold);
}

/** A plain font of the given height. */
inline juce::Font plainFont (float height)
{
    return sansFont (height, juce::Font::plain);
}

/** The width of text set on one line in font, in the font's units: the sum of its glyphs'
    advances. */
inline float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace mirrak::juce_adapter
