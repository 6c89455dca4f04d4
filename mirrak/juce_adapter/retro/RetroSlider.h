#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter::retro
{

/** Look of a retro horizontal slider. Values outside 0..4 draw nothing. */
enum class SliderStyle : int
{
    Neon = 0,    ///< glowing track and value line, diamond thumb with a centre dot
    Bar = 1,     ///< 30 bars rising left to right, amber and red at the top end
    Chamfer = 2, ///< chamfered track filled to the value, chamfered thumb
    Wedge = 3,   ///< rising wedge filled to the value, segment lines
    Flat = 4     ///< plain track, fill and knob
};

/**
    Paints a horizontal slider across `bounds` in one of the retro styles. `value` is clamped to
    0..1 (NaN reads as 0); `colour` is the style's accent; `phase` shifts the flicker of the bar
    style's halos. Halos, highlights and the neon dot's glow follow retro::glowEnabled. The graphics
    state is saved around each clipped fill; otherwise the last colour or fill set stays set.
*/
void drawSliderH (juce::Graphics& g, juce::Rectangle<float> bounds, float value, SliderStyle style,
                  juce::Colour colour, float phase);

} // namespace mirrak::juce_adapter::retro
