// The preamp mode key: the three-state stepping of "preampCircuit" and "preampHQ" (writes in
// gestures, only where a value changes), the shown mode, the lit and unlit caps and the text
// colour rule checked against colours computed here, repaints posted from any thread, and a tree
// without the two parameters.

#include "tests/editor/EditorFixture.h"
#include "tests/editor/KeyTestSupport.h"

#include "editor/PreampModeKey.h"
#include "editor/Theme.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"

#include "tests/mirrak/DrawingHarness.h"

#include <cmath>
#include <thread>

namespace preamp_mode_key_test
{

namespace
{
struct PreampModeKeyTest : EditorFixture
{
    bool on (const char* id) { return proc->apvts.getParameter (id)->getValue() >= 0.5f; }

    static juce::Image paint (PreampModeKey& key, bool highlighted = false, bool down = false)
    {
        return drawtest::render (key.getWidth(), key.getHeight(), juce::Colours::black,
                                 [&] (juce::Graphics& g) { key.paintButton (g, highlighted, down); });
    }

    /** Columns of the key rectangle's middle band holding a pixel within 60 of the text colour. */
    static juce::Range<int> textColumns (const juce::Image& shot, juce::uint32 text)
    {
        juce::Range<int> cols;
        for (int x = 4; x < shot.getWidth() - 4; ++x)
            for (int y = shot.getHeight() / 2 - 5; y <= shot.getHeight() / 2 + 5; ++y)
                if (colourDistance (drawtest::pixel (shot, x, y), text) <= 60)
                {
                    cols = cols.isEmpty() ? juce::Range<int> (x, x + 1) : cols.getUnionWith ({x, x + 1});
                    break;
                }
        return cols;
    }
};

/** A processor whose tree has neither preamp switch ("preampHQ" exists but is no bool). */
struct TreeWithoutSwitches : juce::AudioProcessor
{
    juce::AudioProcessorValueTreeState apvts{*this, nullptr, "Parameters", layout()};

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"preampHQ", 1}, "HQ", 0.0f,
                                                            1.0f, 1.0f));
        return l;
    }
    const juce::String getName() const override { return "tree"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

TEST_F (PreampModeKeyTest, StepsFromTheDefaultsThroughCircuitAndHqBackToUnlit)
{
    PreampModeKey key (proc->apvts);
    ASSERT_FALSE (on ("preampCircuit"));
    ASSERT_TRUE (on ("preampHQ"));
    EXPECT_EQ (key.mode(), 0);
    EXPECT_EQ (key.getButtonText(), "CIRCUIT");

    struct Step
    {
        bool circuit, hq;
        int mode;
        std::size_t circuitWrites, hqWrites;
    };
    // Circuit off (HQ on) -> HQ off, circuit on; -> HQ on; -> circuit off, HQ stays on.
    const Step steps[]{
        {true, false, 1, 1, 1}, {true, true, 2, 0, 1}, {false, true, 0, 1, 0}, {true, false, 1, 1, 1}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.mode);
        GestureLog circuitLog (*proc->apvts.getParameter ("preampCircuit"));
        GestureLog hqLog (*proc->apvts.getParameter ("preampHQ"));
        key.triggerClick();
        deliverPostedCalls();
        EXPECT_EQ (on ("preampCircuit"), s.circuit);
        EXPECT_EQ (on ("preampHQ"), s.hq);
        EXPECT_EQ (key.mode(), s.mode);
        EXPECT_TRUE (circuitLog.wroteInGestures (s.circuitWrites));
        EXPECT_TRUE (hqLog.wroteInGestures (s.hqWrites));
        EXPECT_FALSE (key.getToggleState());
    }

    // HQ switched elsewhere while the circuit is off does not light the key.
    set ("preampCircuit", 0.0f);
    set ("preampHQ", 1.0f);
    EXPECT_EQ (key.mode(), 0);
}

