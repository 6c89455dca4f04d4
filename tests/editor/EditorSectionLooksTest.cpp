// The editor's seven look rules on its own widgets: what each section shows for the current
// choices and preferences, the active flags that follow the bypass and mid type parameters, a
// stored looks text that restyles a section, and the knob style preference.

#include "tests/editor/EditorFixture.h"
#include "tests/editor/LookTestSupport.h"

#include "editor/BypassButton.h"
#include "editor/CycleButton.h"
#include "editor/RotaryKnob.h"
#include "editor/SectionPanel.h"

using namespace looktest;

namespace
{
struct Expected
{
    const char* section;
    juce::uint32 accent;
    const char* style;
    const char* plate;     // null: no plate
    juce::uint32 plateTop; // the plate's panel top, from the faceplates table
};
} // namespace

struct EditorSectionLooks : EditorFixture
{
    ThemeRestorer restoreTheme;

    static ::testing::AssertionResult sectionShows (const CorvaneEditor::Rule& rule, const Expected& e)
    {
        for (auto* knob : rule.knobs)
        {
            if (knob->getAccent() != juce::Colour (e.accent))
                return ::testing::AssertionFailure()
                       << e.section << " knob accent " << knob->getAccent().toDisplayString (true);
            if (knob->getDesign().style != e.style)
                return ::testing::AssertionFailure()
                       << e.section << " knob style " << knob->getDesign().style;
        }
        if (rule.panel->accent != juce::Colour (e.accent) || rule.bypass->accent != juce::Colour (e.accent))
            return ::testing::AssertionFailure() << e.section << " panel or LED accent";
        if (rule.panel->hasPlate != (e.plate != nullptr))
            return ::testing::AssertionFailure() << e.section << " plate shown: " << rule.panel->hasPlate;
        if (e.plate != nullptr && rule.panel->plateTop != juce::Colour (e.plateTop))
            return ::testing::AssertionFailure()
                   << e.section << " plate top " << rule.panel->plateTop.toDisplayString (true);
        return ::testing::AssertionSuccess();
    }
};

TEST_F (EditorSectionLooks, FreshStateShowsTheEmbeddedRowOfEachDefaultChoice)
{
    auto editor = makeEditor();
    ASSERT_EQ (editor->rules.size(), 7u);
    // Defaults: lcSlope and hcSlope "-12 dB/oct", band types "Bax-EQ", mid types "N-EQ",
    // preampType "Brit". Plate tops: Graphite ff394247, Olive ff474f3f, Black ff2a2a2d,
    // Marine ff26385e, Granite ffb4b8bb.
    const Expected expected[] = {
        {"LOW CUT", 0xffcbcbbc, "Snk", "Graphite", 0xff394247},
        {"HIGH CUT", 0xffaaafa6, "Snk", "Olive", 0xff474f3f},
        {"LOW BAND", 0xffffffff, "Slv", "Black", 0xff2a2a2d},
        {"MID 1", 0xffa32323, "Mic", "Marine", 0xff26385e},
        {"MID 2", 0xffa32323, "Mic", "Marine", 0xff26385e},
        {"HIGH BAND", 0xffffffff, "Slv", "Black", 0xff2a2a2d},
        {"PREAMP", 0xffc76abc, "Brit", "Granite", 0xffb4b8bb},
    };
    const juce::uint32 bandColours[] = {0xffcbcbbc, 0xffaaafa6, 0xffb58c59, 0xff5793b8,
                                        0xff6ea68b, 0xffb96057, 0xffc7a66a};
    const char* titles[] = {"LOW CUT", "HIGH CUT", "LOW BAND", "MID 1", "MID 2", "HIGH BAND", "PREAMP"};
    for (std::size_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (titles[i]);
        const auto& rule = editor->rules[i];
        EXPECT_EQ (rule.panel->title, titles[i]);
        EXPECT_TRUE (sectionShows (rule, expected[i]));
        for (const auto& c : rule.defaultColours)
            EXPECT_EQ (c, juce::Colour (bandColours[i]));
        for (auto* key : rule.keys)
            EXPECT_TRUE (key->usePlateText);
    }
    EXPECT_TRUE (showsPalette (graphite));
    EXPECT_EQ (editor->outputKnob.getDesign().style, "console");
    EXPECT_EQ (editor->knobList.size(), 16u);
    EXPECT_EQ (editor->keyList.size(), 16u);
    EXPECT_EQ (editor->knobList.back().knob, &editor->outputKnob);
    EXPECT_EQ (editor->keyList.back(), &editor->filterKey);
}

