// The knob widget: value texts, layout, the glide of its face, the console face's layers, the
// style dispatch and the "auto" mark colour.

#include "editor/RotaryKnob.h"
#include "editor/SectionPanel.h"
#include "editor/Theme.h"
#include "tests/editor/EditorFixture.h"

#include "mirrak/KnobStyles.h"
#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/KnobDispatch.h"
#include "mirrak/knobs/KnobContext.h"

#include "tests/mirrak/DrawingHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace rotary_knob_test
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Largest channel difference between a console face composited from its cached layers and the
// same face drawn straight onto the background (8-bit premultiplied stacking of faint shadows).
constexpr int faceCacheTolerance = 8;

/** A knob that counts as on screen, so its face glides as it does in a shown window. */
struct ShownKnob : RotaryKnob
{
    using RotaryKnob::RotaryKnob;
    bool faceIsShowing() const override { return true; }
};

/** Counts the repaints of the component it is installed on (repaint() invalidates it); the
    component owns it. */
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}
};

/** The colour channels' brightening and darkening by the framework's rule, done here by hand. */
juce::uint32 brighten (juce::uint32 argb, double x)
{
    auto ch = [&] (int shift)
    { return static_cast<juce::uint32> (255.0 - (255.0 - ((argb >> shift) & 0xffu)) / (1.0 + x)) << shift; };
    return (argb & 0xff000000u) | ch (16) | ch (8) | ch (0);
}

juce::uint32 darken (juce::uint32 argb, double x)
{
    auto ch = [&] (int shift)
    { return static_cast<juce::uint32> (((argb >> shift) & 0xffu) / (1.0 + x)) << shift; };
    return (argb & 0xff000000u) | ch (16) | ch (8) | ch (0);
}

/** The opaque colour a two-stop linear gradient from c1 at a to c2 at b gives at point p. */
juce::uint32 gradientAt (juce::uint32 c1, juce::Point<float> a, juce::uint32 c2, juce::Point<float> b,
                         juce::Point<float> p)
{
    const auto ab = b - a;
    const double t =
        std::clamp (static_cast<double> ((p - a).getDotProduct (ab) / ab.getDotProduct (ab)), 0.0, 1.0);
    juce::uint32 out = 0xff000000u;
    for (int shift : {16, 8, 0})
    {
        const double x1 = (c1 >> shift) & 0xffu, x2 = (c2 >> shift) & 0xffu;
        out |= static_cast<juce::uint32> (std::lround (x1 + (x2 - x1) * t)) << shift;
    }
    return out;
}

juce::Point<float> along (juce::Point<float> m, float d, float angle)
{
    return {m.x + d * std::sin (angle), m.y - d * std::cos (angle)};
}

/** Draws the console face alone into a size x size image over a background. */
juce::Image consoleFace (int size, float r, float angle, juce::uint32 colour, bool darkMarks, bool active,
                         bool flat, juce::uint32 background = 0xff3a4552)
{
    const juce::Point<float> m (size / 2.0f, size / 2.0f);
    return drawtest::render (
        size, size, juce::Colour (background), [&] (juce::Graphics& g)
        { RotaryKnob::drawConsoleKnob ({&g, m, r, angle, juce::Colour (colour), darkMarks}, active, flat); });
}

/** The knob's own paint (children not included) into an image of its size. */
juce::Image paintKnob (RotaryKnob& knob, juce::uint32 background = 0xff3a4552)
{
    return drawtest::render (knob.getWidth(), knob.getHeight(), juce::Colour (background),
                             [&] (juce::Graphics& g) { knob.paint (g); });
}
} // namespace

