// Cycle keys on the shared processor's parameters: stepping with wrap-around, the choice menu's
// content and results, the display text override, refreshes posted from any thread, the colour
// rule, the layout and the key face. Every write is checked to sit inside a change gesture.

#include "tests/editor/EditorFixture.h"
#include "tests/editor/KeyTestSupport.h"

#include "editor/CycleButton.h"
#include "editor/Theme.h"

#include "mirrak/juce_adapter/Panels.h"

#include "tests/mirrak/DrawingHarness.h"

#include <memory>
#include <thread>
#include <vector>

namespace
{
struct CycleButtonTest : EditorFixture
{
    juce::AudioParameterChoice& choice (const char* id)
    {
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (proc->apvts.getParameter (id));
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    std::unique_ptr<CycleButton> make (const char* id, int w = 130, int h = 32)
    {
        auto widget = std::make_unique<CycleButton> (proc->apvts, id, "CAP");
        widget->setSize (w, h);
        return widget;
    }

    static juce::Image paint (CycleButton& widget, juce::Colour background = juce::Colour (0xff202020))
    {
        return drawtest::render (widget.getWidth(), widget.getHeight(), background,
                                 [&] (juce::Graphics& g) { widget.paintEntireComponent (g, false); });
    }

    /** The choice index a normalised value stands for: value x (n - 1), rounded. */
    static int indexOf (float normalised, int count)
    {
        return juce::roundToInt (normalised * static_cast<float> (count - 1));
    }
};

const juce::StringArray slopeNames{"-6 dB/oct", "-12 dB/oct", "-18 dB/oct", "-24 dB/oct"};
const juce::StringArray modeNames{"Stereo", "Mid", "Side"};
const juce::StringArray padNames{"-20 dB", "Unity", "+10 dB"};
const juce::StringArray preampTypeNames{"Off", "Brit", "N-Type", "FSF", "A-Type"};
const juce::StringArray filterNames{"IIR (Min)", "FIR (Lin)"};
} // namespace

TEST_F (CycleButtonTest, PlainClickStepsToTheNextChoiceAndWrapsInOneGesture)
{
    struct Case
    {
        const char* id;
        const juce::StringArray* names;
        int from;
    };
    const Case cases[]{
        {"lcSlope", &slopeNames, 3},         {"lcSlope", &slopeNames, 0},
        {"hcMode", &modeNames, 2},           {"preampPad", &padNames, 1},
        {"preampType", &preampTypeNames, 4}, {"oversampleFilter", &filterNames, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.from));
        const int n = c.names->size();
        set (c.id, static_cast<float> (c.from));
        auto widget = make (c.id);
        EXPECT_EQ (widget->key.getButtonText(), (*c.names)[c.from]);

        GestureLog log (choice (c.id));
        widget->key.clicked (juce::ModifierKeys());
        const int next = (c.from + 1) % n;
        EXPECT_EQ (choice (c.id).getIndex(), next);
        ASSERT_TRUE (log.wroteInGestures (1));
        EXPECT_EQ (indexOf (log.writes[0], n), next);
        // The key shows the new choice at once, before any posted refresh runs.
        EXPECT_EQ (widget->key.getButtonText(), (*c.names)[next]);
    }
}

