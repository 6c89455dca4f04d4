// Bypass keys: the toggle kept in step with the bypass parameter (writes in gestures, changes
// from elsewhere), and the drawing probed at positions computed from the cap geometry:
// cap (2, y0, W - 4, H - 4), LED (2 + 0.14 cw, y0 + 2, 0.72 cw, min (ch, max (2.5, 0.16 ch))).

#include "tests/editor/EditorFixture.h"
#include "tests/editor/KeyTestSupport.h"

#include "editor/BypassButton.h"

#include "tests/mirrak/DrawingHarness.h"

#include <thread>

namespace
{
struct BypassButtonTest : EditorFixture
{
    static constexpr juce::uint32 accent = 0xff5793b8;

    static juce::Image paint (BypassButton& b, bool highlighted = false, bool down = false)
    {
        return drawtest::render (b.getWidth(), b.getHeight(), juce::Colours::black,
                                 [&] (juce::Graphics& g) { b.paintButton (g, highlighted, down); });
    }

    /** The cap gradient (ffdfe2d0 at the cap's top-left corner to ff9da79e at its bottom-right)
        at the centre of pixel (x, y): the position projected onto the diagonal. */
    static juce::uint32 capColour (int x, int y, float cw, float ch, float y0 = 2.0f)
    {
        const float px = static_cast<float> (x) + 0.5f - 2.0f, py = static_cast<float> (y) + 0.5f - y0;
        const float t = juce::jlimit (0.0f, 1.0f, (px * cw + py * ch) / (cw * cw + ch * ch));
        juce::uint32 out = 0xff000000u;
        for (int shift : {16, 8, 0})
        {
            const float a = static_cast<float> (channel (0xffdfe2d0u, shift));
            const float b = static_cast<float> (channel (0xff9da79eu, shift));
            out |= static_cast<juce::uint32> (std::lround (a + (b - a) * t)) << shift;
        }
        return out;
    }
};
} // namespace

TEST_F (BypassButtonTest, LedIsDarkWhileActiveAndGlowsInTheAccentWhileBypassed)
{
    BypassButton key (proc->apvts, "mid1Bypass", juce::Colour (accent));
    key.setSize (24, 20);
    // 24 x 20: cap 20 x 16 at y0 = 2, LED x 4.8 .. 19.2, y 4 .. 6.56; glow 2.8 .. 21.2, 2 .. 8.56.
    const float cw = 20.0f, ch = 16.0f;
    const juce::uint32 glow = (accent & 0x00ffffffu) | 0x59000000u;
    const juce::uint32 line = 0x55ffffffu; // top highlight, row int (y0 + 1) = 3, x 4 .. 20

    struct Case
    {
        bool bypassed;
        juce::uint32 led;
    };
    for (const auto& c : {Case{false, 0xff3a423d}, Case{true, accent}})
    {
        SCOPED_TRACE (c.bypassed);
        set ("mid1Bypass", c.bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (key.getToggleState(), c.bypassed);
        const auto shot = paint (key);
        // Whole LED pixels at both ends and in the middle; the pixels holding its left and right
        // edges (x 4.8 and 19.2) are mostly cap or glow.
        for (int x : {6, 12, 17})
            for (int y : {4, 5})
                EXPECT_PIXEL (shot, x, y, c.led, 2);
        EXPECT_GT (colourDistance (drawtest::pixel (shot, 4, 5), c.led), 20);
        EXPECT_GT (colourDistance (drawtest::pixel (shot, 19, 5), c.led), 20);

        // Above the LED under the highlight line, and below it beside the letter: cap, with the
        // glow between when bypassed.
        const auto under = [&] (int x, int y)
        {
            const auto cap = capColour (x, y, cw, ch);
            return c.bypassed ? drawtest::over (cap, glow) : cap;
        };
        EXPECT_PIXEL (shot, 12, 3, drawtest::over (under (12, 3), line), 3);
        EXPECT_PIXEL (shot, 6, 7, under (6, 7), 3);
        // Outside the glow, right of the letter: cap only.
        EXPECT_PIXEL (shot, 19, 12, capColour (19, 12, cw, ch), 3);
    }
}

TEST_F (BypassButtonTest, LetterSitsInTheCapBelowTheLed)
{
    BypassButton key (proc->apvts, "lcBypass", juce::Colour (accent));
    key.setSize (24, 20);
    const auto shot = paint (key);
    // Letter ink: pixels of the cap's inside, below the LED (from row 7), that stand clearly off
    // the cap gradient; all of them darker than the cap.
    juce::Rectangle<int> ink;
    for (int y = 7; y < 17; ++y)
        for (int x = 4; x < 20; ++x)
        {
            const auto got = drawtest::pixel (shot, x, y), cap = capColour (x, y, 20.0f, 16.0f);
            if (colourDistance (got, cap) > 30)
            {
                EXPECT_LT (juce::Colour (got).getPerceivedBrightness(),
                           juce::Colour (cap).getPerceivedBrightness());
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
            }
        }
    ASSERT_FALSE (ink.isEmpty());
    // "B" in bold 0.42 x 16 = 6.72 px, centred in (2, 6.56, 20, 11.44): centre (12, 12.28).
    EXPECT_NEAR (0.5f * static_cast<float> (ink.getX() + ink.getRight()), 12.0f, 1.0f);
    EXPECT_NEAR (0.5f * static_cast<float> (ink.getY() + ink.getBottom()), 12.28f, 1.5f);
    EXPECT_GE (ink.getHeight(), 4);
    EXPECT_LE (ink.getHeight(), 7);
}

TEST_F (BypassButtonTest, PressedCapSinksAndHoverLayerStaysInPlace)
{
    BypassButton key (proc->apvts, "lcBypass", juce::Colour (accent));
    key.setSize (24, 20);
    // Held down: y0 = 3, the LED at y 5 .. 7.56; row 4 is cap (under the highlight line at row 4).
    const auto down = paint (key, false, true);
    EXPECT_PIXEL (down, 12, 5, 0xff3a423d, 2);
    EXPECT_PIXEL (down, 12, 6, 0xff3a423d, 2);
    EXPECT_PIXEL (down, 12, 4, drawtest::over (capColour (12, 4, 20.0f, 16.0f, 3.0f), 0x55ffffffu), 3);
    // Hover: 12ffffff over (2, 2, cw, ch), also while down (row 2 is the recess under the sunk cap
    // plus the layer).
    const auto plain = paint (key, false, true);
    const auto hover = paint (key, true, true);
    EXPECT_PIXEL (hover, 12, 2, drawtest::over (drawtest::pixel (plain, 12, 2), 0x12ffffffu), 2);
    EXPECT_PIXEL (hover, 12, 10, drawtest::over (drawtest::pixel (plain, 12, 10), 0x12ffffffu), 2);
}

TEST_F (BypassButtonTest, NarrowAndFlatKeysDrawWithoutHighlightOrLed)
{
    struct Case
    {
        int w, h;
        bool line; // top highlight at (4, 3) for cw above 4
    };
    for (const auto& c : {Case{8, 20, false}, Case{9, 20, true}})
    {
        SCOPED_TRACE (c.w);
        BypassButton key (proc->apvts, "lcBypass", juce::Colour (accent));
        key.setSize (c.w, c.h);
        const float cw = static_cast<float> (c.w - 4);
        const auto cap = capColour (4, 3, cw, 16.0f);
        EXPECT_PIXEL (paint (key), 4, 3, c.line ? drawtest::over (cap, 0x55ffffffu) : cap, 3);
    }
    // 4 high: cap, LED and letter area of height 0; nothing in the LED colour even when bypassed,
    // and no framework assertion on the way.
    drawtest::AssertionCounter asserts;
    set ("lcBypass", 1.0f);
    for (int h : {4, 2, 1})
    {
        BypassButton key (proc->apvts, "lcBypass", juce::Colour (accent));
        key.setSize (24, h);
        const auto shot = paint (key);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 24; ++x)
                EXPECT_GT (colourDistance (drawtest::pixel (shot, x, y), accent), 2);
    }
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}

