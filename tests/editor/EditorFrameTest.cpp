// The editor's frame: sizes and canvas scaling, the faceplate painting, the RATE text, the
// preferences it reads and writes, and its lifetime against posted calls.

#include "tests/editor/EditorFixture.h"

#include "editor/Theme.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"

#include "tests/mirrak/DrawingHarness.h"

#include <cmath>
#include <vector>

using EditorFrame = EditorFixture;

TEST_F (EditorFrame, OpensAtTheStoredSizeClampedIntoTheLimits)
{
    struct Case
    {
        juce::var width, height;
        int expectedW, expectedH;
    };
    const Case cases[] = {
        {{}, {}, 1062, 792},                                 // no size stored: the default
        {1770, 1320, 1770, 1320},                            // the largest size is kept
        {826, 616, 826, 616},                                // the smallest too
        {1180, 1000, 1180, 1000},                            // inside the limits at another ratio: kept
        {0, -5, 826, 616},                                   // outside: clamped
        {100000, 0, 1770, 616},   {"abc", "900x", 826, 900}, // text is read as its leading integer
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width.toString() + " x " + c.height.toString());
        state().removeProperty ("consoleEditorWidth", nullptr);
        state().removeProperty ("consoleEditorHeight", nullptr);
        if (!c.width.isVoid())
            state().setProperty ("consoleEditorWidth", c.width, nullptr);
        if (!c.height.isVoid())
            state().setProperty ("consoleEditorHeight", c.height, nullptr);
        auto editor = makeEditor();
        EXPECT_EQ (editor->getWidth(), c.expectedW);
        EXPECT_EQ (editor->getHeight(), c.expectedH);
    }
}

// A window larger than its display's user area: the editor takes the largest size at the canvas
// ratio that leaves the window's title bar and frame room, never less than the smallest size.
TEST (EditorSizeFitting, FitsTheRoomAtTheCanvasRatioWithinTheLimits)
{
    struct Case
    {
        juce::Point<int> size, room;
    };
    const Case cases[] = {
        {{1062, 792}, {1272, 964}},   // fits: kept
        {{1180, 1000}, {1180, 1000}}, // fits exactly at another ratio: kept
        {{1770, 1320}, {1272, 964}},  // 1280 x 1024 screen: the width limits
        {{1770, 1320}, {1600, 800}},  // the height limits
        {{1770, 700}, {1272, 964}},   // off the ratio and too wide
        {{1770, 1320}, {800, 500}},   // not even the smallest size fits: the smallest
        {{1770, 1320}, {1771, 1000}}, // the largest size is too high by 320
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size.toString() + " in " + c.room.toString());
        const auto fitted = CorvaneEditor::sizeFitting (c.size, c.room);
        if (c.size.x <= c.room.x && c.size.y <= c.room.y)
        {
            EXPECT_EQ (fitted, c.size);
            continue;
        }
        if (c.room.x < CorvaneEditor::minWidth || c.room.y < CorvaneEditor::minHeight)
        {
            EXPECT_EQ (fitted, juce::Point<int> (CorvaneEditor::minWidth, CorvaneEditor::minHeight));
            continue;
        }
        EXPECT_LE (fitted.x, c.room.x);
        EXPECT_LE (fitted.y, c.room.y);
        EXPECT_NEAR (fitted.x * 880.0 / 1180.0, fitted.y, 0.5) << "at the canvas ratio";
        // The largest such size: one pixel wider at the ratio no longer fits.
        EXPECT_TRUE (fitted.x + 1 > c.room.x || std::ceil ((fitted.x + 1) * 880.0 / 1180.0 - 0.5) > c.room.y);
    }
    EXPECT_EQ (CorvaneEditor::sizeFitting ({1770, 1320}, {1272, 964}), juce::Point<int> (1272, 949));
}

