// The editor's controls: the section widgets in their panels and pairs, the knobs on their design
// rows, the binding's failure path, the RATE and FILTER keys, the fader style, and the change
// gestures around every parameter write the widgets make.

#include "tests/editor/EditorFixture.h"

#include "editor/Theme.h"

#include "mirrak/EmbeddedTables.h"

#include <map>
#include <string>

namespace editor_controls_test
{

using EditorControls = EditorFixture;

namespace
{
/** Swaps the design text the editor binds while it exists. */
struct DesignTextScope
{
    explicit DesignTextScope (std::string text)
        : storage (std::move (text))
    {
        CorvaneEditor::designText = storage;
    }
    ~DesignTextScope() { CorvaneEditor::designText = mirrak::embedded::designText; }
    std::string storage;
};

/** The design text with its row that starts with prefix replaced (removed when empty). */
std::string designWithLine (const std::string& prefix, const std::string& replacement,
                            std::string text = std::string (mirrak::embedded::designText))
{
    const auto at = text.find ("\n" + prefix);
    EXPECT_NE (at, std::string::npos) << prefix;
    const auto end = text.find ('\n', at + 1);
    text.replace (at + 1, end - at, replacement.empty() ? "" : replacement + "\n");
    return text;
}

/** A mouse event on the component at a point, pressed at the same point. */
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, downAt, now, 1, dragged);
}

/** Presses the mouse on the slider's centre, drags it by (dx, dy) in two moves and releases it. */
void dragSlider (juce::Slider& slider, float dx, float dy)
{
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (mouseAt (slider, centre, centre, false));
    slider.mouseDrag (mouseAt (slider, centre + juce::Point<float> (dx, dy) * 0.5f, centre, true));
    slider.mouseDrag (mouseAt (slider, centre + juce::Point<float> (dx, dy), centre, true));
    slider.mouseUp (mouseAt (slider, centre + juce::Point<float> (dx, dy), centre, true));
}

