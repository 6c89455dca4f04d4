// Every drawer in both tables, at sizes from nothing to large, at both ends and the middle of its
// sweep, active and inactive, with dark and light marks: no framework assertion, the same pixels
// twice, ink within 1.1 R + 10 px of the centre, and the graphics state restored.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobTestSupport.h"

#include "mirrak/KnobStyles.h"

#include <cmath>

namespace
{
class KnobDrawer : public ::testing::TestWithParam<knobtest::DrawerId>
{
};

std::string drawerName (const ::testing::TestParamInfo<knobtest::DrawerId>& info)
{
    return std::string (knobtest::familyName (info.param.family)) + "_"
           + mirrak::knobStyles[static_cast<std::size_t> (info.param.id)].code;
}
} // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (KnobDrawer);

TEST_P (KnobDrawer, DrawsQuietlyAndDeterministicallyWithinItsBound)
{
    const auto [family, id] = GetParam();
    const juce::Colour colour (0xFFCE9435);
    for (const float radius : {0.0f, 1.0f, 8.0f, 30.0f, 200.0f})
        for (const double v : {0.0, 0.5, 1.0})
            for (const bool active : {true, false})
                for (const bool darkMarks : {true, false})
                {
                    SCOPED_TRACE (juce::String ("R ") + juce::String (radius) + " v " + juce::String (v)
                                  + (active ? " active" : " inactive") + (darkMarks ? " dark" : " light"));
                    drawtest::AssertionCounter assertions;
                    const auto first = knobtest::drawKnob (family, id, radius, v, colour, darkMarks, active);
                    const auto second = knobtest::drawKnob (family, id, radius, v, colour, darkMarks, active);
                    EXPECT_EQ (assertions.count(), 0) << assertions.first();
                    EXPECT_TRUE (knobtest::identical (first.image, second.image));

                    const float reach = knobtest::inkReach (radius);
                    const auto allowed =
                        juce::Rectangle<float> (2 * reach, 2 * reach).withCentre (first.centre);
                    const auto ink = knobtest::inkBounds (first.image, juce::Colour (knobtest::background));
                    if (!ink.isEmpty())
                    {
                        EXPECT_TRUE (allowed.contains (ink.toFloat()))
                            << ink.toString() << " outside " << allowed.toString();
                    }
                    if (radius >= 8.0f)
                    {
                        EXPECT_FALSE (ink.isEmpty());
                    }
                }

    for (const bool active : {true, false})
        EXPECT_TRUE (drawtest::leavesStateRestored (80, 80,
                                                    [&] (juce::Graphics& g)
                                                    {
                                                        knobtest::drawKnobInto (
                                                            g, family, id, {40.0f, 40.0f}, 30.0f,
                                                            knobtest::angleFor (0.3), colour, true, active);
                                                    }));
}

INSTANTIATE_TEST_SUITE_P (Tables, KnobDrawer, ::testing::ValuesIn (knobtest::tabledDrawers()), drawerName);