// A window on a display's user area: the editor shows the chosen size where it fits, else the
// largest at the canvas ratio; a window that fits lies wholly on the area, moved as little as it
// can; one that does not sits at the area's top-left corner, its title bar on the display.
TEST (EditorSizeFitting, PlacesTheWindowOnTheUserArea)
{
    struct Case
    {
        juce::Rectangle<int> window; // frame, border and title bar included
        juce::Point<int> editor, chosen;
        juce::Rectangle<int> area;
        juce::Point<int> expectedEditor, expectedPosition;
    };
    const Case cases[] = {
        // 1024 x 600, the window centred 22 px above the top
        {{95, -22, 834, 650}, {826, 616}, {1062, 792}, {0, 0, 1024, 600}, {826, 616}, {0, 0}},
        // 800 x 600: cut at the right and bottom
        {{-17, -25, 834, 650}, {826, 616}, {1062, 792}, {0, 0, 800, 600}, {826, 616}, {0, 0}},
        // a second display with a panel at its top
        {{2000, 0, 1070, 826}, {1062, 792}, {1062, 792}, {1920, 28, 1093, 586}, {826, 616}, {1920, 28}},
        // a saved position past the bottom-right edge
        {{536, 180, 1070, 826}, {1062, 792}, {1062, 792}, {0, 0, 1600, 1000}, {1062, 792}, {530, 174}},
        // partly above and left of the area
        {{-40, -30, 1070, 826}, {1062, 792}, {1062, 792}, {0, 0, 1600, 1000}, {1062, 792}, {0, 0}},
        // on the area: stays
        {{100, 50, 1070, 826}, {1062, 792}, {1062, 792}, {0, 0, 1600, 1000}, {1062, 792}, {100, 50}},
        // the largest size on 1280 x 1024: shrunk, moved up only as far as needed
        {{-245, 100, 1778, 1354}, {1770, 1320}, {1770, 1320}, {0, 0, 1280, 1024}, {1272, 949}, {0, 41}},
        // room for the chosen size again after a small display
        {{300, 200, 834, 650}, {826, 616}, {1400, 1044}, {0, 0, 1600, 1200}, {1400, 1044}, {192, 122}},
        // a notification bar above the editor takes room too
        {{0, 0, 834, 680}, {826, 616}, {1062, 792}, {0, 0, 1366, 768}, {944, 704}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.window.toString() + " chosen " + c.chosen.toString() + " on " + c.area.toString());
        const auto fit = CorvaneEditor::fitWindow (c.window, c.editor, c.chosen, c.area);
        EXPECT_EQ (fit.editorSize, c.expectedEditor);
        EXPECT_EQ (fit.windowPosition, c.expectedPosition);
    }
}

TEST_F (EditorFrame, CanvasIsScaledUniformlyAndCentred)
{
    struct Case
    {
        int w, h;
        float scale, dx, dy;
    };
    const Case cases[] = {{1062, 792, 0.9f, 0.0f, 0.0f},
                          {1180, 880, 1.0f, 0.0f, 0.0f},
                          {826, 616, 0.7f, 0.0f, 0.0f},
                          {1180, 1000, 1.0f, 0.0f, 60.0f},
                          {1770, 880, 1.0f, 295.0f, 0.0f}};
    auto editor = makeEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        editor->setSize (c.w, c.h);
        const auto t = editor->canvas.getTransform();
        // 826 / 1180 = 0.7 and 616 / 880 = 0.7; 1062 / 1180 = 0.9 and 792 / 880 = 0.9.
        EXPECT_NEAR (t.mat00, c.scale, 1e-6f);
        EXPECT_NEAR (t.mat11, c.scale, 1e-6f);
        EXPECT_EQ (t.mat01, 0.0f);
        EXPECT_EQ (t.mat10, 0.0f);
        EXPECT_NEAR (t.mat02, c.dx, 1e-4f);
        EXPECT_NEAR (t.mat12, c.dy, 1e-4f);
        EXPECT_EQ (editor->canvas.getBounds(), juce::Rectangle<int> (0, 0, 1180, 880));
    }
    // Resizing moves nothing on the canvas.
    const auto buttonBounds = editor->spectrumButton.getBounds();
    editor->setSize (900, 700);
    EXPECT_EQ (editor->spectrumButton.getBounds(), buttonBounds);
    EXPECT_EQ (buttonBounds, juce::Rectangle<int> (690, 22, 90, 24));
}

TEST_F (EditorFrame, LetterboxMarginsShowTheBackgroundFill)
{
    state().setProperty ("consoleEditorWidth", 1180, nullptr);
    state().setProperty ("consoleEditorHeight", 1000, nullptr);
    auto editor = makeEditor();
    const auto image = snapshot (*editor);
    EXPECT_PIXEL (image, 600, 30, Theme::bgFill.getARGB(), 0);  // top margin (60 high)
    EXPECT_PIXEL (image, 600, 970, Theme::bgFill.getARGB(), 0); // bottom margin
    EXPECT_PIXEL (image, 15, 460, Theme::rail.getARGB(), 0);    // rail at canvas (15, 400)
}