TEST_F (EditorSectionLooks, FaceplateAndOtherModesGiveDefaultsAndTheirPlates)
{
    {
        SCOPED_TRACE ("faceplate, N-Type");
        state().setProperty ("lookTrigger", "faceplate", nullptr);
        set ("preampType", 2.0f);
        auto editor = makeEditor();
        EXPECT_TRUE (showsPalette (navy));
        for (const auto& rule : editor->rules)
        {
            EXPECT_FALSE (rule.panel->hasPlate) << rule.panel->title;
            for (std::size_t k = 0; k < rule.knobs.size(); ++k)
            {
                EXPECT_EQ (rule.knobs[k]->getAccent(), rule.defaultColours[k]);
                EXPECT_EQ (rule.knobs[k]->getDesign().style, "console"); // the design style
            }
        }
    }
    {
        SCOPED_TRACE ("off, Steel");
        state().setProperty ("lookTrigger", "off", nullptr);
        state().setProperty ("lookPlate", "Steel", nullptr);
        auto editor = makeEditor();
        for (const auto& rule : editor->rules)
        {
            EXPECT_TRUE (rule.panel->hasPlate);
            EXPECT_EQ (rule.panel->plateTop, juce::Colour (0xffa7adb1)) << rule.panel->title;
            EXPECT_EQ (rule.panel->plateFinish, 1);
            EXPECT_EQ (rule.panel->accent, rule.defaultColours.front());
        }
    }
    {
        SCOPED_TRACE ("control, preamp Off");
        state().setProperty ("lookTrigger", "control", nullptr);
        set ("preampType", 0.0f);
        for (const char* lookPlate : {"Steel", ""})
        {
            state().setProperty ("lookPlate", lookPlate, nullptr);
            auto editor = makeEditor();
            const auto& preamp = editor->rules[6];
            EXPECT_EQ (preamp.panel->hasPlate, juce::String (lookPlate).isNotEmpty()) << lookPlate;
            EXPECT_EQ (editor->preampGainKnob.getAccent(), juce::Colour (0xff7a7f82));
            EXPECT_EQ (editor->preampGainKnob.getDesign().style, "Snk");
            // The other sections keep their own rows' plates.
            EXPECT_EQ (editor->rules[2].panel->plateTop, juce::Colour (0xff2a2a2d));
        }
    }
}

TEST_F (EditorSectionLooks, MidQKnobIsInactiveAndDisabledWhileItsTypeIsAType)
{
    auto editor = makeEditor();
    EXPECT_TRUE (editor->mid1QKnob.active);
    EXPECT_TRUE (editor->mid1QKnob.isEnabled());

    set ("mid1Type", 2.0f);
    deliverPostedCalls();
    EXPECT_FALSE (editor->mid1QKnob.active);
    EXPECT_FALSE (editor->mid1QKnob.isEnabled());
    EXPECT_TRUE (editor->mid1GainKnob.active); // the section itself is not bypassed
    EXPECT_TRUE (editor->mid2QKnob.active);

    set ("mid1Type", 1.0f);
    deliverPostedCalls();
    EXPECT_TRUE (editor->mid1QKnob.active);
    EXPECT_TRUE (editor->mid1QKnob.isEnabled());

    // A bypassed section makes its Q knob inactive but leaves it enabled.
    set ("mid2Bypass", 1.0f);
    deliverPostedCalls();
    EXPECT_FALSE (editor->mid2QKnob.active);
    EXPECT_TRUE (editor->mid2QKnob.isEnabled());
}

