// The editor's looks: the looks table it builds, the palette it applies at construction and
// through fades on its timer, and the fade started by a posted parameter change.

#include "tests/editor/EditorFixture.h"
#include "tests/editor/LookTestSupport.h"

#include "mirrak/LookTable.h"

#include <algorithm>
#include <cmath>

using namespace looktest;

namespace
{
const std::string looksHeader = "Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n";

double easedTick (int n)
{
    const double f = n / 15.0;
    return f * f * (3.0 - 2.0 * f);
}
} // namespace

struct EditorLooks : EditorFixture
{
    ThemeRestorer restoreTheme;
};

TEST_F (EditorLooks, FreshStateBuildsTheEmbeddedLooksAndShowsGraphiteAtOnce)
{
    // Whatever an earlier editor left in Theme, construction applies the look without a fade.
    LookLogic::showPalette (snapshotOf (steel), snapshotOf (steel), 1.0f);
    auto editor = makeEditor();
    EXPECT_TRUE (showsPalette (graphite));
    EXPECT_EQ (editor->fadePosition, 1.0f);
    EXPECT_EQ (editor->timerIntervalMs(), 100);

    // The working rows are the embedded text's, in the built-in order (rows from its table).
    const auto& rows = editor->lookTable.rows();
    ASSERT_EQ (rows.size(), 25u);
    const mirrak::Look expected[] = {
        {"lowType", "Bax-EQ", "#FFFFFF", "", "Slv", "Black"},
        {"mid1Type", "A-Type", "#3F8FD8", "", "A", "Cream"},
        {"hcSlope", "-18 dB/oct", "#CBCBBC", "", "Snk", "Olive"},
        {"preampType", "Off", "#7A7F82", "Graphite", "Snk", ""},
        {"preampType", "A-Type", "#3F8FD8", "Cream", "A", "Black"},
    };
    const std::size_t at[] = {0, 5, 18, 20, 24};
    for (std::size_t i = 0; i < std::size (at); ++i)
        EXPECT_EQ (rows[at[i]], expected[i]) << at[i];
    EXPECT_EQ (editor->lookTable.builtin().size(), 25u);
}