namespace
{
juce::Colour over (juce::Colour top, float alpha, juce::Colour below)
{
    auto mix = [&] (int a, int b)
    { return static_cast<juce::uint8> (std::lround (a * alpha + b * (1.0f - alpha))); };
    return juce::Colour (mix (top.getRed(), below.getRed()), mix (top.getGreen(), below.getGreen()),
                         mix (top.getBlue(), below.getBlue()));
}

/** The background gradient at canvas point (x, y): editorTop at (0, 0) to editorBottom at
    (1180, 880), projected on the diagonal. */
juce::Colour gradientAt (float x, float y)
{
    const float t = (x * 1180.0f + y * 880.0f) / (1180.0f * 1180.0f + 880.0f * 880.0f);
    return over (Theme::editorBottom, t, Theme::editorTop);
}

bool inkOfColour (const juce::Image& image, juce::Rectangle<int> box, juce::Colour colour, int tolerance)
{
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (drawtest::pixelIs (image, x, y, colour.getARGB(), tolerance))
                return true;
    return false;
}
} // namespace

TEST_F (EditorFrame, FaceplateMatchesTheFrameGeometry)
{
    state().setProperty ("consoleEditorWidth", 1180, nullptr);
    state().setProperty ("consoleEditorHeight", 880, nullptr);
    auto editor = makeEditor();
    const auto image = snapshot (*editor);
    drawtest::writePng (image, "editor-frame.png");

    EXPECT_PIXEL (image, 1, 1, 0xff10171b, 0);                                // outside the rounded face
    EXPECT_PIXEL (image, 15, 400, 0xff0c1114, 0);                             // left rail (11..21)
    EXPECT_PIXEL (image, 1163, 400, 0xff0c1114, 0);                           // right rail (1159..1169)
    EXPECT_PIXEL (image, 600, 55, 0xff121b20, 0);                             // title band (30, 12, 1120, 50)
    EXPECT_PIXEL (image, 600, 265, gradientAt (600.5f, 265.5f).getARGB(), 2); // between EQ display and panels
    // The border is a 1-pixel line centred on x = 4: half over the window fill, half over the face.
    EXPECT_PIXEL (image, 3, 400, over (Theme::border, 0.5f, Theme::bgFill).getARGB(), 3);
    EXPECT_PIXEL (image, 4, 400, over (Theme::border, 0.5f, gradientAt (4.5f, 400.5f)).getARGB(), 3);
    // Marker bar (38, 268, 28, 2): faceAccent at alpha 0xb2 over the gradient.
    EXPECT_PIXEL (image, 50, 268,
                  over (Theme::faceAccent, 0xb2 / 255.0f, gradientAt (50.5f, 268.5f)).getARGB(), 3);
    EXPECT_PIXEL (image, 50, 270, gradientAt (50.5f, 270.5f).getARGB(), 2);

    // Texts by their boxes: each box holds ink of its colour; just outside the title's box none.
    EXPECT_TRUE (inkOfColour (image, {44, 16, 260, 40}, Theme::textDark, 8)); // "Corvane"
    EXPECT_FALSE (inkOfColour (image, {30, 16, 13, 40}, Theme::textDark, 40));
    EXPECT_TRUE (inkOfColour (image, {780, 24, 350, 22}, Theme::faceAccent, 8));   // tagline, right
    EXPECT_FALSE (inkOfColour (image, {780, 24, 120, 22}, Theme::faceAccent, 40)); // right-justified
    EXPECT_TRUE (inkOfColour (image, {38, 862, 600, 12}, Theme::footerText, 8));
    EXPECT_TRUE (inkOfColour (image, {900, 862, 240, 12}, Theme::footerText, 8));
}

TEST_F (EditorFrame, RateTextShowsTheEffectiveFactor)
{
    auto editor = makeEditor();
    EXPECT_EQ (editor->oversampleDisplayText(), "1x");

    set ("preampCircuit", 1.0f);
    set ("preampHQ", 1.0f);
    processBlock();
    EXPECT_EQ (proc->effectiveFactor.load(), 2);
    EXPECT_EQ (editor->oversampleDisplayText(), "2x*");

    set ("oversampleMode", 3.0f);
    processBlock();
    EXPECT_EQ (editor->oversampleDisplayText(), "8x");
}

