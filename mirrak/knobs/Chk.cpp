// Black chicken-head knob: a long tapered two-facet head turning over a round boss, pointer line
// along the head, fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
namespace
{
juce::Path quad (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d)
{
    juce::Path path;
    path.startNewSubPath (a);
    path.lineTo (b);
    path.lineTo (c);
    path.lineTo (d);
    path.closeSubPath();
    return path;
}
} // namespace

void drawChk (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.6f * R;
    const auto o = ctx.centre;
    // u along the pointer, p at right angles to its right.
    const juce::Point<float> u (std::sin (ctx.angle), -std::cos (ctx.angle));
    const juce::Point<float> p (std::cos (ctx.angle), std::sin (ctx.angle));

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1, 1.15f);

    g.setColour (juce::Colour (0x35000000));
    g.fillPath (quad (o + p * (0.96f * r1), o + u * (0.95f * R) + p * (0.2f * R),
                      o + u * (0.95f * R) - p * (0.2f * R), o - p * (0.96f * r1)),
                juce::AffineTransform::translation (0.5f, 0.8f));

    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFF4C5054), juce::Colour (0xFF121416)));
    g.fillPath (quad (o, o + u * (0.95f * R), o + u * (0.9f * R) - p * (0.18f * R), o - p * (0.94f * r1)));
    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFF222528), juce::Colour (0xFF060708)));
    g.fillPath (quad (o, o + u * (0.95f * R), o + u * (0.9f * R) + p * (0.18f * R), o + p * (0.94f * r1)));

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3E4246), juce::Colour (0xFF08090A)));
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x55FFFFFF), juce::Colour (0x88000000)));
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x47);

    // A dark knob colour (perceived brightness 0.3 or less, alpha ignored) gives a cream pointer.
    const float red = ctx.colour.getFloatRed();
    const float green = ctx.colour.getFloatGreen();
    const float blue = ctx.colour.getFloatBlue();
    const float brightness = std::sqrt (0.241f * red * red + 0.691f * green * green + 0.068f * blue * blue);
    const auto pointer = brightness > 0.3f ? ctx.colour : juce::Colour (0xFFF7F5EB);
    pointerShadow (ctx, 0.05f * r1, 0.92f * R, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.05f * r1, 0.92f * R, 0.065f * R, pointer);
}
} // namespace mirrak::juce_adapter::knobs