TEST_F (BypassButtonTest, ClicksToggleTheParameterInGesturesAndTwoClicksRestoreIt)
{
    auto& param = *proc->apvts.getParameter ("highBypass");
    BypassButton key (proc->apvts, "highBypass", juce::Colour (accent));
    EXPECT_EQ (key.getTooltip(), "Bypass band");
    EXPECT_EQ (key.getName(), "highBypass");
    const float first = param.getValue();
    GestureLog log (param);
    key.triggerClick();
    deliverPostedCalls();
    EXPECT_EQ (param.getValue(), 1.0f - first);
    EXPECT_TRUE (key.getToggleState());
    key.triggerClick();
    deliverPostedCalls();
    EXPECT_EQ (param.getValue(), first);
    EXPECT_FALSE (key.getToggleState());
    EXPECT_TRUE (log.wroteInGestures (2));

    // A change from another thread reaches the toggle once the message thread has run.
    std::thread other ([&] { param.setValueNotifyingHost (1.0f); });
    other.join();
    deliverPostedCalls();
    EXPECT_TRUE (key.getToggleState());
}

TEST_F (BypassButtonTest, MissingParameterLeavesAPlainToggle)
{
    drawtest::AssertionCounter asserts;
    {
        BypassButton key (proc->apvts, "noSuchBypass", juce::Colour (accent));
        key.triggerClick();
        deliverPostedCalls();
        EXPECT_TRUE (key.getToggleState());
    }
    // The framework's attachment reports the missing parameter once; nothing else asserts.
    EXPECT_EQ (asserts.count(), 1) << asserts.first();
}

TEST_F (BypassButtonTest, ContactSheet)
{
    // For eyes, at 4x: off, on, hovered, held down, on a 24 x 20 key. Asserts only that drawing
    // raises no framework assertion.
    drawtest::AssertionCounter asserts;
    BypassButton key (proc->apvts, "lcBypass", juce::Colour (0xffc7a66a));
    key.setSize (24, 20);
    juce::Image sheet (juce::Image::ARGB, 4 * 4 * 28, 4 * 24, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff394247));
        g.addTransform (juce::AffineTransform::scale (4.0f));
        struct State
        {
            bool bypassed, highlighted, down;
        };
        float x = 2.0f;
        for (const auto& s : {State{false, false, false}, State{true, false, false}, State{true, true, false},
                              State{false, true, true}})
        {
            set ("lcBypass", s.bypassed ? 1.0f : 0.0f);
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::translation (x, 2.0f));
            key.paintButton (g, s.highlighted, s.down);
            x += 28.0f;
        }
    }
    drawtest::writePng (sheet, "bypass-keys.png");
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}
