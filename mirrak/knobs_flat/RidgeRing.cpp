/*
 * Shades each ridge by its current angle, so the light stays fixed while the ridges turn.
 */
#include "mirrak/knobs_flat/RidgeRing.h"

#include "mirrak/knobs/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs_flat
{
void drawRidgeRing (const Ctx& ctx, const RidgeRing& ring)
{
    const float step = juce::MathConstants<float>::twoPi / static_cast<float> (ring.count);

    for (int i = 0; i < ring.count; ++i)
    {
        const float a = ctx.angle + static_cast<float> (i) * step;
        // At a = -pi/4 (upper left) this gives 0.5 + 0.35 * 1.414 = 0.995, at the opposite side
        // 0.005.
        const float light = std::clamp (0.5f + 0.35f * (std::cos (a) - std::sin (a)), 0.0f, 1.0f);
        segment (ctx, ring.d1, ring.d2, a, ring.width, ring.dark.interpolatedWith (ring.light, light));
    }
}
} // namespace mirrak::juce_adapter::knobs_flat