TEST_F (EditorFrame, DisplaySwitchesTakeOnlyTheirExactWords)
{
    struct Case
    {
        juce::var glow, flat;
        bool glowOn, flatOn;
    };
    const Case cases[] = {{{}, {}, true, false},    {"off", "on", false, true}, {"OFF", "On", true, false},
                          {"", "yes", true, false}, {"on", "off", true, false}, {0, 1, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.glow.toString() + " / " + c.flat.toString());
        state().removeProperty ("glow", nullptr);
        state().removeProperty ("flatKnobs", nullptr);
        if (!c.glow.isVoid())
            state().setProperty ("glow", c.glow, nullptr);
        if (!c.flat.isVoid())
            state().setProperty ("flatKnobs", c.flat, nullptr);
        auto editor = makeEditor();
        EXPECT_EQ (mirrak::juce_adapter::retro::glowEnabled, c.glowOn);
        EXPECT_EQ (mirrak::juce_adapter::useFlatKnobs, c.flatOn);
    }
    mirrak::juce_adapter::retro::glowEnabled = true;
    mirrak::juce_adapter::useFlatKnobs = false;
}

TEST_F (EditorFrame, KnobStyleIsResetOnEveryConstruction)
{
    state().setProperty ("knobStyle", "Mtl", nullptr);
    auto editor = makeEditor();
    EXPECT_TRUE (state().hasProperty ("knobStyle"));
    EXPECT_EQ (state().getProperty ("knobStyle").toString(), "");
}

TEST_F (EditorFrame, SizeReachesTheStateOnResizeAndOnDestruction)
{
    auto editor = makeEditor();
    EXPECT_EQ (static_cast<int> (state().getProperty ("consoleEditorWidth")), 1062);
    // The standalone wrapper saves before it destroys the editor: a resize must already be in the state.
    editor->setSize (1300, 970);
    EXPECT_EQ (static_cast<int> (state().getProperty ("consoleEditorWidth")), 1300);
    EXPECT_EQ (static_cast<int> (state().getProperty ("consoleEditorHeight")), 970);
    editor->setSize (1400, 1044);
    state().setProperty ("consoleEditorWidth", 1, nullptr);
    editor.reset();
    EXPECT_EQ (static_cast<int> (state().getProperty ("consoleEditorWidth")), 1400);
    EXPECT_EQ (static_cast<int> (state().getProperty ("consoleEditorHeight")), 1044);
    auto next = makeEditor();
    EXPECT_EQ (next->getBounds(), juce::Rectangle<int> (0, 0, 1400, 1044));
}

TEST_F (EditorFrame, ParameterChangePostedBeforeDestructionDoesNothing)
{
    auto editor = makeEditor();
    set ("lcBypass", 1.0f); // posts a call to the message thread
    editor.reset();
    deliverPostedCalls(); // the call finds its editor gone (AddressSanitizer checks the access)
    SUCCEED();
}

TEST_F (EditorFrame, StateListenerSurvivesAStateLoad)
{
    auto editor = makeEditor();
    juce::MemoryBlock saved;
    proc->getStateInformation (saved);
    proc->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // The editor listens on the processor's tree object itself; after a load it still writes there.
    editor->setSize (1200, 895);
    EXPECT_EQ (static_cast<int> (proc->apvts.state.getProperty ("consoleEditorWidth")), 1200);
}

namespace
{
/** Records the names of the root properties as they are written. */
struct PropertyLog : juce::ValueTree::Listener
{
    juce::StringArray names;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        names.add (id.toString());
    }
};
} // namespace

TEST_F (EditorFrame, MissingPreferencesAreFilledFromTheEmbeddedSettings)
{
    PropertyLog log;
    state().addListener (&log);
    {
        auto editor = makeEditor();
    }
    // The five embedded defaults in key order; then the construction's own writes (knobStyle
    // reset, size on resize and destruction) touch only keys already present or the size keys.
    const juce::StringArray filled{"lookTrigger", "knobStyle", "faderStyle", "glow", "spectrum"};
    juce::StringArray firstWrites;
    for (const auto& name : log.names)
        if (!firstWrites.contains (name) && !name.startsWith ("consoleEditor"))
            firstWrites.add (name);
    EXPECT_EQ (firstWrites, filled);
    EXPECT_EQ (state().getProperty ("lookTrigger").toString(), "control");
    EXPECT_EQ (state().getProperty ("faderStyle").toString(), "bar");
    EXPECT_EQ (state().getProperty ("glow").toString(), "on");
    EXPECT_TRUE (state().getProperty ("spectrum").toString().isNotEmpty());
    for (const auto* key : {"lookFaceplate", "lookPlate", "meterFace", "flatKnobs", "lookTable"})
        EXPECT_FALSE (state().hasProperty (key)) << key;

    // A second editor writes none of them again; a stored value (even empty) is kept.
    state().setProperty ("faderStyle", "neon", nullptr);
    state().setProperty ("glow", "", nullptr);
    log.names.clear();
    {
        auto editor = makeEditor();
    }
    for (const auto& name : log.names)
        EXPECT_TRUE (name == "knobStyle" || name.startsWith ("consoleEditor")) << name;
    EXPECT_EQ (state().getProperty ("faderStyle").toString(), "neon");
    EXPECT_EQ (state().getProperty ("glow").toString(), "");
    state().removeListener (&log);
}

