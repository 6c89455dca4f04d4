// Section panels and stacked pairs: column and row layouts, the corner key, pair halves, and the
// panel's layers probed against the toolkit's bare panel under them.

#include "editor/SectionPanel.h"
#include "editor/Theme.h"
#include "editor/VerticalPair.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"

#include "tests/mirrak/DrawingHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace
{
using drawtest::over;

constexpr juce::uint32 background = 0xff000000;

/** Keeps the Theme palette and finish as they were before the test. */
struct ThemeGuard
{
    Theme::Palette palette = Theme::palette();
    int finish = Theme::panelFinish;
    ~ThemeGuard()
    {
        Theme::setPalette (palette);
        Theme::panelFinish = finish;
    }
};

/** A panel with plain components as items, laid out at w x h. */
struct PanelWithItems
{
    SectionPanel panel;
    std::vector<std::unique_ptr<juce::Component>> children;
    juce::Component key;

    PanelWithItems (const juce::String& title, bool vertical, const std::vector<int>& sizes, int w, int h,
                    bool withKey = true)
        : panel (title)
    {
        panel.vertical = vertical;
        for (int size : sizes)
        {
            children.push_back (std::make_unique<juce::Component>());
            panel.addItem (*children.back(), size);
        }
        if (withKey)
        {
            panel.bypassKey = &key;
            panel.addAndMakeVisible (key);
        }
        panel.setSize (w, h);
    }

    juce::Rectangle<int> bounds (std::size_t i) const { return children[i]->getBounds(); }

    juce::Image render()
    {
        return drawtest::render (panel.getWidth(), panel.getHeight(), juce::Colour (background),
                                 [this] (juce::Graphics& g) { panel.paint (g); });
    }
};

/** The toolkit's bare panel that a section panel of w x h draws first. */
juce::Image barePanel (int w, int h, juce::Colour top, juce::Colour bottom, int finish)
{
    return drawtest::render (w, h, juce::Colour (background),
                             [&] (juce::Graphics& g)
                             {
                                 mirrak::juce_adapter::drawPanel (
                                     g, juce::Rectangle<float> (1.0f, 1.0f, float (w - 2), float (h - 2)),
                                     top, bottom, finish);
                             });
}

juce::uint32 argbWithAlpha (juce::Colour c, juce::uint8 alpha)
{
    return (c.getARGB() & 0x00ffffffu) | (juce::uint32 (alpha) << 24);
}

/** Pixels of the rectangle that differ from the reference image by more than tolerance. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 8)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            const int d =
                std::max ({std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                           std::abs (pa.getBlue() - pb.getBlue())});
            n += d > tolerance ? 1 : 0;
        }
    return n;
}

/** Horizontal extent of the pixels inside area that differ from the reference. */
juce::Range<int> inkColumns (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int lo = area.getRight(), hi = area.getX() - 1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        if (differingPixels (a, b, {x, area.getY(), 1, area.getHeight()}) > 0)
            lo = std::min (lo, x), hi = std::max (hi, x);
    return {lo, hi + 1};
}
} // namespace