TEST_F (EditorLooks, PaletteFollowsTheModeTheFaceplatePreferenceAndThePreampRow)
{
    struct Case
    {
        const char* trigger;
        const char* lookFaceplate; // null: absent
        float preampType;          // choice index; -1 keeps "Brit"
        const PlateRow& expected;
        const char* why;
    };
    const Case cases[] = {
        {"faceplate", nullptr, 2.0f, navy, "N-Type row names Navy"},
        {"faceplate", "Steel", -1.0f, silver, "Brit row names Silver"},
        {"faceplate", "Steel", 0.0f, graphite, "Off row names Graphite"},
        {"control", "Silver", 2.0f, silver, "control mode: the preference"},
        {"off", "Steel", 2.0f, steel, "no mode: the preference"},
        {"control", "silver", -1.0f, graphite, "a name in other letter case: Graphite"},
        {"control", "", -1.0f, graphite, "an empty name: Graphite"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        state().setProperty ("lookTrigger", c.trigger, nullptr);
        if (c.lookFaceplate != nullptr)
            state().setProperty ("lookFaceplate", c.lookFaceplate, nullptr);
        else
            state().removeProperty ("lookFaceplate", nullptr);
        set ("preampType", c.preampType < 0.0f ? 1.0f : c.preampType);
        auto editor = makeEditor();
        EXPECT_TRUE (showsPalette (c.expected));
        EXPECT_EQ (editor->fadePosition, 1.0f);
        deliverPostedCalls();
    }
}

TEST_F (EditorLooks, FadeTakesFifteenEasedTicksAt60HzThenReturnsTo10Hz)
{
    auto editor = makeEditor();
    ASSERT_TRUE (showsPalette (graphite));
    const auto fixed = fixedThemeColours();

    state().setProperty ("lookFaceplate", "Steel", nullptr);
    editor->applyLook (true);
    EXPECT_EQ (editor->fadePosition, 0.0f);
    EXPECT_EQ (editor->timerIntervalMs(), 1000 / 60);
    EXPECT_EQ (editor->paletteFrom, snapshotOf (graphite));
    EXPECT_EQ (editor->paletteTo, snapshotOf (steel));
    EXPECT_TRUE (showsPalette (graphite)); // nothing moves before the first tick

    for (int n = 1; n <= 15; ++n)
    {
        SCOPED_TRACE (n);
        editor->timerCallback();
        const auto t = static_cast<float> (easedTick (n));
        const auto shown = Theme::palette();
        if (n < 15)
        {
            for (std::size_t i = 0; i < 12; ++i)
                EXPECT_TRUE (isBlend (shown[i], juce::Colour (graphite.colours[i]),
                                      juce::Colour (steel.colours[i]), t));
            EXPECT_EQ (Theme::panelFinish, n >= 8 ? steel.finish : graphite.finish);
            // The GLOBAL panel, in the palette's colours, shows the blend of its two ends.
            EXPECT_TRUE (editor->globalPanel.blendsFadeStep());
            EXPECT_EQ (editor->timerIntervalMs(), 1000 / 60);
            EXPECT_LT (editor->fadePosition, 1.0f);
        }
    }
    EXPECT_TRUE (showsPalette (steel));
    EXPECT_EQ (editor->fadePosition, 1.0f);
    EXPECT_EQ (editor->timerIntervalMs(), 100);
    EXPECT_EQ (fixedThemeColours(), fixed);
    EXPECT_FALSE (editor->globalPanel.blendsFadeStep());

    // Further ticks change nothing.
    editor->timerCallback();
    EXPECT_TRUE (showsPalette (steel));
    EXPECT_EQ (editor->timerIntervalMs(), 100);
}

// A fade's step paints the faceplate frame from its two ends' pictures blended (the title bar
// filled, the texts drawn over): at the canvas size and at the default window size, the header
// (frame and texts only, the SPECTRUM key aside) stays within 2 of the frame drawn straight in the
// step's palette, and within 3 on the pixels that an edge of the rails or the title bar crosses.
// Both ways round down at every layer a pixel composes; where a rectangle's edge cuts a pixel, the
// fill over the background gradient at its partial coverage is one layer more. (At a fractional
// scale JUCE 8 covers those pixels partly; JUCE 7.0.5 widened the rectangles to whole pixels.)
TEST_F (EditorLooks, FadeStepFrameStaysWithinTwoOfTheFrameDrawnStraight)
{
    for (const auto size : {juce::Point<int> (1180, 880), juce::Point<int> (1062, 792)})
    {
        SCOPED_TRACE (size.toString());
        state().removeProperty ("lookFaceplate", nullptr);
        auto fading = makeEditor();
        fading->setSize (size.x, size.y);
        state().setProperty ("lookFaceplate", "Steel", nullptr);
        fading->applyLook (true);
        for (int n = 0; n < 6; ++n)
            fading->timerCallback();
        const auto step = Theme::palette();
        const auto paint = [&] (CorvaneEditor& editor)
        {
            juce::Image image (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            return image;
        };
        const auto blended = paint (*fading);

        // An editor showing the target at once, then the step's palette without a fade.
        auto straight = makeEditor();
        straight->setSize (size.x, size.y);
        Theme::setPalette (step);
        const auto reference = paint (*straight);

        const float scale = static_cast<float> (size.x) / 1180.0f;
        const auto key = (juce::Rectangle<float> (690.0f, 22.0f, 90.0f, 24.0f) * scale)
                             .getSmallestIntegerContainer()
                             .expanded (2);
        const juce::Rectangle<float> fills[] = {
            {11.0f, 12.0f, 10.0f, 856.0f}, {1159.0f, 12.0f, 10.0f, 856.0f}, {30.0f, 12.0f, 1120.0f, 50.0f}};
        const auto onEdge = [&fills, scale] (int x, int y)
        {
            const juce::Rectangle<float> pixel ((float)x, (float)y, 1.0f, 1.0f);
            return std::any_of (std::begin (fills), std::end (fills),
                                [&pixel, scale] (juce::Rectangle<float> r)
                                { return (r * scale).intersects (pixel) && !(r * scale).contains (pixel); });
        };
        int worst = 0, worstOnEdges = 0;
        for (int y = 0; y < juce::roundToInt (84.0f * scale); ++y)
            for (int x = 0; x < size.x; ++x)
                if (!key.contains (x, y))
                {
                    const auto a = blended.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                    auto& w = onEdge (x, y) ? worstOnEdges : worst;
                    w = std::max ({w, std::abs (a.getRed() - b.getRed()),
                                   std::abs (a.getGreen() - b.getGreen()),
                                   std::abs (a.getBlue() - b.getBlue())});
                }
        EXPECT_LE (worst, 2);
        EXPECT_LE (worstOnEdges, 3);
        // The step's palette really differs from both ends.
        EXPECT_NE (step[0], juce::Colour (graphite.colours[0]));
        EXPECT_NE (step[0], juce::Colour (steel.colours[0]));
    }
}

TEST_F (EditorLooks, ANewLookInMidFadeStartsFromTheColoursShown)
{
    auto editor = makeEditor();
    state().setProperty ("lookFaceplate", "Steel", nullptr);
    editor->applyLook (true);
    for (int n = 0; n < 5; ++n)
        editor->timerCallback();
    const auto shown = LookLogic::currentPalette();
    ASSERT_NE (shown, snapshotOf (graphite));
    ASSERT_NE (shown, snapshotOf (steel));

    state().setProperty ("lookFaceplate", "Navy", nullptr);
    editor->applyLook (true);
    EXPECT_EQ (editor->paletteFrom, shown);
    EXPECT_EQ (editor->paletteTo, snapshotOf (navy));
    EXPECT_EQ (editor->timerIntervalMs(), 1000 / 60);
    editor->timerCallback();
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_TRUE (isBlend (Theme::palette()[i], shown.colours[i], juce::Colour (navy.colours[i]),
                              static_cast<float> (easedTick (1))));
    for (int n = 2; n <= 15; ++n)
        editor->timerCallback();
    EXPECT_TRUE (showsPalette (navy));

    // Without a fade the palette and the finish reach the target in one step.
    state().setProperty ("lookFaceplate", "Silver", nullptr);
    editor->applyLook (false);
    EXPECT_TRUE (showsPalette (silver));
    EXPECT_EQ (editor->fadePosition, 1.0f);
    EXPECT_EQ (editor->timerIntervalMs(), 100);
}

TEST_F (EditorLooks, ALookOrBypassParameterChangePostsAFade)
{
    const std::pair<const char*, float> changes[] = {
        {"lcBypass", 1.0f}, {"preampBypass", 1.0f}, {"mid2Type", 2.0f}, {"hcSlope", 3.0f}};
    for (const auto& [id, value] : changes)
    {
        SCOPED_TRACE (id);
        auto editor = makeEditor();
        deliverPostedCalls();
        ASSERT_EQ (editor->fadePosition, 1.0f);
        set (id, value);
        EXPECT_EQ (editor->fadePosition, 1.0f); // posted, not run on the calling thread
        deliverPostedCalls();
        EXPECT_LT (editor->fadePosition, 1.0f);
        EXPECT_EQ (editor->timerIntervalMs(), 1000 / 60);
    }

    // Other parameters do not touch the look.
    auto editor = makeEditor();
    deliverPostedCalls();
    set ("lcFreq", 300.0f);
    deliverPostedCalls();
    EXPECT_EQ (editor->fadePosition, 1.0f);
    EXPECT_EQ (editor->timerIntervalMs(), 100);
}

TEST_F (EditorLooks, StoredLooksTextReplacesAndAddsRowsAndAFaultyOneChangesNothing)
{
    std::vector<mirrak::Look> embedded;
    {
        auto editor = makeEditor();
        embedded = editor->lookTable.rows();
    }

    const std::string valid = looksHeader + "\"lowType\",\"Bax-EQ\",\"#123456\",\"\",\"flat_Seg\",\"Neon\"\n"
                              + "lowType,Vintage,#00FF00,,,\n";
    state().setProperty ("lookTable", juce::String (valid), nullptr);
    {
        auto editor = makeEditor();
        const auto& rows = editor->lookTable.rows();
        ASSERT_EQ (rows.size(), 26u);
        EXPECT_EQ (rows[0], (mirrak::Look{"lowType", "Bax-EQ", "#123456", "", "flat_Seg", "Neon"}));
        EXPECT_EQ (rows[25], (mirrak::Look{"lowType", "Vintage", "#00FF00", "", "", ""}));
        for (std::size_t i = 1; i < 25; ++i)
            EXPECT_EQ (rows[i], embedded[i]) << i;
    }
    EXPECT_EQ (state().getProperty ("lookTable").toString(), juce::String (valid));

    const std::string faulty[] = {
        "Mirrak design version 1\nparameter,choice,colour,faceplate,style,plate\nlowType,Bax-EQ,#123456,,,\n",
        "Mirrak looks version 1\nparameter,choice,colour,style,faceplate,plate\nlowType,Bax-EQ,#123456,,,\n",
        looksHeader + "lowType,Bax-EQ,#123456,,,\nlowType,Brit,#123456,,\n", // five fields after a good row
        looksHeader + "lowType,Bax-EQ,#123456,,,\n\"lowType,Brit,#123456,,,\n", // open quote
        looksHeader + "lowType,Bax-EQ,#123456,,,neon\n",                        // plate in other case
        looksHeader + "lowType,Bax-EQ,123456,,,\n",                             // colour without "#"
        looksHeader + "lowType,Bax-EQ,#123456,,NoSuchStyle,\n",
        looksHeader,
        "garbage",
    };
    for (const auto& text : faulty)
    {
        SCOPED_TRACE (text);
        state().setProperty ("lookTable", juce::String (text), nullptr);
        auto editor = makeEditor();
        EXPECT_EQ (editor->lookTable.rows(), embedded);
        EXPECT_TRUE (showsPalette (graphite));
        EXPECT_EQ (state().getProperty ("lookTable").toString(), juce::String (text));
    }
}