TEST_F (PreampModeKeyTest, CapColourAndTextFollowModeActiveAndPress)
{
    PreampModeKey key (proc->apvts);
    key.setSize (84, 38);
    // Key rectangle: (2, (38 - 30) / 2, 80, 30).
    const juce::Rectangle<float> area (2.0f, 4.0f, 80.0f, 30.0f);
    const juce::uint32 accent = 0xffc7a66a, inactive = 0xff4a4a4c;

    struct Case
    {
        bool circuit, hq, active, down;
        juce::uint32 top, bottom; // before the press darkening
        const char* text;
    };
    const Case cases[]{
        {true, false, true, false, brightened (accent, 0.18), darkened (accent, 0.22), "CIRCUIT"},
        {true, true, true, false, brightened (accent, 0.18), darkened (accent, 0.22), "CIRCUIT HQ"},
        {true, true, false, false, brightened (inactive, 0.18), darkened (inactive, 0.22), "CIRCUIT HQ"},
        {true, true, true, true, brightened (accent, 0.18), darkened (accent, 0.22), "CIRCUIT HQ"},
        {false, true, true, false, 0xffcdd0bd, 0xff9dab9e, "CIRCUIT"},
        {false, false, false, false, 0xff4a4a4c, 0xff3a3a3c, "CIRCUIT"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.circuit ? " lit" : " unlit")
                      + (c.active ? " active" : " inactive") + (c.down ? " down" : ""));
        set ("preampCircuit", c.circuit ? 1.0f : 0.0f);
        set ("preampHQ", c.hq ? 1.0f : 0.0f);
        key.active = c.active;
        const auto top = c.down ? darkened (c.top, 0.06) : c.top;
        const auto bottom = c.down ? darkened (c.bottom, 0.06) : c.bottom;

        // Text colour rule: the halfway colour's perceived brightness against 0.55.
        double sum = 0.0;
        const double weights[]{0.241, 0.691, 0.068};
        int w = 0;
        for (int shift : {16, 8, 0})
        {
            const double mid = 0.5 * (channel (top, shift) + channel (bottom, shift)) / 255.0;
            sum += weights[w++] * mid * mid;
        }
        const auto text = std::sqrt (sum) > 0.55 ? 0xff000000u : 0xffffffffu;

        const auto shot = paint (key, false, c.down);
        const auto want =
            drawtest::render (84, 38, juce::Colours::black, [&] (juce::Graphics& g)
                              { mirrak::juce_adapter::drawKey (g, area, juce::Colour (top), c.down); });
        // Cap left of the text, clear of the outline: exactly the toolkit's key in the top colour.
        for (int x : {7, 10})
            EXPECT_PIXEL (shot, x, 19, drawtest::pixel (want, x, 19), 0);

        // Text: centred, as wide as the string in bold 9.5, in the colour of the rule.
        const auto cols = textColumns (shot, text);
        ASSERT_FALSE (cols.isEmpty());
        const float width = mirrak::juce_adapter::textWidth (mirrak::juce_adapter::boldFont (9.5f), c.text);
        EXPECT_NEAR (cols.getLength(), width, 2.5f);
        EXPECT_NEAR (0.5f * static_cast<float> (cols.getStart() + cols.getEnd()), 42.0f, 1.5f);
        int nearest = 255;
        for (int y = 14; y < 25; ++y)
            for (int x = cols.getStart(); x < cols.getEnd(); ++x)
                nearest = std::min (nearest, colourDistance (drawtest::pixel (shot, x, y), text));
        EXPECT_LE (nearest, 16);
    }
    key.active = true;
}

TEST_F (PreampModeKeyTest, AccentAndInactiveBaseGiveBlackAndWhiteText)
{
    // The two bases of a lit key: ffc7a66a (accent) is bright enough for black text, ff4a4a4c
    // (bypassed) takes white.
    struct Case
    {
        juce::uint32 base;
        bool black;
    };
    for (const auto& c : {Case{0xffc7a66a, true}, Case{0xff4a4a4c, false}})
    {
        const auto top = brightened (c.base, 0.18), bottom = darkened (c.base, 0.22);
        double sum = 0.0;
        const double weights[]{0.241, 0.691, 0.068};
        int w = 0;
        for (int shift : {16, 8, 0})
        {
            const double mid = 0.5 * (channel (top, shift) + channel (bottom, shift)) / 255.0;
            sum += weights[w++] * mid * mid;
        }
        EXPECT_EQ (std::sqrt (sum) > 0.55, c.black) << drawtest::hex (c.base);
    }
}