TEST (RotaryKnob, FormatsValuesPerValueType)
{
    struct Case
    {
        KnobValueType type;
        float v;
        const char* text;
    };
    const Case cases[] = {
        {KnobValueType::Frequency, 20.0f, "20"},     {KnobValueType::Frequency, 20.5f, "20"},
        {KnobValueType::Frequency, 21.5f, "22"},     {KnobValueType::Frequency, 999.4f, "999"},
        {KnobValueType::Frequency, 999.6f, "1000"},  {KnobValueType::Frequency, 1000.0f, "1.0k"},
        {KnobValueType::Frequency, 1250.0f, "1.2k"}, {KnobValueType::Frequency, 30000.0f, "30.0k"},
        {KnobValueType::Gain, 6.0f, "+6.0"},         {KnobValueType::Gain, 0.0f, "0.0"},
        {KnobValueType::Gain, 0.01f, "0.0"},         {KnobValueType::Gain, 0.04f, "+0.0"},
        {KnobValueType::Gain, -0.04f, "-0.0"},       {KnobValueType::Gain, -18.0f, "-18.0"},
        {KnobValueType::Gain, 18.0f, "+18.0"},       {KnobValueType::Q, 0.707f, "0.71"},
        {KnobValueType::Q, 10.0f, "10.00"},          {KnobValueType::Q, 0.1f, "0.10"},
        {static_cast<KnobValueType> (3), 5.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.type)) + " " + juce::String (c.v, 4));
        RotaryKnob knob ("X", c.type, Theme::mid1Col);
        EXPECT_EQ (knob.formatValue (c.v), juce::String (c.text));
    }
}

TEST (RotaryKnob, ConstructionSetsUpSliderCaptionAndDesignRow)
{
    RotaryKnob knob ("FREQ", KnobValueType::Frequency, juce::Colour (0xffcbcbbc));
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.isScrollWheelEnabled());
    EXPECT_EQ (knob.getMouseDragSensitivity(), 180);
    const auto rotary = knob.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.2f * pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.8f * pi);
    EXPECT_TRUE (rotary.stopAtEnd);

    const auto& d = knob.getDesign();
    EXPECT_EQ (d.label, "FREQ");
    EXPECT_EQ (d.style, "console");
    EXPECT_EQ (d.colour, "#CBCBBC");
    EXPECT_EQ (d.marks, "auto");
    EXPECT_EQ (d.fontSize, 10.0f);
    EXPECT_EQ (d.width, 70.0f);
    EXPECT_EQ (d.height, 76.0f);
    EXPECT_TRUE (d.id.empty());
    EXPECT_EQ (knob.caption.getText(), "FREQ");
    EXPECT_EQ (knob.caption.findColour (juce::Label::textColourId), Theme::textDark);
    bool self = true, children = true;
    knob.caption.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_TRUE (knob.caption.isVisible());
    EXPECT_EQ (knob.caption.getParentComponent(), &knob);
}

TEST (RotaryKnob, AccentLivesInTheDesignRow)
{
    RotaryKnob knob ("Q", KnobValueType::Q, Theme::mid1Col);
    EXPECT_EQ (knob.getAccent().getARGB(), 0xff5793b8u);

    knob.setAccent (juce::Colour (0x80123456));
    EXPECT_EQ (knob.getDesign().colour, "#123456");
    EXPECT_EQ (knob.getAccent().getARGB(), 0xff123456u);

    knob.setAccent (juce::Colour (0xff0a0b0c));
    EXPECT_EQ (knob.getDesign().colour, "#0A0B0C");

    mirrak::Item row;
    row.id = "mid1Q";
    row.parameter = "mid1Q";
    row.label = "WIDTH";
    row.style = "Mtl";
    row.colour = "#B96057";
    row.fontSize = 12.0f;
    row.x = 12.0f;
    knob.setBounds (3, 4, 150, 98);
    knob.applyDesign (row);
    EXPECT_EQ (knob.getDesign(), row);
    EXPECT_EQ (knob.getAccent().getARGB(), 0xffb96057u);
    EXPECT_EQ (knob.caption.getText(), "WIDTH");
    EXPECT_FLOAT_EQ (knob.caption.getFont().getHeight(), 12.0f);
    EXPECT_TRUE (knob.caption.getFont().isBold());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (3, 4, 150, 98)); // the row's place is the editor's
}