TEST (SectionPanelLayout, ColumnPutsKnobsInLargeSlotsAndKeysInSmallSlots)
{
    // A band panel 174 x 430: knobs 150 wide (174 - 24) at y 52 + 100 n, keys 130 wide
    // (174 - 44) at y 354 + 36 n, the corner key 36 in from the right edge.
    struct Case
    {
        std::vector<int> sizes;
        std::vector<juce::Rectangle<int>> expected;
    };
    const juce::Rectangle<int> knob0 (12, 52, 150, 98), knob1 (12, 152, 150, 98), knob2 (12, 252, 150, 98),
        key0 (22, 354, 130, 32), key1 (22, 390, 130, 32);
    const std::vector<Case> cases{
        {{98, 98, 32, 32}, {knob0, knob1, key0, key1}},
        {{98, 98, 98, 32, 32}, {knob0, knob1, knob2, key0, key1}},
        // Slots are filled by kind in adding order; 70 is the smallest large slot.
        {{32, 98, 69, 70}, {key0, knob0, key1, knob1}},
        // A fourth large item overlaps the first small slot.
        {{98, 98, 98, 98, 32}, {knob0, knob1, knob2, {12, 352, 150, 98}, key0}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE (c);
        PanelWithItems p ("LOW CUT", true, cases[c].sizes, 174, 430);
        EXPECT_EQ (p.key.getBounds(), juce::Rectangle<int> (138, 10, 24, 20));
        for (std::size_t i = 0; i < cases[c].expected.size(); ++i)
        {
            EXPECT_EQ (p.bounds (i), cases[c].expected[i]) << "item " << i;
            EXPECT_TRUE (p.children[i]->isVisible());
            EXPECT_EQ (p.children[i]->getParentComponent(), &p.panel);
        }
    }
}

TEST (SectionPanelLayout, RowCentresItemsWithTwelvePixelGaps)
{
    struct Case
    {
        const char* name;
        int w, h;
        std::vector<int> sizes;
        std::vector<int> xs;
        int itemHeight;
    };
    // x0 = (W - sum (size + 12) + 12) / 2, truncated toward zero; items 50 down, H - 56 high.
    const std::vector<Case> cases{
        {"PREAMP", 292, 132, {84, 78, 84}, {11, 107, 197}, 76},         // (292 - 282 + 12) / 2 = 11
        {"GLOBAL", 250, 132, {108, 78}, {26, 146}, 76},                 // (250 - 210 + 12) / 2 = 26
        {"too wide, even", 100, 132, {84, 78, 84}, {-85, 11, 101}, 76}, // (100 - 270) / 2 = -85
        {"too wide, odd", 101, 132, {84, 78, 84}, {-84, 12, 102}, 76},  // -169 / 2 truncates to -84
        {"too low", 200, 40, {50}, {75}, 0}, // (200 - 62 + 12) / 2; height 40 - 56 counts as 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelWithItems p (c.name, false, c.sizes, c.w, c.h);
        EXPECT_EQ (p.key.getBounds(), juce::Rectangle<int> (c.w - 36, 10, 24, 20));
        std::size_t i = 0;
        for (int size : c.sizes)
        {
            EXPECT_EQ (p.bounds (i), juce::Rectangle<int> (c.xs[i], 50, size, c.itemHeight)) << "item " << i;
            ++i;
        }
    }
}

TEST (SectionPanelLayout, PanelWithoutCornerKeyStillLaysOut)
{
    PanelWithItems p ("GLOBAL", false, {108, 78}, 250, 132, false);
    EXPECT_EQ (p.panel.bypassKey, nullptr);
    EXPECT_EQ (p.bounds (1), juce::Rectangle<int> (146, 50, 78, 76));
}

TEST (VerticalPairLayout, HalvesGiveTheOddPixelToTheBottom)
{
    struct Case
    {
        int w, h;
        bool withTop, withBottom;
        juce::Rectangle<int> top, bottom;
    };
    const std::vector<Case> cases{
        {84, 76, true, true, {0, 0, 84, 38}, {0, 38, 84, 38}},
        {108, 77, true, true, {0, 0, 108, 38}, {0, 38, 108, 39}},
        {84, 1, true, true, {0, 0, 84, 0}, {0, 0, 84, 1}},
        {84, 76, false, true, {}, {0, 0, 84, 76}},
        {84, 77, true, false, {0, 0, 84, 38}, {}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE (c);
        VerticalPair pair;
        juce::Component top, bottom;
        if (cases[c].withTop)
            pair.top = &top;
        if (cases[c].withBottom)
            pair.bottom = &bottom;
        pair.addAndMakeVisible (top);
        pair.addAndMakeVisible (bottom);
        pair.setSize (cases[c].w, cases[c].h);
        EXPECT_EQ (top.getBounds(), cases[c].top);
        EXPECT_EQ (bottom.getBounds(), cases[c].bottom);
    }
}

TEST (SectionPanelPaint, AccentBarGrooveAndLegendLineOverThePanel)
{
    ThemeGuard guard;
    const int w = 174, h = 430;
    PanelWithItems p ("LOW CUT", true, {98, 98, 32, 32}, w, h);
    const juce::Colour accent (0xff5793b8);
    p.panel.accent = accent;
    const auto image = p.render();
    const auto bare = barePanel (w, h, Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
    drawtest::writePng (image, "section-panel-low-cut.png");

    // Accent bar (10, 10, 3, 15) at alpha d9.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {12, 24}, {11, 17}})
        EXPECT_PIXEL (image, x, y, over (bare.getPixelAt (x, y).getARGB(), argbWithAlpha (accent, 0xd9)), 2);
    EXPECT_PIXEL (image, 13, 17, bare.getPixelAt (13, 17).getARGB(), 2);

    // Groove under the header from x 10 to W - 10: a dark row, then a faint light row.
    for (int x : {10, w / 2, w - 11})
    {
        EXPECT_PIXEL (image, x, 46, 0xff20292c, 0);
        EXPECT_PIXEL (image, x, 47, over (bare.getPixelAt (x, 47).getARGB(), 0x16ffffff), 2);
    }
    EXPECT_PIXEL (image, w - 10, 46, bare.getPixelAt (w - 10, 46).getARGB(), 2);

    // Legend line (48, 314, W - 96, 1) in the accent at alpha 59.
    for (int x : {48, w / 2, w - 49})
        EXPECT_PIXEL (image, x, 314, over (bare.getPixelAt (x, 314).getARGB(), argbWithAlpha (accent, 0x59)),
                      2);
    EXPECT_PIXEL (image, 47, 314, bare.getPixelAt (47, 314).getARGB(), 2);
    EXPECT_PIXEL (image, w - 48, 314, bare.getPixelAt (w - 48, 314).getARGB(), 2);
}

TEST (SectionPanelPaint, LegendOnlyOnColumnsOfFourItemsAndItsLineFromWidth97)
{
    ThemeGuard guard;
    struct Case
    {
        const char* title;
        bool vertical;
        std::vector<int> sizes;
        int w;
        bool text, line, groove;
    };
    const std::vector<Case> cases{
        {"LOW BAND", true, {98, 98, 32, 32}, 174, true, true, true},
        {"MID 1", true, {98, 98, 98, 32, 32}, 174, false, false, true},
        {"PREAMP", false, {84, 78, 84}, 292, false, false, true},
        {"LOW CUT", true, {98, 98, 32, 32}, 97, true, true, true},
        {"LOW CUT", true, {98, 98, 32, 32}, 96, true, false, true},
        {"LOW CUT", true, {98, 98, 32, 32}, 21, false, false, true}, // text box 21 - 24 < 0 wide
        {"LOW CUT", true, {98, 98, 32, 32}, 20, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " " + juce::String (c.w));
        PanelWithItems p (c.title, c.vertical, c.sizes, c.w, 430);
        p.panel.title = {}; // keeps the header clear of ink in narrow panels
        const auto image = p.render();
        const auto bare = barePanel (c.w, 430, Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
        const int textInk = differingPixels (image, bare, {0, 285, c.w, 18}, 4);
        EXPECT_EQ (textInk > 0, c.text) << textInk;
        const int lineInk = differingPixels (image, bare, {0, 314, c.w, 1}, 1);
        EXPECT_EQ (lineInk, c.line ? c.w - 96 : 0);
        const int grooveInk = differingPixels (image, bare, {0, 46, c.w, 1}, 1);
        EXPECT_EQ (grooveInk, c.groove ? c.w - 20 : 0);
    }
}

TEST (SectionPanelPaint, LegendTextNamesTheSectionAndIsCentred)
{
    ThemeGuard guard;
    struct Case
    {
        const char* title;
        const char* legend;
    };
    const std::vector<Case> cases{{"HIGH CUT", "FILTER / RESONANCE"},
                                  {"LOW CUT", "FILTER / RESONANCE"},
                                  {"LOW BAND", "GAIN / FREQUENCY"},
                                  {"HIGH BAND", "GAIN / FREQUENCY"},
                                  {"low cut", "GAIN / FREQUENCY"}}; // the match is case-sensitive
    const int w = 174;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (SectionPanel::legendText (c.title), c.legend);
        PanelWithItems p (c.title, true, {98, 98, 32, 32}, w, 430);
        const auto image = p.render();
        const auto bare = barePanel (w, 430, Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
        const auto ink = inkColumns (image, bare, {12, 285, w - 24, 18});
        const float legendWidth =
            mirrak::juce_adapter::textWidth (mirrak::juce_adapter::plainFont (9.0f), c.legend);
        EXPECT_NEAR (ink.getLength(), legendWidth, 3.0f);
        EXPECT_NEAR ((ink.getStart() + ink.getEnd()) / 2.0f, w / 2.0f, 2.0f);
    }
}

TEST (SectionPanelPaint, PlateColoursReplaceThePaletteAndThePaletteIsReadAtEachPaint)
{
    ThemeGuard guard;
    const int w = 174, h = 430;
    PanelWithItems p ("HIGH CUT", true, {98, 98, 32, 32}, w, h);
    // Title colours chosen far from each other so that the title's ink tells which one was used.
    Theme::textDark = juce::Colour (0xff00ff00);
    auto hasColour = [] (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (drawtest::pixelIs (image, x, y, argb, 24))
                    return true;
        return false;
    };
    const juce::Rectangle<int> titleBox (18, 8, w - 58, 20);
    const juce::Point<int> body (w / 2, 200);

    {
        SCOPED_TRACE ("palette");
        Theme::panelTop = juce::Colour (0xff203040);
        Theme::panelBottom = juce::Colour (0xff405060);
        const auto image = p.render();
        const auto bare = barePanel (w, h, Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
        EXPECT_PIXEL (image, body.x, body.y, bare.getPixelAt (body.x, body.y).getARGB(), 1);
        EXPECT_TRUE (hasColour (image, titleBox, 0xff00ff00));
    }
    {
        SCOPED_TRACE ("plate");
        p.panel.hasPlate = true;
        p.panel.plateTop = juce::Colour (0xff806040);
        p.panel.plateBottom = juce::Colour (0xff402010);
        p.panel.plateTextDark = juce::Colour (0xffff0000);
        p.panel.plateTextMid = juce::Colour (0xff0000ff);
        p.panel.plateFinish = 3;
        const auto image = p.render();
        drawtest::writePng (image, "section-panel-plate.png");
        const auto bare = barePanel (w, h, p.panel.plateTop, p.panel.plateBottom, 3);
        EXPECT_EQ (differingPixels (image, bare, {60, 120, 40, 120}, 1), 0);
        EXPECT_TRUE (hasColour (image, titleBox, 0xffff0000));
        EXPECT_FALSE (hasColour (image, titleBox, 0xff00ff00));
        // Subtitle and legend take the plate's middle text colour (the legend at alpha 99).
        p.panel.subtitle = "1 - 30 kHz";
        const auto withSubtitle = p.render();
        EXPECT_TRUE (hasColour (withSubtitle, {18, 27, w - 36, 14}, 0xff0000ff));
        const auto legendBare = barePanel (w, h, p.panel.plateTop, p.panel.plateBottom, 3);
        const auto legendInk = inkColumns (withSubtitle, legendBare, {12, 285, w - 24, 18});
        bool blueish = false;
        for (int x = legendInk.getStart(); x < legendInk.getEnd() && !blueish; ++x)
            for (int y = 285; y < 303; ++y)
            {
                const auto px = withSubtitle.getPixelAt (x, y), under = legendBare.getPixelAt (x, y);
                blueish = blueish || (px.getBlue() > under.getBlue() + 40 && px.getRed() <= under.getRed());
            }
        EXPECT_TRUE (blueish);
    }
    {
        SCOPED_TRACE ("plate off again");
        p.panel.hasPlate = false;
        Theme::panelTop = juce::Colour (0xff506070);
        const auto image = p.render();
        const auto bare = barePanel (w, h, Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
        EXPECT_PIXEL (image, body.x, body.y, bare.getPixelAt (body.x, body.y).getARGB(), 1);
    }
}

TEST (SectionPanelPaint, TinyAndEmptyPanelsDrawWithoutAssertions)
{
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {20, 430}, {174, 10}})
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        drawtest::AssertionCounter asserts;
        PanelWithItems p ("A VERY LONG TITLE THAT DOES NOT FIT", true, {98, 98, 32, 32}, w, h);
        p.panel.subtitle = "a subtitle longer than any panel is wide";
        if (w > 0 && h > 0)
            p.render();
        EXPECT_EQ (asserts.count(), 0) << asserts.first();
        for (const auto& child : p.children)
            EXPECT_GE (child->getWidth(), 0);
    }
}

TEST (SectionPanelPaint, EveryInputReachesTheNextPaintAndNothingElseRedraws)
{
    ThemeGuard guard;
    const int w = 174, h = 430;
    PanelWithItems p ("LOW CUT", true, {98, 98, 32, 32}, w, h);
    p.panel.subtitle = "20 Hz - 1 kHz";
    juce::Component extra;
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"accent", [&] { p.panel.accent = juce::Colour (0xffb96057); }},
        {"title", [&] { p.panel.title = "HIGH CUT"; }},
        {"subtitle", [&] { p.panel.subtitle = "1 - 30 kHz"; }},
        {"palette top", [&] { Theme::panelTop = juce::Colour (0xff405060); }},
        {"palette text", [&] { Theme::textDark = juce::Colour (0xffffe0a0); }},
        {"palette text mid", [&] { Theme::textMid = juce::Colour (0xffa0e0ff); }},
        {"palette finish", [&] { Theme::panelFinish = 3; }},
        {"plate on",
         [&]
         {
             p.panel.plateTop = juce::Colour (0xff806040);
             p.panel.plateBottom = juce::Colour (0xff402010);
             p.panel.plateTextDark = juce::Colour (0xffffffff);
             p.panel.plateTextMid = juce::Colour (0xffc0c0c0);
             p.panel.hasPlate = true;
         }},
        {"plate bottom", [&] { p.panel.plateBottom = juce::Colour (0xff102040); }},
        {"plate finish", [&] { p.panel.plateFinish = 1; }},
        {"plate text", [&] { p.panel.plateTextDark = juce::Colour (0xff000000); }},
        {"plate text mid", [&] { p.panel.plateTextMid = juce::Colour (0xff00ff00); }},
        {"palette under a plate", [&] { Theme::panelTop = juce::Colour (0xff000000); }},
        {"plate off", [&] { p.panel.hasPlate = false; }},
        {"fifth item", [&] { p.panel.addItem (extra, 98); }},
        {"size", [&] { p.panel.setSize (180, 430); }},
    };
    auto image = p.render();
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        const int redrawsBefore = p.panel.layerRedraws();
        const auto again = p.render();
        EXPECT_EQ (p.panel.layerRedraws(), redrawsBefore) << "an unchanged panel repaints from its cache";
        EXPECT_EQ (drawtest::maxDifference (again, image), 0);

        change.apply();
        const auto changed = p.render();
        // A panel that was never painted before, in the same state, is the reference.
        PanelWithItems fresh (p.panel.title, true, {}, p.panel.getWidth(), h);
        fresh.panel.subtitle = p.panel.subtitle;
        fresh.panel.accent = p.panel.accent;
        fresh.panel.hasPlate = p.panel.hasPlate;
        fresh.panel.plateTop = p.panel.plateTop;
        fresh.panel.plateBottom = p.panel.plateBottom;
        fresh.panel.plateTextDark = p.panel.plateTextDark;
        fresh.panel.plateTextMid = p.panel.plateTextMid;
        fresh.panel.plateFinish = p.panel.plateFinish;
        std::vector<juce::Component> stand (static_cast<std::size_t> (p.panel.items.size()));
        for (auto& s : stand)
            fresh.panel.addItem (s, 98);
        fresh.panel.vertical = true;
        const auto reference = fresh.render();
        EXPECT_EQ (drawtest::maxDifference (changed, reference), 0);
        if (std::string (change.name) != "palette under a plate")
        {
            EXPECT_GT (drawtest::maxDifference (changed, image), 0) << "the change shows";
        }
        else
        {
            EXPECT_EQ (drawtest::maxDifference (changed, image), 0) << "a plate hides the palette";
        }
        image = changed;
    }
}

