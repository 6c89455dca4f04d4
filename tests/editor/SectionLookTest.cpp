// One look rule driven by the editor: knob accents and styles, the panel's accent and plate, the
// bypass LED, plate texts of knobs and keys, and their fades, on widgets built for the test and
// handed to the editor as its only rule.

#include "tests/editor/EditorFixture.h"
#include "tests/editor/LookTestSupport.h"

#include "editor/BypassButton.h"
#include "editor/CycleButton.h"
#include "editor/RotaryKnob.h"
#include "editor/SectionPanel.h"

#include "mirrak/juce_adapter/Panels.h"

#include "tests/mirrak/DrawingHarness.h"

namespace section_look_test
{

using namespace looktest;

namespace
{
// Plate colours of the faceplates used here, from the faceplates table: panel top, panel bottom,
// text dark, text mid, finish.
struct Plate
{
    juce::uint32 top, bottom, textDark, textMid;
    // Compared with the panel's plateFinish. Being a whole number it cannot be blended like the
    // colours, so in a fade it has to switch at some tick.
    int finish;
};
constexpr Plate blackPlate{0xff2a2a2d, 0xff18181a, 0xffe6e6e6, 0xff8b8b8e, 0};
// The fade tests also use Graphite as the base colours: a plate that goes away fades towards them
// and one that appears starts from them.
constexpr Plate graphitePlate{0xff394247, 0xff2a3034, 0xffdde1d5, 0xff909c9f, 0};
constexpr Plate steelPlate{0xffa7adb1, 0xff8d9498, 0xff101416, 0xff3a4246, 1};

// The knobs, panel and bypass key are all built with this accent, so it is what they return to
// when no row applies. The "Brit" row uses the same value.
constexpr juce::uint32 lowBandDefault = 0xffb58c59;

// Blend fraction after n of the 15 ticks of a fade, eased at both ends. Tick 1 gives about 0.013,
// tick 7 about 0.45, tick 14 about 0.987 and tick 15 exactly 1.
double easedTick (int n)
{
    const double f = n / 15.0;
    return f * f * (3.0 - 2.0 * f);
}
} // namespace

/** A LOW BAND section of its own (two knobs, panel, bypass key, two keys) plus a knob outside any
    section, installed as the editor's only rule and knob list. */
struct SectionLook : EditorFixture
{
    ThemeRestorer restoreTheme;
    std::unique_ptr<CorvaneEditor> editor;
    std::unique_ptr<RotaryKnob> freq, gain, outside;
    std::unique_ptr<SectionPanel> panel;
    std::unique_ptr<BypassButton> bypass;
    std::unique_ptr<CycleButton> typeKey, modeKey;

    void SetUp() override
    {
        // Has to run first, because the widgets below are built on proc.
        EditorFixture::SetUp();
        editor = makeEditor();
        freq = std::make_unique<RotaryKnob> ("FREQ", KnobValueType::Frequency, juce::Colour (lowBandDefault));
        gain = std::make_unique<RotaryKnob> ("GAIN", KnobValueType::Gain, juce::Colour (lowBandDefault));
        outside = std::make_unique<RotaryKnob> ("OUTPUT", KnobValueType::Gain, Theme::outputCol);
        panel = std::make_unique<SectionPanel> ("LOW BAND");
        panel->accent = juce::Colour (lowBandDefault);
        panel->vertical = true;
        // The panel needs a real size because one test paints it and compares a pixel at half its
        // width, 200 down.
        panel->setSize (174, 430);
        bypass = std::make_unique<BypassButton> (proc->apvts, "lowBypass", juce::Colour (lowBandDefault));
        typeKey = std::make_unique<CycleButton> (proc->apvts, "lowType", "TYPE");
        modeKey = std::make_unique<CycleButton> (proc->apvts, "lowMode", "M/S");

        CorvaneEditor::Rule rule;
        rule.parameter = "lowType";
        rule.knobs = {freq.get(), gain.get()};
        rule.panel = panel.get();
        rule.bypass = bypass.get();
        rule.keys = {typeKey.get(), modeKey.get()};
        // Read from the knobs while they still have their construction colours, in the same order
        // as rule.knobs. After a look has been applied, getAccent() would return the look's colour
        // instead.
        rule.defaultColours = {freq->getAccent(), gain->getAccent()};
        // Replaces the whole list, so applyLook acts on these widgets and no other rule can affect
        // the results.
        editor->rules = {rule};
        // Each knob is paired with the style it shows when no look row or preference gives
        // another. The outside knob is listed here but not in the rule, so it can show what a look
        // must leave alone.
        editor->knobList = {{freq.get(), "console"}, {gain.get(), "console"}, {outside.get(), "console"}};
        editor->keyList = {typeKey.get(), modeKey.get()};
    }