TEST (RotaryKnob, LaysOutCaptionFaceAndReadout)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> captionBounds, face, readout;
    };
    const Case cases[] = {
        {150, 98, {0, 0, 150, 14}, {1, 14, 148, 66}, {0, 80, 150, 18}},
        {78, 76, {0, 0, 78, 14}, {1, 14, 76, 44}, {0, 58, 78, 18}},
        {40, 20, {0, 0, 40, 14}, {1, 14, 38, 0}, {0, 14, 40, 6}}, // readout takes what is left
        {1, 10, {0, 0, 1, 10}, {1, 10, 0, 0}, {0, 10, 1, 0}},     // caption only
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        RotaryKnob knob ("GAIN", KnobValueType::Gain, Theme::mid2Col);
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.caption.getBounds(), c.captionBounds);
        EXPECT_EQ (knob.getKnobArea(), c.face);
        EXPECT_EQ (knob.getValueArea(), c.readout);
    }
}

TEST (RotaryKnob, FaceGlidesCriticallyDampedAndComesToRest)
{
    ShownKnob knob ("GAIN", KnobValueType::Gain, Theme::mid1Col);
    knob.setRange (-18.0, 18.0);
    knob.setValue (-18.0, juce::dontSendNotification);
    knob.setSize (150, 98);
    knob.setVisible (true);
    auto& counter = *new RepaintCounter(); // owned by the knob
    knob.setCachedComponentImage (&counter);
    counter.count = 0;

    knob.tick(); // at rest on the minimum: nothing to do
    ASSERT_EQ (counter.count, 0);
    ASSERT_EQ (knob.getShownPosition(), 0.0);

    knob.setValue (18.0, juce::dontSendNotification);
    counter.count = 0; // the value change itself repaints the slider
    std::vector<int> repaintedOnTick;
    double previous = 0.0;
    for (int tick = 1; tick <= 80; ++tick)
    {
        const int before = counter.count;
        knob.tick();
        if (counter.count != before)
            repaintedOnTick.push_back (tick);
        const double x = knob.getShownPosition();
        EXPECT_LE (x, 1.0) << "tick " << tick;
        EXPECT_GE (x, previous) << "tick " << tick;
        previous = x;
        if (tick == 15)
        {
            // From rest with the whole way to go: x(t) = 1 - (1 + omega t) e^(-omega t).
            const double t = 15.0 / 60.0;
            EXPECT_NEAR (x, 1.0 - (1.0 + 18.0 * t) * std::exp (-18.0 * t), 1e-12);
        }
    }
    ASSERT_EQ (repaintedOnTick.size(), 50u);
    EXPECT_EQ (repaintedOnTick.front(), 1);
    EXPECT_EQ (repaintedOnTick.back(), 50); // consecutive: ticks 1 to 50
    EXPECT_NEAR (knob.getShownPosition(), 1.0, 1e-4);
}

// The glide timer runs only from a change of the value until the face is at rest there: a change
// with or without a notification (the parameter's attachment notifies, other setters may not)
// starts it, and the face then reaches the value.
TEST (RotaryKnob, GlideTimerRunsFromAChangeUntilTheFaceRests)
{
    ShownKnob knob ("GAIN", KnobValueType::Gain, Theme::mid1Col);
    knob.setRange (-18.0, 18.0);
    const auto deliver = [] { deliverPostedCalls(); };
    const auto rest = [&]
    {
        for (int tick = 0; tick < 200 && knob.isGliding(); ++tick)
            knob.tick();
    };
    for (const auto notification : {juce::sendNotificationSync, juce::dontSendNotification})
        for (const double value : {6.0, -12.0})
        {
            SCOPED_TRACE (value);
            deliver();
            rest();
            ASSERT_FALSE (knob.isGliding());
            knob.setValue (value, notification);
            deliver();
            EXPECT_TRUE (knob.isGliding());
            rest();
            EXPECT_FALSE (knob.isGliding());
            EXPECT_NEAR (knob.getShownPosition(), (value + 18.0) / 36.0, 1e-4);
        }
}

