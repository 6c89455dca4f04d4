#pragma once

// Helpers of the look tests: faceplate rows written out from the faceplates table, a blend check
// from per-channel arithmetic, the 26 colours outside the palette, and a guard that puts Theme's
// palette back.

#include "editor/LookLogic.h"
#include "editor/Theme.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace looktest
{
/** A faceplate row as the table lists it: the twelve palette colours in palette order, finish. */
struct PlateRow
{
    std::array<juce::uint32, 12> colours;
    int finish;
};

inline constexpr PlateRow graphite{{0xff242c31, 0xff151c20, 0xff394247, 0xff2a3034, 0xffdde1d5, 0xff909c9f,
                                    0xffc7a66a, 0xff10171b, 0xff485156, 0xff121b20, 0xff0c1114, 0xff526065},
                                   0};
inline constexpr PlateRow navy{{0xff1c2d5a, 0xff0e1a3c, 0xff2a418a, 0xff1d2f66, 0xffe8eefc, 0xff9fb2e0,
                                0xff5bb8f0, 0xff09122a, 0xff50639f, 0xff0b1633, 0xff070e21, 0xff6c7ca6},
                               0};
inline constexpr PlateRow silver{{0xffc9cdd0, 0xffa4a9ad, 0xffdfe2e4, 0xffc3c8cb, 0xff1b1f21, 0xff4c5458,
                                  0xffc0392b, 0xff727679, 0xffe4e7e8, 0xff8b8f93, 0xff5a5c5f, 0xff6a7175},
                                 1};
inline constexpr PlateRow steel{{0xff8c9296, 0xff70777b, 0xffa7adb1, 0xff8d9498, 0xff101416, 0xff3a4246,
                                 0xffb3342a, 0xff4e5356, 0xffb6bbbf, 0xff5f6568, 0xff3d4143, 0xff4c5458},
                                1};

inline LookLogic::PaletteSnapshot snapshotOf (const PlateRow& row)
{
    LookLogic::PaletteSnapshot s;
    for (std::size_t i = 0; i < 12; ++i)
        s.colours[i] = juce::Colour (row.colours[i]);
    s.finish = row.finish;
    return s;
}

/** Each channel of a blend at t lies within 2 of from + (to - from) t: the framework's 8-bit tween
    takes the proportion as round (255 t) / 256 and truncates. */
inline ::testing::AssertionResult isBlend (juce::Colour shown, juce::Colour from, juce::Colour to, float t)
{
    const auto near = [t] (int got, int a, int b)
    {
        return std::abs (static_cast<float> (got) - (static_cast<float> (a) + static_cast<float> (b - a) * t))
               <= 2.0f;
    };
    if (shown.getAlpha() == 0xff && near (shown.getRed(), from.getRed(), to.getRed())
        && near (shown.getGreen(), from.getGreen(), to.getGreen())
        && near (shown.getBlue(), from.getBlue(), to.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << shown.toDisplayString (true) << " is not the blend of " << from.toDisplayString (true)
           << " and " << to.toDisplayString (true) << " at " << t;
}

/** The palette shown is exactly row's colours and finish. */
inline ::testing::AssertionResult showsPalette (const PlateRow& row)
{
    const auto shown = Theme::palette();
    for (std::size_t i = 0; i < 12; ++i)
        if (shown[i] != juce::Colour (row.colours[i]))
            return ::testing::AssertionFailure()
                   << "palette colour " << i << " is " << shown[i].toDisplayString (true);
    if (Theme::panelFinish != row.finish)
        return ::testing::AssertionFailure() << "finish " << Theme::panelFinish;
    return ::testing::AssertionSuccess();
}

/** The 26 Theme colours outside the palette, in declaration order. */
inline std::vector<juce::Colour> fixedThemeColours()
{
    return {Theme::lowCutCol,
            Theme::highCutCol,
            Theme::lowBandCol,
            Theme::mid1Col,
            Theme::mid2Col,
            Theme::highBandCol,
            Theme::outputCol,
            Theme::preampCol,
            Theme::buttonTop,
            Theme::buttonBottom,
            Theme::buttonOutline,
            Theme::buttonText,
            Theme::buttonInactiveTop,
            Theme::buttonInactiveBottom,
            Theme::buttonTextInactive,
            Theme::knobText,
            Theme::knobTextInactive,
            Theme::scopeBg,
            Theme::scopeOutline,
            Theme::gridMinor,
            Theme::gridMajor,
            Theme::gridText,
            Theme::curveFill,
            Theme::curveStroke,
            Theme::harmonicsAmber,
            Theme::harmonicsTrack};
}

/** Puts Theme's palette and finish back as they were when it was made. */
struct ThemeRestorer
{
    LookLogic::PaletteSnapshot saved = LookLogic::currentPalette();
    ~ThemeRestorer()
    {
        Theme::setPalette (saved.colours);
        Theme::panelFinish = saved.finish;
    }
};
} // namespace looktest