TEST_F (PreampModeKeyTest, HoverLightensOnlyTheUnlitKey)
{
    PreampModeKey key (proc->apvts);
    key.setSize (84, 38);
    for (bool lit : {false, true})
    {
        SCOPED_TRACE (lit);
        set ("preampCircuit", lit ? 1.0f : 0.0f);
        const auto plain = paint (key);
        const auto hover = paint (key, true, false);
        const auto expected = lit ? drawtest::pixel (plain, 8, 19)
                                  : drawtest::over (drawtest::pixel (plain, 8, 19), 0x12ffffffu);
        EXPECT_PIXEL (hover, 8, 19, expected, 1);
    }
}

TEST_F (PreampModeKeyTest, ChangesFromAnyThreadRepaintOnceOnTheMessageThread)
{
    PreampModeKey key (proc->apvts);
    key.setSize (84, 38);
    key.setVisible (true);
    auto& counter = countRepaints (key);
    std::thread other (
        [&]
        {
            for (int i = 0; i < 5; ++i)
                proc->apvts.getParameter ((i % 2) != 0 ? "preampHQ" : "preampCircuit")
                    ->setValueNotifyingHost ((i / 2) % 2 == 0 ? 1.0f : 0.0f);
        });
    other.join();
    EXPECT_EQ (counter.count, 0);
    deliverPostedCalls();
    EXPECT_EQ (counter.count, 1); // the async updater coalesces the five triggers
    key.setCachedComponentImage (nullptr);

    // Destroyed with an update pending: nothing runs afterwards.
    drawtest::AssertionCounter asserts;
    {
        PreampModeKey doomed (proc->apvts);
        std::thread late ([&] { proc->apvts.getParameter ("preampHQ")->setValueNotifyingHost (0.0f); });
        late.join();
    }
    deliverPostedCalls();
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}

TEST_F (PreampModeKeyTest, TreeWithoutTheSwitchesShowsUnlitAndIgnoresClicks)
{
    TreeWithoutSwitches tree;
    PreampModeKey key (tree.apvts);
    key.setSize (84, 38);
    EXPECT_EQ (key.circuitParam, nullptr);
    EXPECT_EQ (key.hqParam, nullptr);
    GestureLog log (*tree.apvts.getParameter ("preampHQ"));
    key.triggerClick();
    deliverPostedCalls();
    EXPECT_TRUE (log.wroteInGestures (0));
    EXPECT_EQ (key.mode(), 0);
    const auto shot = paint (key);
    const auto want = drawtest::render (
        84, 38, juce::Colours::black, [&] (juce::Graphics& g)
        { mirrak::juce_adapter::drawKey (g, {2.0f, 4.0f, 80.0f, 30.0f}, Theme::buttonTop, false); });
    EXPECT_PIXEL (shot, 8, 19, drawtest::pixel (want, 8, 19), 0);

    // The tooltip and the name of the key.
    PreampModeKey real (proc->apvts);
    EXPECT_EQ (real.getName(), "CIRCUIT");
    EXPECT_TRUE (
        real.getTooltip().startsWith ("Preamp model - click to step: CIRCUIT unlit = light static model;"));
}

TEST_F (PreampModeKeyTest, ContactSheet)
{
    // For eyes: unlit, CIRCUIT, CIRCUIT HQ, bypassed lit, and bypass keys off and on.
    drawtest::AssertionCounter asserts;
    juce::Image sheet (juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (Theme::panelTop);
        PreampModeKey key (proc->apvts);
        key.setSize (84, 38);
        struct State
        {
            float circuit, hq;
            bool active;
        };
        int x = 4;
        for (const auto& s : {State{0, 1, true}, State{1, 0, true}, State{1, 1, true}, State{1, 1, false}})
        {
            set ("preampCircuit", s.circuit);
            set ("preampHQ", s.hq);
            key.active = s.active;
            g.drawImageAt (drawtest::render (84, 38, Theme::panelTop, [&] (juce::Graphics& kg)
                                             { key.paintButton (kg, false, false); }),
                           x, 4);
            x += 90;
        }
    }
    drawtest::writePng (sheet, "preamp-mode-key.png");
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}

} // namespace preamp_mode_key_test