TEST (RotaryKnob, FaceSnapsToTheValueWhileNotShowing)
{
    RotaryKnob knob ("FREQ", KnobValueType::Frequency, Theme::lowCutCol);
    // A skewed range: the face shows the proportion of length, not the value's fraction.
    knob.setNormalisableRange (juce::NormalisableRange<double> (20.0, 20000.0, 0.0, 0.25));
    knob.setValue (1000.0, juce::dontSendNotification);
    knob.setVisible (true);
    auto& counter = *new RepaintCounter(); // owned by the knob
    knob.setCachedComponentImage (&counter);
    counter.count = 0;
    knob.tick();
    EXPECT_EQ (counter.count, 0);
    EXPECT_DOUBLE_EQ (knob.getShownPosition(), std::pow ((1000.0 - 20.0) / (20000.0 - 20.0), 0.25));
    EXPECT_EQ (knob.getShownVelocity(), 0.0);
}

TEST (ConsoleKnobFace, PointerFollowsTheAngle)
{
    constexpr int size = 200;
    constexpr float r = 90.0f;
    const juce::Point<float> m (size / 2.0f, size / 2.0f);
    for (bool flat : {false, true})
        for (float angle : {0.0f, -0.8f * pi, 0.8f * pi})
        {
            SCOPED_TRACE (juce::String (flat ? "flat " : "shaded ") + juce::String (angle));
            const auto image = consoleFace (size, r, angle, 0xff5793b8, false, true, flat);
            // Middle of the pointer: shaded 0.15..0.94 of the cap top's radius, flat 0.12..0.43 of
            // the top's diameter.
            const float a4 = 0.82f * 0.88f * 0.76f * 0.9f * 0.76f * r;
            const float d3 = 2.0f * r * (1.0f - 2.0f * 0.13f - 2.0f * 0.055f - 2.0f * 0.032f);
            const float mid = flat ? 0.275f * d3 : 0.545f * a4;
            const auto pointer = flat ? 0xfff5f2dfu : 0xfff8f6edu;
            const auto p = along (m, mid, angle);
            EXPECT_PIXEL_AT (image, p.x, p.y, pointer, 6);
            const auto opposite = along (m, mid, angle + pi);
            EXPECT_FALSE (drawtest::pixelAtIs (image, opposite.x, opposite.y, pointer, 40));
            drawtest::writePng (image, juce::String ("console-face-") + (flat ? "flat-" : "shaded-")
                                           + juce::String (juce::roundToInt (angle * 100.0f)) + ".png");
        }
}

TEST (ConsoleKnobFace, CapRunsFromBrighterToDarkerAccent)
{
    constexpr int size = 240;
    constexpr float r = 110.0f;
    const juce::Point<float> m (size / 2.0f, size / 2.0f);
    const juce::uint32 accent = 0xff5793b8;
    const auto light = brighten (accent, 0.4), dark = darken (accent, 0.6);
    ASSERT_EQ (light, 0xff87b1ccu);
    ASSERT_EQ (dark, 0xff365b73u);

    const auto image = consoleFace (size, r, 0.0f, accent, false, true, false);
    const float a3 = 0.88f * 0.76f * 0.9f * 0.76f * r;
    const float c = 0.707f * a3;
    const juce::Point<float> a (m.x - c, m.y - c), b (m.x + c, m.y + c);
    // Probe the cap between the cap top (0.82 a3) and the cap rim (a3), on the light diagonal.
    for (float sign : {-1.0f, 1.0f})
    {
        const float d = sign * 0.91f * a3 * 0.7071f;
        const juce::Point<float> p (std::floor (m.x + d) + 0.5f, std::floor (m.y + d) + 0.5f);
        EXPECT_PIXEL_AT (image, p.x, p.y, gradientAt (light, a, dark, b, p), 3);
    }
}