/** Records, per parameter, every value change and whether a change gesture was open around it. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessor& p)
        : processor (p)
    {
        for (auto* prm : processor.getParameters())
            prm->addListener (this);
    }
    ~GestureLog() override
    {
        for (auto* prm : processor.getParameters())
            prm->removeListener (this);
    }
    void parameterValueChanged (int index, float) override
    {
        ++writes[index];
        if (open[index] <= 0)
            ++outside[index];
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        open[index] += starting ? 1 : -1;
        ++(starting ? begins : ends)[index];
    }
    int writesTo (const char* id) const { return count (writes, id); }
    int outsideFor (const char* id) const { return count (outside, id); }
    int beginsFor (const char* id) const { return count (begins, id); }
    int endsFor (const char* id) const { return count (ends, id); }
    int count (const std::map<int, int>& m, const char* id) const
    {
        for (auto* prm : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (prm);
                withId != nullptr && withId->paramID == id)
            {
                const auto it = m.find (prm->getParameterIndex());
                return it == m.end() ? 0 : it->second;
            }
        ADD_FAILURE() << "no parameter " << id;
        return 0;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> writes, outside, begins, ends, open;
};
} // namespace

TEST_F (EditorControls, KnobsStandOnTheirDesignRows)
{
    // No look rows: the accents and styles stay those of the construction and design steps.
    state().setProperty ("lookTrigger", "off", nullptr);
    auto editor = makeEditor();
    auto& e = *editor;
    // Column panels: knob k of a band at (12, 52 + 100 k), 150 x 98 (panel width 174 less 24).
    // Row panels: PREAMP items at x (292 - 282 + 12) / 2 = 11, then + 96: the knob at 107;
    // GLOBAL puts the OUTPUT knob at (250 - 210 + 12) / 2 + 120 = 146, its design row at 144.
    struct Case
    {
        RotaryKnob& knob;
        SectionPanel& panel;
        juce::Rectangle<int> bounds;
        const char* label;
    };
    const Case cases[] = {
        {e.lcFreqKnob, e.lowCutPanel, {12, 52, 150, 98}, "FREQ"},
        {e.lcQKnob, e.lowCutPanel, {12, 152, 150, 98}, "Q"},
        {e.hcFreqKnob, e.highCutPanel, {12, 52, 150, 98}, "FREQ"},
        {e.hcQKnob, e.highCutPanel, {12, 152, 150, 98}, "Q"},
        {e.lowGainKnob, e.lowBandPanel, {12, 52, 150, 98}, "GAIN"},
        {e.lowFreqKnob, e.lowBandPanel, {12, 152, 150, 98}, "FREQ"},
        {e.mid1GainKnob, e.mid1Panel, {12, 52, 150, 98}, "GAIN"},
        {e.mid1FreqKnob, e.mid1Panel, {12, 152, 150, 98}, "FREQ"},
        {e.mid1QKnob, e.mid1Panel, {12, 252, 150, 98}, "Q"},
        {e.mid2GainKnob, e.mid2Panel, {12, 52, 150, 98}, "GAIN"},
        {e.mid2FreqKnob, e.mid2Panel, {12, 152, 150, 98}, "FREQ"},
        {e.mid2QKnob, e.mid2Panel, {12, 252, 150, 98}, "Q"},
        {e.highGainKnob, e.highBandPanel, {12, 52, 150, 98}, "GAIN"},
        {e.highFreqKnob, e.highBandPanel, {12, 152, 150, 98}, "FREQ"},
        {e.preampGainKnob, e.preampPanel, {107, 50, 78, 76}, "GAIN"},
        {e.outputKnob, e.globalPanel, {144, 50, 78, 76}, "OUTPUT"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panel.title + " " + c.label);
        EXPECT_EQ (c.knob.getParentComponent(), &c.panel);
        EXPECT_EQ (c.knob.getBounds(), c.bounds);
        EXPECT_EQ (c.knob.getDesign().label, c.label);
        EXPECT_EQ (c.knob.getDesign().style, "console");
        EXPECT_EQ (c.knob.getDesign().id, c.knob.getDesign().parameter);
        EXPECT_TRUE (c.knob.isVisible());
    }
    EXPECT_EQ (e.mid1QKnob.getDesign().id, "mid1Q");
    EXPECT_EQ (e.outputKnob.getDesign().id, "outputGain");
    EXPECT_EQ (e.outputKnob.getAccent(), Theme::outputCol);
}

TEST_F (EditorControls, KnobsAreAttachedToTheirParameters)
{
    auto editor = makeEditor();
    for (const auto* id : CorvaneEditor::knobParameterIds())
    {
        SCOPED_TRACE (id);
        auto* knob = editor->knobFor (id);
        ASSERT_NE (knob, nullptr);
        auto* prm = dynamic_cast<juce::RangedAudioParameter*> (proc->apvts.getParameter (id));
        ASSERT_NE (prm, nullptr);
        const auto range = prm->getNormalisableRange();
        EXPECT_EQ (knob->getMinimum(), range.start);
        EXPECT_EQ (knob->getMaximum(), range.end);
        // A value three quarters along the parameter's own range reaches the knob.
        const float plain = range.snapToLegalValue (range.convertFrom0to1 (0.75f));
        set (id, plain);
        EXPECT_NEAR (knob->getValue(), plain, std::abs (plain) * 1e-5 + 1e-5);
        // The face follows the parameter's skew: three quarters along its length.
        EXPECT_NEAR (knob->valueToProportionOfLength (knob->getValue()), range.convertTo0to1 (plain), 1e-5);
    }
}

TEST_F (EditorControls, PanelsHoldTheirItemsPairsAndCornerKeys)
{
    // No look rows: the accents and styles stay those of the construction and design steps.
    state().setProperty ("lookTrigger", "off", nullptr);
    auto editor = makeEditor();
    auto& e = *editor;
    struct PanelCase
    {
        SectionPanel& panel;
        const char* subtitle;
        juce::Colour accent;
        bool vertical;
        juce::Component* corner;
        std::vector<juce::Component*> items;
    };
    const PanelCase panels[] = {
        {e.lowCutPanel,
         "20 Hz - 1 kHz",
         Theme::lowCutCol,
         true,
         &e.lcBypassButton,
         {&e.lcFreqKnob, &e.lcQKnob, &e.lcSlopeKey, &e.lcModeKey}},
        {e.highCutPanel,
         "1 - 30 kHz",
         Theme::highCutCol,
         true,
         &e.hcBypassButton,
         {&e.hcFreqKnob, &e.hcQKnob, &e.hcSlopeKey, &e.hcModeKey}},
        {e.lowBandPanel,
         "20 - 400 Hz",
         Theme::lowBandCol,
         true,
         &e.lowBypassButton,
         {&e.lowGainKnob, &e.lowFreqKnob, &e.lowTypeKey, &e.lowModeKey}},
        {e.mid1Panel,
         "200 Hz - 6 kHz",
         Theme::mid1Col,
         true,
         &e.mid1BypassButton,
         {&e.mid1GainKnob, &e.mid1FreqKnob, &e.mid1QKnob, &e.mid1TypeKey, &e.mid1ModeKey}},
        {e.mid2Panel,
         "200 Hz - 6 kHz",
         Theme::mid2Col,
         true,
         &e.mid2BypassButton,
         {&e.mid2GainKnob, &e.mid2FreqKnob, &e.mid2QKnob, &e.mid2TypeKey, &e.mid2ModeKey}},
        {e.highBandPanel,
         "800 Hz - 30 kHz",
         Theme::highBandCol,
         true,
         &e.highBypassButton,
         {&e.highGainKnob, &e.highFreqKnob, &e.highTypeKey, &e.highModeKey}},
        {e.preampPanel,
         "INPUT / CIRCUIT COLOUR",
         Theme::preampCol,
         false,
         &e.preampBypassButton,
         {&e.preampPadKey, &e.preampGainKnob, &e.preampPair}},
        {e.globalPanel,
         "OVERSAMPLING / OUTPUT TRIM",
         Theme::outputCol,
         false,
         nullptr,
         {&e.globalPair, &e.outputKnob}},
    };
    for (const auto& c : panels)
    {
        SCOPED_TRACE (c.panel.title);
        EXPECT_EQ (c.panel.subtitle, c.subtitle);
        EXPECT_EQ (c.panel.accent, c.accent);
        EXPECT_EQ (c.panel.vertical, c.vertical);
        EXPECT_EQ (c.panel.bypassKey, c.corner);
        EXPECT_TRUE (c.panel.isVisible());
        ASSERT_EQ (c.panel.items.size(), static_cast<int> (c.items.size()));
        for (int i = 0; i < c.panel.items.size(); ++i)
        {
            EXPECT_EQ (c.panel.items[i].component, c.items[static_cast<std::size_t> (i)]) << i;
            EXPECT_EQ (c.items[static_cast<std::size_t> (i)]->getParentComponent(), &c.panel) << i;
        }
        if (c.corner != nullptr)
        {
            // Corner key at (W - 36, 10), 24 x 20 in a panel 174 or 292 wide.
            EXPECT_EQ (c.corner->getParentComponent(), &c.panel);
            EXPECT_EQ (c.corner->getBounds(), juce::Rectangle<int> (c.panel.getWidth() - 36, 10, 24, 20));
            EXPECT_TRUE (c.corner->isVisible());
        }
    }
    // Keys of a band column: (22, 354 + 36 k), 130 x 32.
    EXPECT_EQ (e.mid1TypeKey.getBounds(), juce::Rectangle<int> (22, 354, 130, 32));
    EXPECT_EQ (e.mid1ModeKey.getBounds(), juce::Rectangle<int> (22, 390, 130, 32));
    EXPECT_EQ (e.lcBypassButton.getBounds(), juce::Rectangle<int> (138, 10, 24, 20));
    // PREAMP row (292 wide, items 84, 78, 84 with 12 gaps): x 11, 107, 197 at y 50, 132 - 56 high.
    EXPECT_EQ (e.preampPadKey.getBounds(), juce::Rectangle<int> (11, 50, 84, 76));
    EXPECT_EQ (e.preampPair.getBounds(), juce::Rectangle<int> (197, 50, 84, 76));
    // GLOBAL row (250 wide, items 108 and 78): the pair at (250 - 210 + 12) / 2 = 26.
    EXPECT_EQ (e.globalPair.getBounds(), juce::Rectangle<int> (26, 50, 108, 76));
    // Pairs of height 76: 38 over 38.
    struct PairCase
    {
        VerticalPair& pair;
        juce::Component& top;
        juce::Component& bottom;
        int width;
    };
    const PairCase pairs[] = {{e.preampPair, e.preampTypeKey, e.preampModeKey, 84},
                              {e.globalPair, e.rateKey, e.filterKey, 108}};
    for (const auto& p : pairs)
    {
        EXPECT_EQ (p.top.getParentComponent(), &p.pair);
        EXPECT_EQ (p.bottom.getParentComponent(), &p.pair);
        EXPECT_EQ (p.top.getBounds(), juce::Rectangle<int> (0, 0, p.width, 38));
        EXPECT_EQ (p.bottom.getBounds(), juce::Rectangle<int> (0, 38, p.width, 38));
        EXPECT_TRUE (p.top.isVisible() && p.bottom.isVisible());
    }
    EXPECT_TRUE (e.harmonicsPanel.isVisible());
    EXPECT_EQ (e.harmonicsPanel.getBounds(), juce::Rectangle<int> (342, 726, 236, 132));
}

TEST_F (EditorControls, RateAndFilterKeysAndTheMenuKey)
{
    {
        auto editor = makeEditor();
        // Defaults: 1x chosen and in effect, so the RATE key reads "1x" and FILTER is inactive.
        EXPECT_EQ (editor->rateKey.getDisplayTextOverride(), "1x");
        EXPECT_EQ (editor->rateKey.key.getButtonText(), "1x");
        EXPECT_FALSE (editor->filterKey.active);
        EXPECT_EQ (editor->filterKey.key.findColour (juce::TextButton::buttonColourId),
                   Theme::buttonInactiveTop);
        EXPECT_EQ (
            editor->filterKey.key.getTooltip(),
            "Anti-aliasing filter type: IIR (Minimum Phase, zero latency) or FIR (Linear Phase, constant "
            "delay). Active when oversampling is above 1x.");
        EXPECT_EQ (editor->rateKey.key.getTooltip(),
                   "Internal processing rate. The headroom floor can raise this "
                   "above your choice when the HQ circuit needs it.");
        for (auto* key : {&editor->lcSlopeKey, &editor->lowTypeKey, &editor->preampPadKey, &editor->rateKey,
                          &editor->filterKey, &editor->mid2ModeKey})
            EXPECT_FALSE (key->menuOnClick);
        EXPECT_TRUE (editor->preampTypeKey.menuOnClick);
    }
    // 4x chosen: once a block has run at 4x, a new editor shows "4x" and an active FILTER key from
    // its first paint on.
    set ("oversampleMode", 2.0f);
    processBlock();
    auto editor = makeEditor();
    EXPECT_EQ (editor->rateKey.key.getButtonText(), "4x");
    EXPECT_TRUE (editor->filterKey.active);
    EXPECT_EQ (editor->filterKey.key.findColour (juce::TextButton::buttonColourId), Theme::buttonTop);
    // Back at 1x: the next editor tick turns FILTER inactive again.
    set ("oversampleMode", 0.0f);
    processBlock();
    editor->timerCallback();
    EXPECT_EQ (editor->rateKey.key.getButtonText(), "1x");
    EXPECT_FALSE (editor->filterKey.active);
}

TEST_F (EditorControls, FaderStyleComesFromThePreference)
{
    struct Case
    {
        const char* text;
        int style;
        juce::uint32 colour;
    };
    const Case cases[] = {{"wedge", 5, 0xffffa31a}, {"console", 1, 0xff39f2ff}, {"Bar", 0, 0xff39f2ff}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        state().setProperty ("faderStyle", c.text, nullptr);
        auto editor = makeEditor();
        EXPECT_EQ (editor->harmonicsPanel.look.style, c.style);
        EXPECT_EQ (editor->harmonicsPanel.look.colour.getARGB(), c.colour);
    }
    // Missing: the embedded settings supply "bar".
    state().removeProperty ("faderStyle", nullptr);
    auto editor = makeEditor();
    EXPECT_EQ (editor->harmonicsPanel.look.style, 3);
}

TEST_F (EditorControls, DesignRowsBindOrKeepTheLayout)
{
    // No row for lcQ: that knob keeps its layout place and its constructed row; another position
    // and style for outputGain are taken, the position rounded to whole pixels.
    DesignTextScope scope (designWithLine ("outputGain,",
                                           "outputGain,outputGain,TRIM,Mtl,#102030,140.6,49.4,80,76,11",
                                           designWithLine ("lcQ,", "")));
    auto editor = makeEditor();
    EXPECT_EQ (editor->lcQKnob.getBounds(), juce::Rectangle<int> (12, 152, 150, 98));
    EXPECT_TRUE (editor->lcQKnob.getDesign().id.empty());
    EXPECT_EQ (editor->lcQKnob.getAccent(), Theme::lowCutCol);
    EXPECT_EQ (editor->outputKnob.getBounds(), juce::Rectangle<int> (141, 49, 80, 76));
    EXPECT_EQ (editor->outputKnob.getDesign().style, "Mtl");
    EXPECT_EQ (editor->outputKnob.getDesign().label, "TRIM");
    EXPECT_EQ (editor->outputKnob.caption.getText(), "TRIM");
    EXPECT_EQ (editor->outputKnob.getAccent().getARGB(), 0xff102030u);
}

TEST_F (EditorControls, FailedBindingLeavesTheConstructorCleanly)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"row names another parameter",
         designWithLine ("lowGain,", "lowGain,lowFreq,GAIN,console,#B58C59,12,52,150,98,10"),
         "Embedded design binding mismatch"},
        {"unreadable text, read twice", "Mirrak design version 9\n", "Unsupported design version"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DesignTextScope scope (c.text);
        // The look is applied after the binding: the knob style preference it resets stays as it was.
        state().setProperty ("knobStyle", "Mtl", nullptr);
        std::string message;
        try
        {
            auto editor = makeEditor();
            ADD_FAILURE() << "construction succeeded";
        }
        catch (const std::runtime_error& error)
        {
            message = error.what();
        }
        EXPECT_EQ (message, c.message);
        EXPECT_EQ (state().getProperty ("knobStyle").toString(), "Mtl");
        // The unwound editor left no listener behind: changes of the parameters it and its widgets
        // listened to, and the posted calls they would cause, reach nothing (a dangling listener
        // is a use after free, which the sanitizer build reports).
        for (const auto* id : CorvaneEditor::lookParameterIds())
            set (id, 1.0f);
        set ("oversampleMode", 3.0f);
        set ("preampHQ", 1.0f);
        set ("outputGain", -6.0f);
        deliverPostedCalls();
    }
    // With the embedded text again an editor builds.
    EXPECT_NO_THROW (makeEditor());
}

TEST_F (EditorControls, DragOf45PixelsMovesAQuarterOfTheRange)
{
    auto editor = makeEditor();
    // 180 pixels cover the whole length; OUTPUT's 48 dB range (-24 to +24) loses 12 dB for 45 down.
    set ("outputGain", 0.0f);
    dragSlider (editor->outputKnob, 0.0f, 45.0f);
    EXPECT_NEAR (proc->apvts.getRawParameterValue ("outputGain")->load(), -12.0f, 0.01f);
    // Right and up add: 30 right and 15 up is a quarter too.
    dragSlider (editor->outputKnob, 30.0f, -15.0f);
    EXPECT_NEAR (proc->apvts.getRawParameterValue ("outputGain")->load(), 0.0f, 0.01f);
}

TEST_F (EditorControls, EveryWidgetWriteIsInsideAGesture)
{
    auto editor = makeEditor();
    auto& e = *editor;
    GestureLog log (*proc);

    // Knobs: a drag up, a double click back to the default, a value set through accessibility.
    for (const auto* id : CorvaneEditor::knobParameterIds())
    {
        auto* knob = e.knobFor (id);
        dragSlider (*knob, 0.0f, -40.0f);
        knob->mouseDoubleClick (mouseAt (*knob, {10.0f, 10.0f}, {10.0f, 10.0f}, false));
        if (auto* handler = knob->getAccessibilityHandler())
            if (auto* value = handler->getValueInterface())
                value->setValue (knob->proportionOfLengthToValue (0.6));
    }
    // Cycle keys: a plain click steps, and a menu choice sets.
    CycleButton* const keys[] = {&e.lcSlopeKey,   &e.lcModeKey,   &e.hcSlopeKey,  &e.hcModeKey,
                                 &e.lowTypeKey,   &e.lowModeKey,  &e.mid1TypeKey, &e.mid1ModeKey,
                                 &e.mid2TypeKey,  &e.mid2ModeKey, &e.highTypeKey, &e.highModeKey,
                                 &e.preampPadKey, &e.rateKey,     &e.filterKey};
    for (auto* key : keys)
    {
        key->key.triggerClick();
        deliverPostedCalls();
        CycleButton::applyMenuResult (juce::Component::SafePointer<CycleButton> (key), 1);
    }
    CycleButton::applyMenuResult (juce::Component::SafePointer<CycleButton> (&e.preampTypeKey), 2);
    // Bypass keys, the preamp mode key and the harmonics faders.
    BypassButton* const bypasses[] = {&e.lcBypassButton,    &e.hcBypassButton,   &e.lowBypassButton,
                                      &e.mid1BypassButton,  &e.mid2BypassButton, &e.highBypassButton,
                                      &e.preampBypassButton};
    for (auto* b : bypasses)
    {
        b->triggerClick();
        deliverPostedCalls();
    }
    e.preampModeKey.triggerClick();
    deliverPostedCalls();
    for (auto& row : e.harmonicsPanel.rows)
        dragSlider (row.slider, 30.0f, 0.0f);

    const char* const written[] = {"lcFreq",      "lcQ",         "hcFreq",         "hcQ",
                                   "lowFreq",     "lowGain",     "mid1Freq",       "mid1Gain",
                                   "mid1Q",       "mid2Freq",    "mid2Gain",       "mid2Q",
                                   "highFreq",    "highGain",    "preampGain",     "outputGain",
                                   "lcSlope",     "lcMode",      "hcSlope",        "hcMode",
                                   "lowType",     "lowMode",     "mid1Type",       "mid1Mode",
                                   "mid2Type",    "mid2Mode",    "highType",       "highMode",
                                   "preampPad",   "preampType",  "oversampleMode", "oversampleFilter",
                                   "lcBypass",    "hcBypass",    "lowBypass",      "mid1Bypass",
                                   "mid2Bypass",  "highBypass",  "preampBypass",   "preampCircuit",
                                   "harmonic2nd", "harmonic3rd", "harmonic4th",    "harmonic5th"};
    for (const auto* id : written)
    {
        SCOPED_TRACE (id);
        EXPECT_GT (log.writesTo (id), 0);
        EXPECT_EQ (log.outsideFor (id), 0);
        EXPECT_GT (log.beginsFor (id), 0);
        EXPECT_EQ (log.beginsFor (id), log.endsFor (id));
    }
}

} // namespace editor_controls_test
