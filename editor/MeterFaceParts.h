#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** Pieces shared by the level panel's face drawers: the face rectangle (12, 44, F, 80) on the
    panel's canvas and the small drawing steps both families of faces use. */
namespace meterface
{
inline constexpr float faceX = 12.0f, faceY = 44.0f, faceH = 80.0f;

/** The colour argb with its alpha set to a (0 to 255). */
inline juce::Colour alpha (juce::uint32 argb, int a)
{
    return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (a));
}

/** A held peak of holdDb on the faces' -48..0 dB scale, as a fraction 0..1; 0 when none is held. */
inline float holdFraction (float holdDb)
{
    return std::isfinite (holdDb) ? juce::jlimit (0.0f, 1.0f, (holdDb + 48.0f) / 48.0f) : 0.0f;
}

inline void line (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width,
                  juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine ({a, b}, width);
}
} // namespace meterface