TEST (ConsoleKnobFace, InactiveFaceIsOpaqueGrey)
{
    constexpr int size = 201; // centre on a pixel centre: the 1.3 thick top mark covers column 100
    constexpr float r = 90.0f;
    const juce::Point<float> m (size / 2.0f, size / 2.0f);
    const juce::uint32 grey = 0xff697170;
    const float a4 = 0.82f * 0.88f * 0.76f * 0.9f * 0.76f * r;
    for (bool flat : {false, true})
    {
        SCOPED_TRACE (flat ? "flat" : "shaded");
        // Drawn over a transparent background: whatever the face covers comes out opaque.
        const auto image = drawtest::render (
            size, size, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
            { RotaryKnob::drawConsoleKnob ({&g, m, r, 0.0f, juce::Colour (grey), false}, false, flat); });
        // Lower right of the cap top, clear of the pointer (up) and the highlight (upper left).
        const juce::Point<float> p (std::floor (m.x + 0.3f * a4) + 0.5f, std::floor (m.y + 0.4f * a4) + 0.5f);
        const auto px = drawtest::pixelAt (image, p.x, p.y);
        EXPECT_EQ (px >> 24, 0xffu);
        if (!flat)
        {
            // Cap top: brighter(0.18) at (-0.4, -0.5) a4 to darker(0.35) at (0.6, 0.7) a4 from M.
            const auto expected = gradientAt (brighten (grey, 0.18), {m.x - 0.4f * a4, m.y - 0.5f * a4},
                                              darken (grey, 0.35), {m.x + 0.6f * a4, m.y + 0.7f * a4}, p);
            EXPECT_PIXEL_AT (image, p.x, p.y, expected, 3);
        }
        // The inactive light marks: the top major mark at 0.94 r straight up.
        EXPECT_PIXEL_AT (image, m.x, m.y - 0.94f * r, 0xff707a7bu, 3);
    }
}

TEST (RotaryKnob, AutoMarksFollowThePanelBehind)
{
    const auto savedTop = Theme::panelTop, savedBottom = Theme::panelBottom;
    Theme::panelTop = juce::Colour (0xff394247); // the initial "Graphite" palette
    Theme::panelBottom = juce::Colour (0xff2a3034);

    struct Case
    {
        const char* name;
        int parent; // 0 none, 1 panel without plate, 2 white plate, 3 plain component
        const char* marks;
        juce::uint32 expected;
    };
    const juce::uint32 light = 0xffc5cabf, dark = 0xff2a2f32;
    const Case cases[] = {
        {"graphite panel", 1, "auto", light}, {"white plate", 2, "auto", dark},
        {"no parent", 0, "auto", light},      {"other parent", 3, "auto", light},
        {"forced dark", 0, "dark", dark},     {"forced light", 2, "light", light},
        {"odd text", 2, "Dark", dark},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SectionPanel panel ("MID 1");
        panel.plateTop = panel.plateBottom = juce::Colours::white;
        panel.hasPlate = c.parent == 2;
        juce::Component plain;
        RotaryKnob knob ("Q", KnobValueType::Q, Theme::mid1Col);
        mirrak::Item row = knob.getDesign();
        row.marks = c.marks;
        knob.applyDesign (row);
        if (c.parent == 1 || c.parent == 2)
            panel.addAndMakeVisible (knob);
        else if (c.parent == 3)
            plain.addAndMakeVisible (knob);
        // 151 wide: the face centre lies at x 75.5, so the top mark (1.3 thick) covers column 75.
        knob.setBounds (0, 0, 151, 98);
        const auto image = paintKnob (knob);
        // Face radius 33 around (75.5, 47): the top major mark spans y 14 to 17.96.
        EXPECT_PIXEL (image, 75, 15, c.expected, 2);
    }
    Theme::panelTop = savedTop;
    Theme::panelBottom = savedBottom;
}

