/*
 * Converts the pointer angle back to a 0..1 value and draws a fan of radial bars, lit up to that
 * value and longer towards the end.
 */
#include "mirrak/knobs/BarGraph.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs
{
void drawBarGraph (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                   juce::Colour colour)
{
    constexpr int bars = 14;
    const double pi = juce::MathConstants<double>::pi;
    // An angle of 0 gives 0.5, which lights bars 0 to 7. The clamp also absorbs rounding just
    // below 0, so bar 0 stays lit at the start.
    const double v = std::clamp ((static_cast<double> (angle) / pi + 0.8) / 1.6, 0.0, 1.0);
    const float q = 0.64f * radius;
    const auto red = juce::Colour (0xFFE4412C);

    for (int i = 0; i < bars; ++i)
    {
        const float b = (static_cast<float> (i) + 0.5f) / static_cast<float> (bars);
        const float a = (1.6f * b - 0.8f) * juce::MathConstants<float>::pi;
        const float m = (0.26f * b + 0.1f) * radius;
        const bool lit = static_cast<double> (i) / bars <= v;
        auto c = b > 0.88f ? red : colour;
        if (!lit)
            c = c.withAlpha (static_cast<juce::uint8> (0x24));

        // Angle 0 points up and grows clockwise, hence -cos with y running downwards.
        const juce::Point<float> dir (std::sin (a), -std::cos (a));
        g.setColour (c);
        g.drawLine ({centre + dir * q, centre + dir * (q + m)}, 0.1f * radius);
    }
}
} // namespace mirrak::juce_adapter::knobs
