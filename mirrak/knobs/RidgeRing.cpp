/*
 * Paints a ring of radial ridges one by one, each as shadow, ridge and optional glint, with the
 * shade worked out afresh from the ridge's current angle so that the light stays put while the
 * knob turns.
 */
#include "mirrak/knobs/RidgeRing.h"

#include "mirrak/knobs/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs
{
void drawRidgeRing (const Ctx& ctx, const RidgeRing& ring)
{
    const auto shadowColour = juce::Colour (0xAA000000);
    const auto glintColour = juce::Colour (0x60FFFFFF);
    const float step = juce::MathConstants<float>::twoPi / static_cast<float> (ring.count);

    for (int i = 0; i < ring.count; ++i)
    {
        const float a = ctx.angle + static_cast<float> (i) * step;
        // Straight up (a = 0) gives 0.88 and a glint; straight down gives 0.12 and none.
        const float light = std::clamp (0.5f + 0.38f * (std::cos (a) - std::sin (a)), 0.0f, 1.0f);

        segment (ctx, ring.d1, ring.d2, a, ring.shadowWidth, shadowColour, {0.6f, 0.8f});
        segment (ctx, ring.d1, ring.d2, a, ring.ridgeWidth, ring.dark.interpolatedWith (ring.light, light));
        if (light > 0.38f)
            segment (ctx, ring.d1, ring.d2, a, ring.glintWidth, glintColour, direction (a) * -0.25f);
    }
}
} // namespace mirrak::juce_adapter::knobs