TEST (RotaryKnob, StyleSelectsTheDrawer)
{
    using mirrak::juce_adapter::useFlatKnobs;
    constexpr int w = 100, h = 98; // no end values below 110
    // knobArea (1, 14, 98, 66): radius 33 around (50, 47). Compared above the readout strip.
    const juce::Point<float> m (50.0f, 47.0f);
    constexpr float r = 33.0f;
    const auto accent = juce::Colour (0xffb58c59);
    const auto mtl = static_cast<std::size_t> (mirrak::findStyle ("Mtl")->id);
    enum Expect
    {
        consoleShaded,
        consoleFlat,
        mtlShaded,
        mtlFlat
    };
    struct Case
    {
        const char* style;
        bool flatSwitch, active;
        Expect expect;
    };
    const Case cases[] = {
        {"console", false, true, consoleShaded},
        {"Brit", false, true, consoleShaded},
        {"Brit", true, true, consoleFlat},
        {"flat", false, true, consoleFlat},
        {"flat_console", false, true, consoleFlat},
        {"no such style", false, true, consoleShaded},
        {"Mtl", false, true, mtlShaded},
        {"Mtl", true, true, mtlFlat},
        {"flat_Mtl", false, true, mtlFlat},
        {"Mtl", false, false, mtlShaded},
        {"flat_Mtl", false, false, mtlFlat},
        {"console", false, false, consoleShaded},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + (c.flatSwitch ? " flat switch" : "")
                      + (c.active ? "" : " inactive"));
        useFlatKnobs = c.flatSwitch;
        RotaryKnob knob ("GAIN", KnobValueType::Gain, accent);
        mirrak::Item row = knob.getDesign();
        row.style = c.style;
        knob.applyDesign (row);
        knob.active = c.active;
        knob.setBounds (0, 0, w, h);
        const auto actual = paintKnob (knob).getClippedImage ({0, 0, w, 80});

        const auto faceColour = c.active ? accent : juce::Colour (0xff697170);
        const float angle = -0.8f * pi; // the face at rest on the minimum
        const auto expected =
            drawtest::render (w, h, juce::Colour (0xff3a4552),
                              [&] (juce::Graphics& g)
                              {
                                  namespace ja = mirrak::juce_adapter;
                                  const bool layer =
                                      !c.active && (c.expect == mtlShaded || c.expect == mtlFlat);
                                  if (layer)
                                      g.beginTransparencyLayer (0.55f);
                                  switch (c.expect)
                                  {
                                      case consoleShaded:
                                      case consoleFlat:
                                          RotaryKnob::drawConsoleKnob ({&g, m, r, angle, faceColour, false},
                                                                       c.active, c.expect == consoleFlat);
                                          break;
                                      case mtlShaded:
                                          ja::knobs::drawers[mtl]({&g, m, r, angle, faceColour, false});
                                          break;
                                      case mtlFlat:
                                          ja::knobs_flat::drawers[mtl]({&g, m, r, angle, faceColour, false});
                                          break;
                                  }
                                  if (layer)
                                      g.endTransparencyLayer();
                              })
                .getClippedImage ({0, 0, w, 80});
        // The console face's layers are composited from cached images: a few levels apart from
        // drawing straight onto the background where faint shadows stack up.
        const bool console = c.expect == consoleShaded || c.expect == consoleFlat;
        EXPECT_LE (drawtest::maxDifference (actual, expected), console ? faceCacheTolerance : 0);
    }
    useFlatKnobs = false;
}