TEST_F (CycleButtonTest, FrameworkClickReachesTheHandlerAndTheKeyNeverToggles)
{
    set ("lcMode", 0.0f);
    auto widget = make ("lcMode");
    GestureLog log (choice ("lcMode"));
    widget->key.triggerClick(); // a click through the framework, without modifiers
    deliverPostedCalls();
    EXPECT_EQ (choice ("lcMode").getIndex(), 1);
    EXPECT_TRUE (log.wroteInGestures (1));
    EXPECT_FALSE (widget->key.getToggleState());
    EXPECT_EQ (widget->key.getButtonText(), "Mid");

    // The bare key: the handler gets the click's modifiers; without a handler nothing happens.
    ClickableKeyButton key;
    key.clicked (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    std::vector<juce::ModifierKeys> seen;
    key.onClickWithModifiers = [&] (const juce::ModifierKeys& m) { seen.push_back (m); };
    key.clicked (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    key.clicked (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    key.clicked (juce::ModifierKeys());
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_TRUE (seen[0].isPopupMenu());
    EXPECT_TRUE (seen[1].isCtrlDown());
    EXPECT_FALSE (seen[2].isPopupMenu());
}

TEST_F (CycleButtonTest, MenuListsEveryChoiceWithTheCurrentOneTicked)
{
    for (int current : {0, 2, 3})
    {
        SCOPED_TRACE (current);
        set ("hcSlope", static_cast<float> (current));
        auto widget = make ("hcSlope");
        const auto menu = widget->choiceMenu();
        int row = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
        {
            const auto& item = it.getItem();
            EXPECT_EQ (item.itemID, row + 1);
            EXPECT_EQ (item.text, slopeNames[row]);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_EQ (item.isTicked, row == current);
        }
        EXPECT_EQ (row, slopeNames.size());
    }
}

TEST_F (CycleButtonTest, MenuResultWritesInsideAGestureAndDismissalChangesNothing)
{
    struct Case
    {
        int result;
        int expectedIndex; // -1: no write
    };
    // Current choice "Mid" (index 1) of three.
    const Case cases[]{{0, -1}, {-1, -1}, {1, 0}, {2, 1}, {3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        set ("mid1Mode", 1.0f);
        auto widget = make ("mid1Mode");
        GestureLog log (choice ("mid1Mode"));
        CycleButton::applyMenuResult (widget.get(), c.result);
        if (c.expectedIndex < 0)
        {
            EXPECT_TRUE (log.wroteInGestures (0));
            EXPECT_EQ (choice ("mid1Mode").getIndex(), 1);
            continue;
        }
        // Choosing the current choice writes the same value again, inside a gesture too.
        ASSERT_TRUE (log.wroteInGestures (1));
        EXPECT_EQ (indexOf (log.writes[0], 3), c.expectedIndex);
        EXPECT_EQ (choice ("mid1Mode").getIndex(), c.expectedIndex);
        EXPECT_EQ (widget->key.getButtonText(), modeNames[c.expectedIndex]);
    }

    // A result for a widget that has gone does nothing.
    set ("mid1Mode", 1.0f);
    auto widget = make ("mid1Mode");
    juce::Component::SafePointer<CycleButton> gone (widget.get());
    widget.reset();
    GestureLog log (choice ("mid1Mode"));
    CycleButton::applyMenuResult (gone, 3);
    EXPECT_TRUE (log.wroteInGestures (0));
    EXPECT_EQ (choice ("mid1Mode").getIndex(), 1);
}

TEST_F (CycleButtonTest, OverrideShowsInsteadOfTheChoiceWhileClicksStillStep)
{
    set ("oversampleMode", 0.0f);
    auto widget = make ("oversampleMode", 108, 38);
    EXPECT_EQ (widget->key.getButtonText(), "1x");

    widget->setDisplayTextOverride ("2x*");
    EXPECT_EQ (widget->key.getButtonText(), "2x*");
    widget->key.clicked (juce::ModifierKeys());
    EXPECT_EQ (choice ("oversampleMode").getIndex(), 1);
    CycleButton::applyMenuResult (widget.get(), 4);
    EXPECT_EQ (choice ("oversampleMode").getIndex(), 3);
    set ("oversampleMode", 2.0f);
    deliverPostedCalls();
    EXPECT_EQ (widget->key.getButtonText(), "2x*");

    // The same override again neither refreshes nor repaints; a new one repaints.
    auto& counter = countRepaints (widget->key);
    widget->setDisplayTextOverride ("2x*");
    EXPECT_EQ (counter.count, 0);
    widget->setDisplayTextOverride ("4x");
    EXPECT_GT (counter.count, 0);
    widget->key.setCachedComponentImage (nullptr);

    widget->setDisplayTextOverride ({});
    EXPECT_EQ (widget->key.getButtonText(), "4x"); // index 2 of "1x", "2x", "4x", "8x"
}

TEST_F (CycleButtonTest, ChangesFromAnyThreadShowOnceThePostedRefreshRuns)
{
    set ("lowType", 0.0f);
    auto widget = make ("lowType");
    auto& type = choice ("lowType");

    std::thread writer ([&] { type.setValueNotifyingHost (type.convertTo0to1 (2.0f)); });
    writer.join();
    EXPECT_EQ (widget->key.getButtonText(), "Bax-EQ"); // the listener touched no component
    deliverPostedCalls();
    EXPECT_EQ (widget->key.getButtonText(), "FSF");

    // Several threads at once on a fresh widget: each callback copies the weak reference made at
    // construction; every refresh reads the value current when it runs.
    auto fresh = make ("lowMode");
    auto& mode = choice ("lowMode");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back (
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                    mode.setValueNotifyingHost (mode.convertTo0to1 (static_cast<float> ((t + i) % 3)));
            });
    for (auto& t : writers)
        t.join();
    mode.setValueNotifyingHost (mode.convertTo0to1 (1.0f));
    deliverPostedCalls();
    EXPECT_EQ (fresh->key.getButtonText(), "Mid");

    // A widget destroyed with a refresh pending: the refresh does nothing.
    drawtest::AssertionCounter asserts;
    auto doomed = make ("highMode");
    std::thread late ([&] { choice ("highMode").setValueNotifyingHost (1.0f); });
    late.join();
    doomed.reset();
    deliverPostedCalls();
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}

TEST_F (CycleButtonTest, IdThatIsNoChoiceParameterGivesAnInertKey)
{
    for (const char* id : {"lcFreq", "noSuchParameter"})
    {
        SCOPED_TRACE (id);
        drawtest::AssertionCounter asserts;
        auto widget = make (id);
        EXPECT_TRUE (widget->key.getButtonText().isEmpty());
        widget->setDisplayTextOverride ("2x");
        EXPECT_EQ (widget->getDisplayTextOverride(), "2x");
        EXPECT_TRUE (widget->key.getButtonText().isEmpty());
        EXPECT_EQ (widget->choiceMenu().getNumItems(), 0);

        const float before = proc->apvts.getParameter ("lcFreq")->getValue();
        widget->key.clicked (juce::ModifierKeys());
        widget->menuOnClick = true;
        widget->key.clicked (juce::ModifierKeys()); // no menu without a choice parameter
        CycleButton::applyMenuResult (widget.get(), 1);
        set ("lcFreq", 500.0f);
        deliverPostedCalls();
        EXPECT_TRUE (widget->key.getButtonText().isEmpty());
        proc->apvts.getParameter ("lcFreq")->setValueNotifyingHost (before);
        EXPECT_EQ (asserts.count(), 0) << asserts.first();
    }
}

TEST_F (CycleButtonTest, LayoutPutsTheCaptionAboveFrom45PixelsAndAtTheLeftBelow)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        R caption, key;
        bool above;
    };
    // Above: caption (0, 0, W, min (H, 14)), key (2, c + 7, W - 4, 26).
    // Left: caption (0, 0, min (W, 40), H), key (cw + 1, 3, W - cw - 2, H - 6), sizes not below 0.
    const Case cases[]{
        {130, 32, R (0, 0, 40, 32), R (41, 3, 88, 26), false},
        {84, 38, R (0, 0, 40, 38), R (41, 3, 42, 32), false},
        {108, 38, R (0, 0, 40, 38), R (41, 3, 66, 32), false},
        {84, 76, R (0, 0, 84, 14), R (2, 21, 80, 26), true},
        {130, 45, R (0, 0, 130, 14), R (2, 21, 126, 26), true},
        {130, 44, R (0, 0, 40, 44), R (41, 3, 88, 38), false},
        {30, 32, R (0, 0, 30, 32), R (31, 3, 0, 26), false},
        {2, 5, R (0, 0, 2, 5), R (3, 3, 0, 0), false},
        {3, 50, R (0, 0, 3, 14), R (2, 21, 0, 26), true},
    };
    auto widget = make ("lcSlope");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        widget->setSize (c.w, c.h);
        EXPECT_EQ (widget->caption.getBounds(), c.caption);
        EXPECT_EQ (widget->key.getBounds(), c.key);
        EXPECT_EQ (widget->caption.getJustificationType(),
                   c.above ? juce::Justification::centred : juce::Justification::centredLeft);
    }
}