    void TearDown() override
    {
        // The lists point to widgets that the fixture owns, and the fades may refer to them too.
        // Everything is emptied before the editor goes, and the editor goes before the base
        // fixture is torn down.
        editor->rules.clear();
        editor->knobList.clear();
        editor->keyList.clear();
        editor->knobFades.clear();
        editor->panelFades.clear();
        editor.reset();
        EditorFixture::TearDown();
    }

    void tick (int n)
    {
        // Calls the timer callback directly, so a fade moves by an exact number of steps without
        // real time or a running message loop.
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    ::testing::AssertionResult showsPlate (const Plate& p)
    {
        // The order matters: the loop compares by index, and entries 2 and 3 are reused below as
        // the dark and mid text colours of the knobs and keys.
        const juce::Colour expected[] = {juce::Colour (p.top), juce::Colour (p.bottom),
                                         juce::Colour (p.textDark), juce::Colour (p.textMid)};
        const juce::Colour shown[] = {panel->plateTop, panel->plateBottom, panel->plateTextDark,
                                      panel->plateTextMid};
        if (!panel->hasPlate)
            return ::testing::AssertionFailure() << "no plate";
        for (int i = 0; i < 4; ++i)
            if (shown[i] != expected[i])
                return ::testing::AssertionFailure()
                       << "plate colour " << i << " " << shown[i].toDisplayString (true);
        if (panel->plateFinish != p.finish)
            return ::testing::AssertionFailure() << "finish " << panel->plateFinish;
        // A knob takes both text colours, and its caption label has to follow the dark one. The
        // keys below are checked for the dark colour only.
        for (auto* knob : {freq.get(), gain.get()})
            if (!knob->usePlateText || knob->plateText[0] != expected[2] || knob->plateText[1] != expected[3]
                || knob->caption.findColour (juce::Label::textColourId) != expected[2])
                return ::testing::AssertionFailure() << "knob plate text";
        for (auto* key : {typeKey.get(), modeKey.get()})
            if (!key->usePlateText || key->plateText[0] != expected[2]
                || key->caption.findColour (juce::Label::textColourId) != expected[2])
                return ::testing::AssertionFailure() << "key plate text";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult accentsAre (juce::uint32 argb)
    {
        // Compares both knobs, the panel and the bypass LED with one colour, exactly, so it holds
        // during a fade only if the accent does not move.
        const juce::Colour c (argb);
        if (freq->getAccent() != c || gain->getAccent() != c)
            return ::testing::AssertionFailure()
                   << "knob accent " << freq->getAccent().toDisplayString (true);
        if (panel->accent != c || bypass->accent != c)
            return ::testing::AssertionFailure()
                   << "panel or LED accent " << panel->accent.toDisplayString (true);
        return ::testing::AssertionSuccess();
    }
};

TEST_F (SectionLook, ControlModeShowsTheRowOfTheCurrentChoice)
{
    // lowType defaults to "Bax-EQ": #FFFFFF, style Slv, plate Black.
    editor->applyLook (false);
    EXPECT_TRUE (accentsAre (0xffffffff));
    EXPECT_EQ (freq->getDesign().colour, "#FFFFFF");
    EXPECT_EQ (freq->getDesign().style, "Slv");
    EXPECT_EQ (gain->getDesign().style, "Slv");
    EXPECT_EQ (outside->getDesign().style, "console"); // belongs to no rule
    EXPECT_TRUE (showsPlate (blackPlate));
    EXPECT_EQ (outside->caption.findColour (juce::Label::textColourId), Theme::textDark);

    // The panel's pixels are the toolkit panel in Black's colours (a point clear of all texts).
    const int w = panel->getWidth(), h = panel->getHeight();
    // Both images start from the same black background, so a differing pixel can only come from
    // the panel drawing itself.
    const auto shown =
        drawtest::render (w, h, juce::Colours::black, [&] (juce::Graphics& g) { panel->paint (g); });
    const auto bare =
        drawtest::render (w, h, juce::Colours::black,
                          [&] (juce::Graphics& g)
                          {
                              // The plate is inset by one pixel on each side: the 174 x 430 panel
                              // gives a 172 x 428 area.
                              mirrak::juce_adapter::drawPanel (g, {1.0f, 1.0f, float (w - 2), float (h - 2)},
                                                               juce::Colour (blackPlate.top),
                                                               juce::Colour (blackPlate.bottom), 0);
                          });
    EXPECT_EQ (drawtest::pixel (shown, w / 2, 200), drawtest::pixel (bare, w / 2, 200));

    // "Brit": its own row.
    set ("lowType", 1.0f);
    editor->applyLook (false);
    // This accent and the "console" style are also the defaults, so the plate check below is what
    // proves that the "Brit" row was applied.
    EXPECT_TRUE (accentsAre (0xffb58c59));
    EXPECT_EQ (freq->getDesign().style, "console");
    EXPECT_TRUE (showsPlate ({0xffb4b8bb, 0xff9a9ea2, 0xff14181a, 0xff3c4246, 0})); // Granite
}

TEST_F (SectionLook, OtherModesGiveDefaultsAndTheLookPlate)
{
    struct Case
    {
        const char* trigger;
        const char* lookPlate;
        const Plate* plate; // null: none
    };
    // lookPlate counts only while the trigger is "off": the same "Steel" gives no plate under
    // "faceplate". A name that matches no plate, such as "Nowhere", also gives none.
    const Case cases[] = {
        {"off", "Steel", &steelPlate},
        {"off", "", nullptr},
        {"off", "Nowhere", nullptr},
        {"faceplate", "Steel", nullptr},
    };
    // The cases run on one editor without a reset. Steel comes first, so the second case also
    // proves that a plate already shown is taken away.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.trigger) + " / " + c.lookPlate);
        state().setProperty ("lookTrigger", c.trigger, nullptr);
        state().setProperty ("lookPlate", c.lookPlate, nullptr);
        editor->applyLook (false);
        EXPECT_TRUE (accentsAre (lowBandDefault));
        EXPECT_EQ (freq->getDesign().style, "console");
        if (c.plate != nullptr)
            EXPECT_TRUE (showsPlate (*c.plate));
        else
        {
            EXPECT_FALSE (panel->hasPlate);
            EXPECT_FALSE (freq->usePlateText);
            EXPECT_FALSE (typeKey->usePlateText);
            EXPECT_EQ (freq->caption.findColour (juce::Label::textColourId), Theme::textDark);
        }
    }
}

TEST_F (SectionLook, APlateSwitchedOffFadesToTheBaseColoursAndGoesAtTheLastTick)
{
    // Applied without a fade, so the white accent and the Black plate are fully in place as the
    // starting point.
    editor->applyLook (false);
    ASSERT_TRUE (showsPlate (blackPlate));

    state().setProperty ("lookTrigger", "off", nullptr);
    editor->applyLook (true);
    // Styles change at once, colours fade.
    EXPECT_EQ (freq->getDesign().style, "console");
    // No tick has run yet, so the accents still have their starting colour although the style has
    // already changed.
    EXPECT_TRUE (accentsAre (0xffffffff));

    // At tick 7 of 15 the eased fraction is about 0.45, so a linear fade, at about 0.47, would
    // give different colours.
    tick (7);
    const float t7 = static_cast<float> (easedTick (7));
    EXPECT_TRUE (panel->hasPlate);
    EXPECT_TRUE (
        isBlend (panel->plateTop, juce::Colour (blackPlate.top), juce::Colour (graphitePlate.top), t7));
    EXPECT_TRUE (isBlend (panel->plateTextDark, juce::Colour (blackPlate.textDark),
                          juce::Colour (graphitePlate.textDark), t7));
    EXPECT_TRUE (isBlend (freq->getAccent(), juce::Colour (0xffffffff), juce::Colour (lowBandDefault), t7));
    EXPECT_TRUE (isBlend (bypass->accent, juce::Colour (0xffffffff), juce::Colour (lowBandDefault), t7));
    // The caption follows the panel's blended text colour during the fade, not just at its end.
    EXPECT_EQ (freq->caption.findColour (juce::Label::textColourId), panel->plateTextDark);
    EXPECT_TRUE (freq->usePlateText);

    // Now at tick 14, where the colours are almost at the base but the plate still has to be
    // there.
    tick (7);
    EXPECT_TRUE (panel->hasPlate);
    // Tick 15 ends the fade. Only now do the plate flags drop and the captions return to the
    // theme's text colour.
    tick (1);
    EXPECT_FALSE (panel->hasPlate);
    EXPECT_FALSE (freq->usePlateText);
    EXPECT_FALSE (modeKey->usePlateText);
    EXPECT_TRUE (accentsAre (lowBandDefault));
    EXPECT_EQ (freq->caption.findColour (juce::Label::textColourId), Theme::textDark);
    EXPECT_EQ (typeKey->caption.findColour (juce::Label::textColourId), Theme::textDark);
}

TEST_F (SectionLook, APlateSwitchedOnShowsFromTheFirstTickStartingAtTheBaseColours)
{
    state().setProperty ("lookTrigger", "off", nullptr);
    editor->applyLook (false);
    ASSERT_FALSE (panel->hasPlate);

    // The trigger stays "off", so the plate name is the only change and the accents keep their
    // defaults.
    state().setProperty ("lookPlate", "Steel", nullptr);
    editor->applyLook (true);
    tick (1);
    const float t1 = static_cast<float> (easedTick (1));
    // The plate has to be on from the first tick, otherwise the blended colours would not be seen
    // until later. At tick 1 they are only about 1.3 percent of the way to Steel.
    EXPECT_TRUE (panel->hasPlate);
    EXPECT_TRUE (isBlend (panel->plateBottom, juce::Colour (graphitePlate.bottom),
                          juce::Colour (steelPlate.bottom), t1));
    EXPECT_EQ (panel->plateFinish, graphitePlate.finish);
    tick (7);
    // By tick 8 the fade is past its halfway point (8/15 is about 0.53) and the finish has changed
    // from 0 to 1, while the colours are still blending.
    EXPECT_EQ (panel->plateFinish, steelPlate.finish); // tick 8
    // 1 + 7 + 7 makes 15 ticks, so the colours now have to equal Steel exactly.
    tick (7);
    EXPECT_TRUE (showsPlate (steelPlate));
}

TEST_F (SectionLook, AnUnchangedLookFadesToTheSameColours)
{
    editor->applyLook (false);
    // Starts a fade whose two ends are the same look.
    editor->applyLook (true);
    // Checked after each tick with exact equality, so neither rounding in the blend nor a passing
    // switch to the base colours may show, even for one step.
    for (int n = 1; n <= 15; ++n)
    {
        SCOPED_TRACE (n);
        tick (1);
        EXPECT_TRUE (accentsAre (0xffffffff));
        EXPECT_TRUE (showsPlate (blackPlate));
    }
}

TEST_F (SectionLook, KnobStylePreferenceOverridesLookAndDesignStylesForEveryKnob)
{
    editor->applyLook (false);
    ASSERT_EQ (freq->getDesign().style, "Slv");
    state().setProperty ("knobStyle", "Mtl", nullptr);
    editor->refreshKnobStyles();
    // The outside knob is included because the preference also reaches knobs that belong to no
    // rule.
    for (auto* knob : {freq.get(), gain.get(), outside.get()})
        EXPECT_EQ (knob->getDesign().style, "Mtl");

    state().setProperty ("knobStyle", "", nullptr);
    editor->applyLook (true);
    // No tick is run, so the row's style has to be back as soon as applyLook returns, even with a
    // fade requested. The outside knob goes back to the style from its knobList entry.
    EXPECT_EQ (freq->getDesign().style, "Slv");
    EXPECT_EQ (outside->getDesign().style, "console");
    // Nothing else of the design row changes with the style.
    EXPECT_EQ (outside->getDesign().label, "OUTPUT");
}

} // namespace section_look_test