TEST (RotaryKnob, EndValuesShowFromWidth110)
{
    for (int w : {110, 150, 109})
    {
        SCOPED_TRACE (w);
        RotaryKnob knob ("GAIN", KnobValueType::Gain, Theme::lowBandCol);
        knob.setRange (-18.0, 18.0);
        knob.setBounds (0, 0, w, 98);
        // Face radius 33 around (w / 2, 47): end values at y = round(47 + 33 - 13) = 67, in
        // (6, 67, 35, 12) and (w - 41, 67, 35, 12). Probe the strip left of the face's shadows.
        const auto image = paintKnob (knob);
        const auto ink =
            drawtest::inkBounds (image.getClippedImage ({0, 67, 20, 12}), juce::Colour (0xff3a4552), 40);
        EXPECT_EQ (!ink.isEmpty(), w >= 110);
    }
}

TEST (RotaryKnob, ConsoleFaceFollowsEveryChangeBetweenPaints)
{
    // One knob painted again and again; after each change its face must match a face drawn from
    // scratch with the new state (a stale layer would be off by far more than the tolerance).
    ShownKnob knob ("GAIN", KnobValueType::Gain, juce::Colour (0xff5793b8));
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 100, 98);
    knob.setVisible (true);
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first paint", [] {}},
        {"accent", [&] { knob.setAccent (juce::Colour (0xffb96057)); }},
        {"glide",
         [&]
         {
             knob.setValue (1.0, juce::dontSendNotification);
             for (int i = 0; i < 7; ++i)
                 knob.tick();
         }},
        {"inactive", [&] { knob.active = false; }},
        {"dark marks",
         [&]
         {
             auto row = knob.getDesign();
             row.marks = "dark";
             knob.applyDesign (row);
         }},
        {"flat",
         [&]
         {
             auto row = knob.getDesign();
             row.style = "flat";
             knob.applyDesign (row);
         }},
        {"active again", [&] { knob.active = true; }},
        {"larger", [&] { knob.setBounds (0, 0, 100, 120); }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        const auto actual = paintKnob (knob);
        const auto area = knob.getKnobArea().toFloat();
        const float r = std::min (area.getWidth(), area.getHeight()) / 2.0f;
        const auto centre = area.getCentre();
        const auto angle =
            static_cast<float> ((knob.getShownPosition() * 1.6 - 0.8) * juce::MathConstants<double>::pi);
        const bool dark = knob.getDesign().marks == "dark";
        const bool flat = knob.getDesign().style == "flat";
        const auto colour = knob.active ? knob.getAccent() : juce::Colour (0xff697170);
        const auto expected = drawtest::render (
            knob.getWidth(), knob.getHeight(), juce::Colour (0xff3a4552), [&] (juce::Graphics& g)
            { RotaryKnob::drawConsoleKnob ({&g, centre, r, angle, colour, dark}, knob.active, flat); });
        const auto faceRows = juce::Rectangle<int> (0, 0, knob.getWidth(), knob.getValueArea().getY());
        EXPECT_LE (
            drawtest::maxDifference (actual.getClippedImage (faceRows), expected.getClippedImage (faceRows)),
            faceCacheTolerance);
    }
}