TEST_F (CycleButtonTest, ColourRuleFollowsActiveAndPlateText)
{
    auto widget = make ("lcSlope");
    const juce::Colour plateDark (0xff102030), plateMid (0xff405060);
    struct Case
    {
        bool active, plate;
        juce::uint32 face, faceOn, text, caption; // 0 for caption: Theme::textDark
    };
    const Case cases[]{
        {true, false, 0xffcdd0bd, 0xff9dab9e, 0xff26312e, 0},
        {true, true, 0xffcdd0bd, 0xff9dab9e, 0xff26312e, 0xff102030},
        {false, false, 0xff4a4a4c, 0xff3a3a3c, 0xff8a8886, 0xff8a8886},
        {false, true, 0xff4a4a4c, 0xff3a3a3c, 0xff8a8886, 0xff8a8886},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("active ") + (c.active ? "on" : "off") + ", plate "
                      + (c.plate ? "on" : "off"));
        widget->active = c.active;
        widget->usePlateText = c.plate;
        widget->plateText = {plateDark, plateMid};
        auto& counter = countRepaints (widget->key);
        widget->refreshTheme();
        EXPECT_GT (counter.count, 0);
        widget->key.setCachedComponentImage (nullptr);

        EXPECT_EQ (widget->key.findColour (juce::TextButton::buttonColourId).getARGB(), c.face);
        EXPECT_EQ (widget->key.findColour (juce::TextButton::buttonOnColourId).getARGB(), c.faceOn);
        EXPECT_EQ (widget->key.findColour (juce::TextButton::textColourOffId).getARGB(), c.text);
        EXPECT_EQ (widget->key.findColour (juce::TextButton::textColourOnId).getARGB(), c.text);
        const auto caption = c.caption != 0 ? c.caption : Theme::textDark.getARGB();
        EXPECT_EQ (widget->caption.findColour (juce::Label::textColourId).getARGB(), caption);
    }
}