TEST (SectionPanelPaint, ScaledContextGetsAPictureAtItsPixelSize)
{
    ThemeGuard guard;
    const int w = 174, h = 430;
    for (float scale : {2.0f, 1.5f})
    {
        SCOPED_TRACE (scale);
        PanelWithItems p ("LOW BAND", true, {98, 98, 32, 32}, w, h);
        const int pw = juce::roundToInt (w * scale), ph = juce::roundToInt (h * scale);
        auto scaled = [&] (const drawtest::DrawFn& draw)
        {
            return drawtest::render (pw, ph, juce::Colour (background),
                                     [&] (juce::Graphics& g)
                                     {
                                         g.addTransform (juce::AffineTransform::scale (scale));
                                         draw (g);
                                     });
        };
        const auto image = scaled ([&] (juce::Graphics& g) { p.panel.paint (g); });
        const auto bare = scaled (
            [&] (juce::Graphics& g)
            {
                mirrak::juce_adapter::drawPanel (g, {1.0f, 1.0f, float (w - 2), float (h - 2)},
                                                 Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
            });
        // The body at the panel's middle, and the groove's dark row (46 .. 47 in panel units).
        EXPECT_PIXEL (image, pw / 2, ph / 2, bare.getPixelAt (pw / 2, ph / 2).getARGB(), 1);
        EXPECT_PIXEL (image, pw / 2, int (46.0f * scale + 0.5f), 0xff20292c, 2);
        // The accent bar's middle (11.5, 17.5).
        EXPECT_PIXEL (image, int (11.5f * scale), int (17.5f * scale),
                      over (bare.getPixelAt (int (11.5f * scale), int (17.5f * scale)).getARGB(),
                            argbWithAlpha (p.panel.accent, 0xd9)),
                      3);
    }
}

// A look fade's step blends the panel's two end plates instead of drawing the step afresh: for
// every finish, at every step of a fade between a dark and a light plate, it stays within 2 of the
// step drawn straight, texts included (the neon edge, whose stacked faint outlines would round
// further, is drawn straight).
TEST (SectionPanelPaint, FadeStepBlendsTheTwoEndsWithinTwoOfTheStepDrawnStraight)
{
    ThemeGuard guard;
    const juce::Colour accentFrom (0xffcbcbbc), accentTo (0xff3f8fd8);
    const std::array<juce::Colour, 4> from{juce::Colour (0xff394247), juce::Colour (0xff2a3034),
                                           juce::Colour (0xffdde1d5), juce::Colour (0xff909c9f)};
    const std::array<juce::Colour, 4> to{juce::Colour (0xfff6efd9), juce::Colour (0xffe4dbbd),
                                         juce::Colour (0xff23323a), juce::Colour (0xff5d7078)};
    for (const int finish : {0, 1, 2, 3, 4, 5, 6, 7})
        for (const int step : {1, 4, 7, 8, 11, 14})
        {
            SCOPED_TRACE (juce::String (finish) + " at step " + juce::String (step));
            const float f = float (step) / 15.0f, t = f * f * (3.0f - 2.0f * f);
            PanelWithItems blended ("MID 1", true, {98, 98, 98, 32, 32}, 174, 430);
            PanelWithItems straight ("MID 1", true, {98, 98, 98, 32, 32}, 174, 430);
            for (auto* p : {&blended.panel, &straight.panel})
            {
                p->subtitle = "200 Hz - 6 kHz";
                p->hasPlate = true;
                p->plateFinish = finish;
                p->accent = accentFrom.interpolatedWith (accentTo, t);
                p->plateTop = from[0].interpolatedWith (to[0], t);
                p->plateBottom = from[1].interpolatedWith (to[1], t);
                p->plateTextDark = from[2].interpolatedWith (to[2], t);
                p->plateTextMid = from[3].interpolatedWith (to[3], t);
            }
            auto& fade = blended.panel.fade;
            fade.from = blended.panel.appearanceWith (accentFrom, from[0], from[1], from[2], from[3], finish);
            fade.to = blended.panel.appearanceWith (accentTo, to[0], to[1], to[2], to[3], finish);
            fade.t = t;
            fade.active = true;
            EXPECT_LE (drawtest::maxDifference (blended.render(), straight.render()), 2);
            // The blend leaves the panel's own picture alone; the neon edge is drawn straight.
            EXPECT_EQ (blended.panel.layerRedraws(), finish == SectionPanel::neonEdgeFinish ? 1 : 0);
        }
}
