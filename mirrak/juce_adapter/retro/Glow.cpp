/*
 * Builds a neon line by stroking one path several times, from wide and faint to narrow and strong,
 * and strokes plain gauge arcs without any glow.
 */
#include "mirrak/juce_adapter/retro/Glow.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <cmath>

namespace mirrak::juce_adapter::retro
{
void glowStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float intensity)
{
    if (!glowEnabled)
    {
        g.setColour (colour);
        g.strokePath (
            path, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    struct Halo
    {
        float widthFactor, alphaFactor;
    };
    static constexpr Halo halos[] = {{7.4f, 1.0f}, {5.8f, 2.0f}, {4.2f, 3.0f}, {2.6f, 4.0f}};
    const float a = 0.05f * intensity;
    const auto stroke = [&] (float w, juce::Colour c)
    {
        g.setColour (c);
        g.strokePath (path,
                      juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Widest first: the translucent halos overlap, so the glow grows denser towards the core drawn
    // over them.
    for (const auto& halo : halos)
        stroke (halo.widthFactor * width, withAlpha (colour, halo.alphaFactor * a));
    stroke (width, colour);
    // withAlpha replaces the alpha instead of scaling it, so even a faint colour gets a highlight
    // at 0xE6.
    stroke (0.35f * width, colour.brighter (0.7f).withAlpha (static_cast<juce::uint8> (0xE6)));
}

void ArcGauge::operator() (float from, float to, float radius, float width, juce::Colour colour) const
{
    // JUCE measures arc angles clockwise from the top, so position 0 becomes -pi/2 (left) and 0.25
    // becomes -pi/4. Finite positions are not clamped.
    const auto angle = [] (float position)
    { return (std::isfinite (position) ? position - 0.5f : -0.5f) * juce::MathConstants<float>::pi; };
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, angle (from), angle (to), true);
    graphics.setColour (colour);
    graphics.strokePath (
        arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace mirrak::juce_adapter::retro