TEST_F (EditorFrame, CanvasChildrenStandInTheirOrder)
{
    // The children built so far, in the order the canvas stacks them (later ones above).
    auto editor = makeEditor();
    const juce::Array<juce::Component*> expected{
        editor->eqDisplay.get(),      &editor->lowCutPanel, &editor->highCutPanel,
        &editor->lowBandPanel,        &editor->mid1Panel,   &editor->mid2Panel,
        &editor->highBandPanel,       &editor->preampPanel, &editor->globalPanel,
        &editor->harmonicsPanel,      &editor->meterPanel,  &editor->spectrumButton,
        editor->spectrumOverlay.get()};
    ASSERT_EQ (editor->canvas.getNumChildComponents(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (editor->canvas.getChildComponent (i), expected[i]) << i;
    EXPECT_EQ (editor->canvas.getParentComponent(), editor.get());
    EXPECT_TRUE (editor->meterPanel.isVisible());
    EXPECT_TRUE (editor->eqDisplay->isVisible());
    EXPECT_FALSE (editor->spectrumOverlay->isVisible());
    EXPECT_EQ (editor->spectrumButton.getTooltip(), "Full-window spectrum / spectrogram");
}

TEST_F (EditorFrame, BadPreferencesFallBackAndChangeNothingElse)
{
    // States holding odd words, empty values and unreadable sizes: the editor opens with the
    // fallbacks, and no other preference or parameter value changes.
    struct Case
    {
        const char* key;
        juce::var value;
    };
    const Case cases[] = {{"consoleEditorWidth", "wide"},
                          {"consoleEditorHeight", -1},
                          {"glow", "maybe"},
                          {"flatKnobs", ""},
                          {"meterFace", "Scope "},
                          {"faderStyle", "NEON"},
                          {"lookTrigger", "sometimes"},
                          {"lookFaceplate", "graphite"},
                          {"lookPlate", "#zz"},
                          {"spectrum", "nan,inf,,"},
                          {"lookTable", "not a table"}};
    set ("mid1Gain", 4.5f);
    set ("hcSlope", 2.0f);
    for (const auto& c : cases)
        state().setProperty (c.key, c.value, nullptr);
    state().setProperty ("knobStyle", "", nullptr);
    const auto before = state().createCopy();
    std::vector<float> valuesBefore;
    for (const auto* id : paramIds::all)
        valuesBefore.push_back (proc->apvts.getRawParameterValue (id)->load());

    auto editor = makeEditor();
    EXPECT_EQ (editor->getWidth(), 826);  // "wide" reads as 0: clamped
    EXPECT_EQ (editor->getHeight(), 616); // -1: clamped
    EXPECT_TRUE (mirrak::juce_adapter::retro::glowEnabled);
    EXPECT_FALSE (mirrak::juce_adapter::useFlatKnobs);
    EXPECT_EQ (editor->meterPanel.faceId, 0);

    for (int i = 0; i < before.getNumProperties(); ++i)
    {
        const auto name = before.getPropertyName (i);
        if (name.toString().startsWith ("consoleEditor"))
            continue; // the editor writes its size
        EXPECT_EQ (state().getProperty (name), before.getProperty (name)) << name.toString();
    }
    for (std::size_t i = 0; i < paramIds::all.size(); ++i)
        EXPECT_EQ (proc->apvts.getRawParameterValue (paramIds::all[i])->load(), valuesBefore[i])
            << paramIds::all[i];
    EXPECT_EQ (valuesBefore[paramIndex::mid1Gain], 4.5f);
    mirrak::juce_adapter::retro::glowEnabled = true;
    mirrak::juce_adapter::useFlatKnobs = false;
}