// A look fade's step over a plated section panel blends the knob's two end pictures (the plate
// beneath, face and readout box) and draws its texts over them: for every style, shaded and flat,
// active and inactive, at steps across a fade from a dark to a light plate (where the "auto" marks
// turn dark), the knob stays within 2 of the step drawn straight.
TEST (RotaryKnob, FadeStepBlendsTheTwoEndsWithinTwoOfTheStepDrawnStraight)
{
    const juce::Colour accentFrom (0xffcbcbbc), accentTo (0xff3f8fd8);
    const std::array<juce::Colour, 4> from{juce::Colour (0xff394247), juce::Colour (0xff2a3034),
                                           juce::Colour (0xffdde1d5), juce::Colour (0xff909c9f)};
    const std::array<juce::Colour, 4> to{juce::Colour (0xfff6efd9), juce::Colour (0xffe4dbbd),
                                         juce::Colour (0xff23323a), juce::Colour (0xff5d7078)};
    /** A knob in the first large slot of a plated band panel. */
    struct Rig
    {
        SectionPanel panel{"MID 1"};
        RotaryKnob knob{"GAIN", KnobValueType::Gain, juce::Colour (0xffcbcbbc)};
        juce::Component items[2];
        Rig (const std::string& style, bool active)
        {
            panel.vertical = true;
            panel.hasPlate = true;
            panel.plateFinish = 1;
            panel.addItem (knob, 98);
            panel.addItem (items[0], 98);
            panel.addItem (items[1], 32);
            panel.setSize (174, 430);
            auto row = knob.getDesign();
            row.style = style;
            knob.applyDesign (row);
            knob.setRange (-18.0, 18.0);
            knob.setValue (4.5, juce::dontSendNotification);
            knob.active = active;
            knob.usePlateText = true;
        }
        void show (juce::Colour accent, const std::array<juce::Colour, 4>& plate)
        {
            panel.accent = accent;
            panel.plateTop = plate[0];
            panel.plateBottom = plate[1];
            panel.plateTextDark = plate[2];
            panel.plateTextMid = plate[3];
            knob.setAccent (accent);
            knob.plateText = {plate[2], plate[3]};
        }
        juce::Image render()
        {
            return drawtest::render (174, 430, juce::Colour (0xff10171b),
                                     [this] (juce::Graphics& g)
                                     {
                                         panel.paint (g);
                                         juce::Graphics::ScopedSaveState saved (g);
                                         g.setOrigin (knob.getPosition());
                                         g.reduceClipRegion (knob.getLocalBounds());
                                         knob.paint (g);
                                     });
        }
    };
    std::vector<std::string> styles;
    for (const auto& style : mirrak::knobStyles)
        for (const char* prefix : {"", "flat_"})
            styles.push_back (std::string (prefix) + style.code);
    for (const auto& style : styles)
        for (const bool active : {true, false})
        {
            SCOPED_TRACE (style + (active ? " active" : " inactive"));
            const bool consoleFace = mirrak::juce_adapter::resolveKnobStyle (style).id == 0;
            Rig blended (style, active);
            int worst = 0;
            // The console face through the whole fade; an inactive face (the accent does not show)
            // before and after the marks turn; the faces drawn straight at one step.
            const auto steps = consoleFace ? std::vector<int>{1, 5, 8, 11, 14}
                               : !active   ? std::vector<int>{5, 11}
                                           : std::vector<int>{8};
            for (const int step : steps)
            {
                const float f = float (step) / 15.0f, t = f * f * (3.0f - 2.0f * f);
                std::array<juce::Colour, 4> plate;
                for (std::size_t i = 0; i < 4; ++i)
                    plate[i] = from[i].interpolatedWith (to[i], t);
                const auto accent = accentFrom.interpolatedWith (accentTo, t);
                Rig straight (style, active);
                straight.show (accent, plate);
                blended.show (accent, plate);
                auto& panelFade = blended.panel.fade;
                panelFade.from =
                    blended.panel.appearanceWith (accentFrom, from[0], from[1], from[2], from[3], 1);
                panelFade.to = blended.panel.appearanceWith (accentTo, to[0], to[1], to[2], to[3], 1);
                panelFade.t = t;
                panelFade.active = true;
                blended.knob.fade = {accentFrom, accentTo, t, true};
                worst = std::max (worst, drawtest::maxDifference (blended.render(), straight.render()));
            }
            EXPECT_LE (worst, 2);
            // The console face, and any face while inactive (in its fixed grey), is drawn from the
            // end pictures: made once, and once more where the marks turn dark. The other faces,
            // whose faint stacked layers of the accent would round further, are drawn straight.
            if (consoleFace || !active)
            {
                EXPECT_GE (blended.knob.fadePictureRedraws(), 1);
                EXPECT_LE (blended.knob.fadePictureRedraws(), 2);
            }
            else
                EXPECT_EQ (blended.knob.fadePictureRedraws(), 0);
        }
}

} // namespace rotary_knob_test