TEST_F (CycleButtonTest, KeyFaceIsTheToolkitKeyInTheFaceColour)
{
    // The face through the look-and-feel against the toolkit's key drawn directly in the colour
    // expected: brightened by 0.06 under the mouse, pressed in while held.
    CycleButtonLNF look;
    juce::TextButton button;
    button.setSize (88, 26);
    const juce::uint32 face = 0xffcdd0bd;
    for (bool highlighted : {false, true})
        for (bool down : {false, true})
        {
            SCOPED_TRACE (juce::String ("highlighted ") + (highlighted ? "on" : "off") + ", down "
                          + (down ? "on" : "off"));
            const juce::Colour expected (highlighted ? brightened (face, 0.06) : face);
            const auto bg = juce::Colour (0xff202020);
            const auto got = drawtest::render (
                88, 26, bg, [&] (juce::Graphics& g)
                { look.drawButtonBackground (g, button, juce::Colour (face), highlighted, down); });
            const auto want = drawtest::render (
                88, 26, bg, [&] (juce::Graphics& g)
                { mirrak::juce_adapter::drawKey (g, {2.0f, 2.0f, 84.0f, 22.0f}, expected, down); });
            EXPECT_EQ (drawtest::maxDifference (got, want), 0);
        }
    for (int h : {10, 26, 100})
    {
        const auto font = look.getTextButtonFont (button, h);
        EXPECT_FLOAT_EQ (font.getHeight(), 10.5f);
        EXPECT_TRUE (font.isBold());
    }

    // In the widget: the cap of an active and an inactive key at the key's place, (41, 3) inset by 2.
    auto widget = make ("lcSlope");
    for (bool active : {true, false})
    {
        SCOPED_TRACE (active);
        widget->active = active;
        widget->refreshTheme();
        const auto shot = paint (*widget);
        const auto want = drawtest::render (130, 32, juce::Colour (0xff202020),
                                            [&] (juce::Graphics& g)
                                            {
                                                mirrak::juce_adapter::drawKey (
                                                    g, {43.0f, 5.0f, 84.0f, 22.0f},
                                                    juce::Colour (active ? 0xffcdd0bdu : 0xff4a4a4cu), false);
                                            });
        // Left end of the cap, clear of the centred text.
        for (int x : {45, 48, 52})
            EXPECT_PIXEL (shot, x, 16, drawtest::pixel (want, x, 16), 0);
    }
}

TEST_F (CycleButtonTest, CaptionAndKeyTextInkTakeTheirColours)
{
    set ("lcSlope", 1.0f);
    auto widget = make ("lcSlope");
    struct Case
    {
        bool active;
        juce::uint32 caption, keyText;
    };
    const Case cases[]{{true, Theme::textDark.getARGB(), 0xff26312e}, {false, 0xff8a8886, 0xff8a8886}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active);
        widget->active = c.active;
        widget->refreshTheme();
        const auto shot = paint (*widget, juce::Colours::black);
        // Caption on black: the brightest pixel of the caption area is the text colour (glyph stems
        // cover whole pixels at this size).
        juce::uint32 brightest = 0xff000000;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x)
                if (juce::Colour (drawtest::pixel (shot, x, y)).getPerceivedBrightness()
                    > juce::Colour (brightest).getPerceivedBrightness())
                    brightest = drawtest::pixel (shot, x, y);
        EXPECT_LE (colourDistance (brightest, c.caption), 12) << drawtest::hex (brightest);

        // Key text: the pixel nearest to the text colour inside the key's text band.
        int nearest = 255;
        for (int y = 10; y < 22; ++y)
            for (int x = 55; x < 115; ++x)
                nearest = std::min (nearest, colourDistance (drawtest::pixel (shot, x, y), c.keyText));
        EXPECT_LE (nearest, 12);
    }
}

TEST_F (CycleButtonTest, ContactSheet)
{
    // For eyes: band keys active and inactive, a stacked key, the PAD key. Asserts only that no
    // framework assertion fires while drawing.
    drawtest::AssertionCounter asserts;
    juce::Image sheet (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (Theme::panelTop);
        int y = 6;
        for (bool active : {true, false})
        {
            auto widget = make ("lcSlope");
            widget->active = active;
            widget->refreshTheme();
            g.drawImageAt (paint (*widget, Theme::panelTop), 6, y);
            y += 40;
        }
        auto rate = make ("oversampleMode", 108, 38);
        rate->setDisplayTextOverride ("2x*");
        g.drawImageAt (paint (*rate, Theme::panelTop), 6, y);
        auto pad = make ("preampPad", 84, 76);
        g.drawImageAt (paint (*pad, Theme::panelTop), 170, 6);
    }
    drawtest::writePng (sheet, "cycle-keys.png");
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}