TEST_F (EditorSectionLooks, BypassingASectionDeactivatesItsWidgetsAtOnceAndStartsAFade)
{
    struct Case
    {
        const char* bypass;
        std::function<std::vector<RotaryKnob*> (CorvaneEditor&)> knobs;
        std::function<std::vector<CycleButton*> (CorvaneEditor&)> keys;
    };
    const Case cases[] = {
        {"lcBypass", [] (CorvaneEditor& e) { return std::vector<RotaryKnob*>{&e.lcFreqKnob, &e.lcQKnob}; },
         [] (CorvaneEditor& e) { return std::vector<CycleButton*>{&e.lcSlopeKey, &e.lcModeKey}; }},
        {"highBypass",
         [] (CorvaneEditor& e) { return std::vector<RotaryKnob*>{&e.highFreqKnob, &e.highGainKnob}; },
         [] (CorvaneEditor& e) { return std::vector<CycleButton*>{&e.highTypeKey, &e.highModeKey}; }},
        {"preampBypass", [] (CorvaneEditor& e) { return std::vector<RotaryKnob*>{&e.preampGainKnob}; },
         [] (CorvaneEditor& e) { return std::vector<CycleButton*>{&e.preampPadKey, &e.preampTypeKey}; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bypass);
        set (c.bypass, 0.0f);
        auto editor = makeEditor();
        deliverPostedCalls();
        const auto before = LookLogic::currentPalette();
        set (c.bypass, 1.0f);
        deliverPostedCalls();
        for (auto* knob : c.knobs (*editor))
            EXPECT_FALSE (knob->active);
        for (auto* key : c.keys (*editor))
            EXPECT_FALSE (key->active);
        EXPECT_LT (editor->fadePosition, 1.0f);
        EXPECT_EQ (editor->timerIntervalMs(), 1000 / 60);
        // Nothing else goes inactive; the OUTPUT knob and the global keys are never touched.
        EXPECT_TRUE (editor->mid1GainKnob.active);
        EXPECT_TRUE (editor->outputKnob.active);
        EXPECT_TRUE (editor->rateKey.active);
        if (juce::String (c.bypass) == "preampBypass")
            EXPECT_FALSE (editor->preampModeKey.active);
        else
            EXPECT_TRUE (editor->preampModeKey.active);

        // Unchanged sections fade to their own colours: after the fade everything is as before.
        for (int n = 0; n < 15; ++n)
            editor->timerCallback();
        EXPECT_EQ (LookLogic::currentPalette(), before);
        EXPECT_EQ (editor->lowFreqKnob.getAccent(), juce::Colour (0xffffffff));
        EXPECT_EQ (editor->timerIntervalMs(), 100);
        set (c.bypass, 0.0f);
        deliverPostedCalls();
    }
}

TEST_F (EditorSectionLooks, StoredLooksTextRestylesLowBand)
{
    state().setProperty ("lookTable",
                         "Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n"
                         "\"lowType\",\"Bax-EQ\",\"#12AB34\",\"\",\"flat_Seg\",\"Neon\"\n",
                         nullptr);
    {
        auto editor = makeEditor();
        // Neon: panel top ff0b1220, text dark ff7ff9ff, finish 6.
        EXPECT_TRUE (
            sectionShows (editor->rules[2], {"LOW BAND", 0xff12ab34, "flat_Seg", "Neon", 0xff0b1220}));
        EXPECT_EQ (editor->lowBandPanel.plateFinish, 6);
        EXPECT_EQ (editor->lowFreqKnob.caption.findColour (juce::Label::textColourId),
                   juce::Colour (0xff7ff9ff));
        // HIGH BAND keeps the embedded row of the same choice.
        EXPECT_TRUE (sectionShows (editor->rules[5], {"HIGH BAND", 0xffffffff, "Slv", "Black", 0xff2a2a2d}));
    }
    state().setProperty ("lookTable", "Mirrak looks version 1\nparameter,choice\nlowType,Bax-EQ\n", nullptr);
    auto editor = makeEditor();
    EXPECT_TRUE (sectionShows (editor->rules[2], {"LOW BAND", 0xffffffff, "Slv", "Black", 0xff2a2a2d}));
}

TEST_F (EditorSectionLooks, KnobStyleSetAfterConstructionTakesOverAtTheNextTrigger)
{
    state().setProperty ("knobStyle", "Mtl", nullptr);
    auto editor = makeEditor();
    // Reset at construction: the look styles stand.
    EXPECT_EQ (state().getProperty ("knobStyle").toString(), "");
    EXPECT_EQ (editor->lowFreqKnob.getDesign().style, "Slv");

    state().setProperty ("knobStyle", "Wd", nullptr);
    EXPECT_EQ (editor->lowFreqKnob.getDesign().style, "Slv"); // a preference alone re-applies nothing
    set ("hcSlope", 3.0f);
    deliverPostedCalls();
    for (const auto& entry : editor->knobList)
        EXPECT_EQ (entry.knob->getDesign().style, "Wd");
    EXPECT_EQ (editor->outputKnob.getDesign().style, "Wd");
}

TEST_F (EditorSectionLooks, HarmonicsPanelAndSpectrumButtonFollowThePalette)
{
    state().setProperty ("lookFaceplate", "Silver", nullptr);
    auto editor = makeEditor();
    // Silver: text dark ff1b1f21, text mid ff4c5458, title bar ff8b8f93.
    for (auto& row : editor->harmonicsPanel.rows)
    {
        EXPECT_EQ (row.label.findColour (juce::Label::textColourId), juce::Colour (0xff4c5458));
        EXPECT_EQ (row.slider.findColour (juce::Slider::thumbColourId), juce::Colour (0xff1b1f21));
    }
    EXPECT_EQ (editor->harmonicsPanel.title.findColour (juce::Label::textColourId),
               juce::Colour (0xff1b1f21));
    EXPECT_EQ (editor->spectrumButton.findColour (juce::TextButton::buttonColourId),
               juce::Colour (0xff8b8f93));
    // Brightened by 0.15: each channel 255 - (255 - c) / 1.15, truncated.
    const auto bright = [] (int c) { return static_cast<juce::uint8> (255.0 - (255.0 - c) / 1.15); };
    EXPECT_EQ (editor->spectrumButton.findColour (juce::TextButton::buttonOnColourId),
               juce::Colour (bright (0x8b), bright (0x8f), bright (0x93)));
    EXPECT_EQ (editor->spectrumButton.findColour (juce::ComboBox::outlineColourId),
               juce::Colour (0x734c5458));
    // Section keys without a plate and the global keys take the palette's caption colour.
    EXPECT_EQ (editor->rateKey.caption.findColour (juce::Label::textColourId), juce::Colour (0xff1b1f21));
}
