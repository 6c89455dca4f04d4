// The harmonics panel: row layout, labels and title, the attachments (every write inside a
// change gesture), the fader style chosen by the preference text, and each style's thumb probed
// where the slider's value puts it.

#include "tests/editor/EditorFixture.h"

#include "editor/ConsoleFaderLook.h"
#include "editor/HarmonicsPanel.h"
#include "editor/Theme.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/Panels.h"

#include "tests/mirrak/DrawingHarness.h"

#include <vector>

namespace
{
struct HarmonicsPanelTest : EditorFixture
{
    std::unique_ptr<HarmonicsPanel> panel;

    void SetUp() override
    {
        EditorFixture::SetUp();
        panel = std::make_unique<HarmonicsPanel> (proc->apvts);
        panel->setSize (236, 132);
    }

    void TearDown() override
    {
        panel.reset();
        EditorFixture::TearDown();
    }

    juce::Image render() const
    {
        return drawtest::render (panel->getWidth(), panel->getHeight(), juce::Colours::black,
                                 [this] (juce::Graphics& g) { panel->paintEntireComponent (g, false); });
    }
};

/** Records, per parameter write, whether a change gesture was open. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { writes.push_back (open); }
    void parameterGestureChanged (int, bool starting) override
    {
        open += starting ? 1 : -1;
        starting ? ++begins : ++ends;
    }

    juce::AudioProcessorParameter& parameter;
    int open = 0, begins = 0, ends = 0;
    std::vector<int> writes;
};

// The framework's slider keeps its thumb radius, min(12, trunc(h / 2)) = 7 for the 15-pixel
// faders, clear at each end: the value p sits at 7 + 168 p in a 182-pixel slider. The look draws
// its track from 14 to 168 (7 more in from each end), so the thumb stands at that same place
// clamped into the track.
float thumbX (float p)
{
    return juce::jlimit (14.0f, 168.0f, 7.0f + 168.0f * p);
}

/** For eyes: the images side by side, two per row, enlarged three times. */
void writeSheet (const std::vector<juce::Image>& images, const juce::String& name)
{
    const int w = images.front().getWidth() * 3, h = images.front().getHeight() * 3;
    juce::Image sheet (juce::Image::RGB, 2 * w, int (images.size() + 1) / 2 * h, true,
                       juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (std::size_t i = 0; i < images.size(); ++i)
        g.drawImage (images[i], juce::Rectangle<float> (float (int (i % 2) * w), float (int (i / 2) * h),
                                                        float (w), float (h)));
    drawtest::writePng (sheet, name);
}
} // namespace

TEST_F (HarmonicsPanelTest, RowsStandWhereTheLayoutPutsThem)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> title;
        std::array<int, 4> rowY;
        std::array<int, 4> rowH;
        int labelW, sliderW;
    };
    // th = min (30, H); area below from y th + 2, aw = W - 16, ah = H - th - 4;
    // offset = (ah - 76) / 2 toward zero; rows of min (19, what is left).
    const std::vector<Case> cases{
        // ah = 98, offset 11: rows from 43.
        {236, 132, {14, 0, 208, 30}, {43, 62, 81, 100}, {19, 19, 19, 19}, 26, 182},
        // ah = 26, offset -25: rows from 7 with 51 left: 19, 19, 13, 0.
        {236, 60, {14, 0, 208, 30}, {7, 26, 45, 58}, {19, 19, 13, 0}, 26, 182},
        // th = 10, ah = 0, offset -38: rows from -26 with 38 left.
        {236, 10, {14, 0, 208, 10}, {-26, -7, 12, 12}, {19, 19, 0, 0}, 26, 182},
        // aw = 4: label 4 wide, slider width 4 - 4 - 12 < 0 counts as 0.
        {20, 132, {14, 0, 0, 30}, {43, 62, 81, 100}, {19, 19, 19, 19}, 4, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        panel->setSize (c.w, c.h);
        EXPECT_EQ (panel->title.getBounds(), c.title);
        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (panel->rows[i].label.getBounds(),
                       juce::Rectangle<int> (8, c.rowY[i], c.labelW, c.rowH[i]));
            EXPECT_EQ (panel->rows[i].slider.getBounds(),
                       juce::Rectangle<int> (8 + c.labelW + 6, c.rowY[i] + 2, c.sliderW,
                                             std::max (0, c.rowH[i] - 4)));
        }
    }
}

TEST_F (HarmonicsPanelTest, LabelsTitleAndSliderSetUp)
{
    const char* labels[]{"2nd", "3rd", "4th", "5th"};
    EXPECT_EQ (panel->title.getText(), "HARMONICS");
    EXPECT_EQ (panel->title.getFont().getHeight(), 11.5f);
    EXPECT_TRUE (panel->title.getFont().isBold());
    EXPECT_EQ (panel->title.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (panel->title.findColour (juce::Label::textColourId), Theme::textDark);
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = panel->rows[i];
        EXPECT_EQ (row.label.getText(), labels[i]);
        EXPECT_EQ (row.label.getFont().getHeight(), 11.0f);
        EXPECT_TRUE (row.label.getFont().isBold());
        EXPECT_EQ (row.label.getJustificationType(), juce::Justification::centredRight);
        EXPECT_EQ (row.label.findColour (juce::Label::textColourId), Theme::textMid);
        EXPECT_TRUE (row.label.isVisible());
        EXPECT_EQ (row.label.getParentComponent(), panel.get());

        EXPECT_EQ (&row.slider.getLookAndFeel(), &panel->look);
        EXPECT_EQ (row.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (row.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (row.slider.findColour (juce::Slider::backgroundColourId), Theme::harmonicsTrack);
        EXPECT_EQ (row.slider.findColour (juce::Slider::trackColourId), Theme::harmonicsAmber);
        EXPECT_EQ (row.slider.findColour (juce::Slider::thumbColourId), Theme::textDark);
        EXPECT_TRUE (row.slider.isVisible());
        EXPECT_EQ (row.slider.getParentComponent(), panel.get());
        EXPECT_EQ (row.slider.getMinimum(), 0.0);
        EXPECT_EQ (row.slider.getMaximum(), 1.0);
        EXPECT_NEAR (row.slider.getInterval(), 0.001, 1e-9); // the parameter's float step
    }
}

TEST_F (HarmonicsPanelTest, SlidersFollowTheirParametersAndWriteInsideGestures)
{
    const char* ids[]{"harmonic2nd", "harmonic3rd", "harmonic4th", "harmonic5th"};
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto mouse = [&] (juce::Slider& slider, float x, int clicks = 1,
                      int buttons = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> at (x, 7.5f);
        return juce::MouseEvent (source, at, juce::ModifierKeys (buttons),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider,
                                 &slider, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(),
                                 clicks, false);
    };
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (ids[i]);
        auto* parameter = proc->apvts.getParameter (ids[i]);
        ASSERT_NE (parameter, nullptr);
        auto& slider = panel->rows[i].slider;
        auto value = [&] { return proc->apvts.getRawParameterValue (ids[i])->load(); };

        // Parameter to slider: a value set on the message thread shows at once.
        const float plain = 0.125f * float (i + 1);
        set (ids[i], plain);
        EXPECT_NEAR (slider.getValue(), plain, 1e-6);

        GestureRecorder recorder (*parameter);
        // A drag: pressed at 7 + 168 x 0.25 = 49, dragged to 7 + 168 x 0.75 = 133 (the slider's
        // own track is 168 wide, 7 in from each end).
        slider.mouseDown (mouse (slider, 49.0f));
        EXPECT_NEAR (value(), 0.25f, 1e-6f);
        slider.mouseDrag (mouse (slider, 133.0f));
        EXPECT_NEAR (value(), 0.75f, 1e-6f);
        slider.mouseUp (mouse (slider, 133.0f));
        // The wheel: 0.15 of the length per unit.
        juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};
        slider.mouseWheelMove (mouse (slider, 133.0f, 1, 0), wheel);
        EXPECT_NEAR (value(), 0.9f, 1e-6f);
        // A double click returns to the default, 0.
        slider.mouseDoubleClick (mouse (slider, 133.0f, 2));
        EXPECT_EQ (value(), 0.0f);
        // A click elsewhere jumps there: 7 + 168 x 0.5 = 91.
        slider.mouseDown (mouse (slider, 91.0f));
        slider.mouseUp (mouse (slider, 91.0f));
        EXPECT_NEAR (value(), 0.5f, 1e-6f);

        EXPECT_GE (recorder.writes.size(), 4u); // the press writes only when it moves the value
        for (int openGestures : recorder.writes)
            EXPECT_EQ (openGestures, 1);
        EXPECT_EQ (recorder.begins, recorder.ends);
        EXPECT_EQ (recorder.open, 0);
        // The other rows did not move.
        for (std::size_t j = 0; j < 4; ++j)
        {
            if (j != i)
            {
                EXPECT_NEAR (proc->apvts.getRawParameterValue (ids[j])->load(), j < i ? 0.5f : 0.0f, 1e-6f);
            }
        }
    }
}

TEST_F (HarmonicsPanelTest, FaderStyleFromThePreferenceText)
{
    struct Case
    {
        const char* text;
        int style;
        juce::uint32 colour;
    };
    const std::vector<Case> cases{
        {"oval", 0, 0xff39f2ff}, {"console", 1, 0xff39f2ff}, {"neon", 2, 0xff39f2ff},
        {"bar", 3, 0xffd6ff2e},  {"chamfer", 4, 0xff39f2ff}, {"wedge", 5, 0xffffa31a},
        {"flat", 6, 0xff3ccf5a}, {"Bar", 0, 0xff39f2ff},     {"bar ", 0, 0xff39f2ff},
        {"", 0, 0xff39f2ff},     {"7", 0, 0xff39f2ff},       {"WEDGE", 0, 0xff39f2ff},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        state().setProperty ("faderStyle", c.text, nullptr);
        // Start from another style so that a missed assignment shows.
        panel->look.style = 99;
        panel->look.colour = juce::Colour (0xff123456);
        panel->applyFaderStyle (state());
        EXPECT_EQ (panel->look.style, c.style);
        EXPECT_EQ (panel->look.colour.getARGB(), c.colour);
        EXPECT_EQ (panel->look.phase, 0.0f);
    }
    state().removeProperty ("faderStyle", nullptr);
    panel->look.style = 4;
    panel->applyFaderStyle (state());
    EXPECT_EQ (panel->look.style, 0) << "absent property reads as oval";
}

TEST_F (HarmonicsPanelTest, EachStyleDrawsItsThumbWhereTheValueIs)
{
    const float values[]{0.0f, 0.25f, 0.5f, 1.0f};
    const char* ids[]{"harmonic2nd", "harmonic3rd", "harmonic4th", "harmonic5th"};
    for (std::size_t i = 0; i < 4; ++i)
        set (ids[i], values[i]);

    const auto textDark = Theme::textDark;
    // The oval cap's body is a vertical gradient from textDark brighter by 0.3 at its top to darker
    // by 0.35 at its bottom; the slider's middle row is the cap's middle.
    auto ovalMiddle = [&]
    {
        auto b = textDark.brighter (0.3f), d = textDark.darker (0.35f);
        return b.interpolatedWith (d, 0.5f).getARGB();
    }();
    auto brighter = [] (juce::uint32 c, float k) { return juce::Colour (c).brighter (k).getARGB(); };

    struct Case
    {
        const char* text;
        juce::uint32 thumb; // colour at the thumb's centre
        int tolerance;
        juce::uint32 left;  // colour half-way between the track's start and the thumb (0: not probed)
        juce::uint32 right; // colour half-way between the thumb and the track's end (0: not probed)
    };
    // Slot fader: the slot (6.3 high for a 15-pixel fader) is ff030405 on either side of the cap.
    // Flat: fill in the accent left of the knob, track ff0b0d0e right of it, knob fff1f1ec.
    // Chamfer: thumb's centre bar in the accent brighter by 0.6. Bar and wedge: value markers
    // fff6f6f0 and ffffffff. Neon: the white centre dot over a bright halo.
    const std::vector<Case> cases{
        {"oval", ovalMiddle, 8, 0xff030405, 0xff030405},
        {"flat", 0xfff1f1ec, 2, 0xff3ccf5a, 0xff0b0d0e},
        {"chamfer", brighter (0xff39f2ff, 0.6f), 4, 0, 0},
        {"bar", 0xfff6f6f0, 2, 0, 0},
        {"wedge", 0xffffffff, 2, 0, 0},
        {"neon", 0xffffffff, 40, 0, 0},
    };
    std::vector<juce::Image> sheet;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        state().setProperty ("faderStyle", c.text, nullptr);
        panel->applyFaderStyle (state());
        drawtest::AssertionCounter asserts;
        const auto image = render();
        EXPECT_EQ (asserts.count(), 0) << asserts.first();
        sheet.push_back (image);
        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (values[i]);
            const auto slider = panel->rows[i].slider.getBounds();
            const int cy = slider.getY() + 7; // the pixel row holding the middle line y + 7.5
            const float tx = float (slider.getX()) + thumbX (values[i]);
            EXPECT_PIXEL (image, int (tx), cy, c.thumb, c.tolerance);
            const float trackStart = float (slider.getX()) + 14.0f, trackEnd = float (slider.getX()) + 168.0f;
            if (c.left != 0 && tx - trackStart > 20.0f)
            {
                EXPECT_PIXEL (image, int ((trackStart + tx) / 2.0f), cy, c.left, 2);
            }
            if (c.right != 0 && trackEnd - tx > 20.0f)
            {
                EXPECT_PIXEL (image, int ((tx + trackEnd) / 2.0f), cy, c.right, 2);
            }
        }
    }
    writeSheet (sheet, "harmonics-fader-styles.png");
    state().removeProperty ("faderStyle", nullptr);
}

TEST_F (HarmonicsPanelTest, ConsoleCapAndPanelUnderTheRows)
{
    set ("harmonic2nd", 0.5f);
    state().setProperty ("faderStyle", "console", nullptr);
    panel->applyFaderStyle (state());
    const auto image = render();
    writeSheet ({image}, "harmonics-console.png");
    // Console cap (1.5 s x 2.2 s, s = 6.3, clipped to the slider) with its centre line aaffffff
    // 1.4 wide from the cap's top + 2 down to its bottom - 2.
    const auto slider = panel->rows[0].slider.getBounds();
    const float tx = float (slider.getX()) + thumbX (0.5f);
    const auto under = image.getPixelAt (int (tx) + 3, slider.getY() + 7).getARGB();
    EXPECT_PIXEL (image, int (tx), slider.getY() + 7, drawtest::over (under, 0xaaffffff), 30);
    EXPECT_GT (juce::Colour (image.getPixelAt (int (tx), slider.getY() + 7)).getBrightness(),
               juce::Colour (under).getBrightness());

    // The panel's own paint is the toolkit's panel in the palette: a point clear of every child.
    const auto bare = drawtest::render (236, 132, juce::Colours::black,
                                        [] (juce::Graphics& g)
                                        {
                                            mirrak::juce_adapter::drawPanel (
                                                g, {1.0f, 1.0f, 234.0f, 130.0f}, Theme::panelTop,
                                                Theme::panelBottom, Theme::panelFinish);
                                        });
    for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 60}, {230, 36}, {118, 124}})
        EXPECT_PIXEL (image, x, y, bare.getPixelAt (x, y).getARGB(), 1);
    state().removeProperty ("faderStyle", nullptr);
}

TEST (ConsoleFaderLookDraw, NarrowTrackDrawsValueZero)
{
    // A slider 14 wide or narrower leaves no track: drawn as value 0 whatever the position.
    juce::Slider slider;
    for (int style : {0, 1, 6})
        for (int width : {14, 10, 0})
        {
            SCOPED_TRACE (juce::String (style) + " " + juce::String (width));
            drawtest::AssertionCounter asserts;
            auto drawAt = [&] (float pos)
            {
                return drawtest::render (40, 15, juce::Colours::black,
                                         [&] (juce::Graphics& g)
                                         {
                                             ConsoleFaderLook look;
                                             look.style = style;
                                             look.drawLinearSlider (g, 0, 0, width, 15, pos, 0.0f,
                                                                    float (width),
                                                                    juce::Slider::LinearHorizontal, slider);
                                         });
            };
            EXPECT_EQ (drawtest::maxDifference (drawAt (float (width)), drawAt (0.0f)), 0);
            EXPECT_EQ (asserts.count(), 0) << asserts.first();
        }
}

TEST (ConsoleFaderLookDraw, ValueIsTheThumbPositionAlongTheInnerTrack)
{
    // Drawn directly with a track from x + 7 to x + w - 7: the flat knob (7 wide, fff1f1ec) centred
    // on sliderPos, clamped into the track.
    juce::Slider slider;
    ConsoleFaderLook look;
    look.style = 6;
    struct Case
    {
        float pos;
        float expectedX;
    };
    const int x = 20, w = 120; // track 27 .. 133
    for (const auto& c : std::vector<Case>{{80.0f, 80.0f}, {27.0f, 27.0f}, {10.0f, 27.0f}, {200.0f, 133.0f}})
    {
        SCOPED_TRACE (c.pos);
        const auto image = drawtest::render (
            160, 24, juce::Colours::black, [&] (juce::Graphics& g)
            { look.drawLinearSlider (g, x, 2, w, 20, c.pos, 0, 0, juce::Slider::LinearHorizontal, slider); });
        EXPECT_PIXEL (image, int (c.expectedX), 12, 0xfff1f1ec, 2);
        EXPECT_PIXEL (image, int (c.expectedX) - 3, 12, 0xfff1f1ec, 2);
        EXPECT_FALSE (drawtest::pixelIs (image, int (c.expectedX) - 5, 12, 0xfff1f1ec, 20));
        EXPECT_FALSE (drawtest::pixelIs (image, int (c.expectedX) + 5, 12, 0xfff1f1ec, 20));
    }
}

TEST_F (HarmonicsPanelTest, DestroyedWithoutLookAndFeelAssertions)
{
    drawtest::AssertionCounter asserts;
    for (int i = 0; i < 3; ++i)
    {
        auto other = std::make_unique<HarmonicsPanel> (proc->apvts);
        other->setSize (236, 132);
        other->applyFaderStyle (state());
        other.reset();
    }
    set ("harmonic4th", 0.3f); // no attachment of a destroyed panel may still listen
    EXPECT_NEAR (panel->rows[2].slider.getValue(), 0.3, 1e-6);
    EXPECT_EQ (asserts.count(), 0) << asserts.first();
}

TEST_F (HarmonicsPanelTest, PanelFollowsThePaletteAtEachPaint)
{
    const auto palette = Theme::palette();
    const int finish = Theme::panelFinish;
    struct Case
    {
        juce::uint32 top, bottom;
        int finish;
    };
    for (const auto& c : std::vector<Case>{{0xff394247, 0xff2a3034, 0},
                                           {0xff806040, 0xff402010, 0},
                                           {0xff806040, 0xff402010, 1},
                                           {0xff203040, 0xff405060, 3}})
    {
        SCOPED_TRACE (drawtest::hex (c.top) + " " + juce::String (c.finish));
        Theme::panelTop = juce::Colour (c.top);
        Theme::panelBottom = juce::Colour (c.bottom);
        Theme::panelFinish = c.finish;
        const auto image = render();
        const auto bare = drawtest::render (236, 132, juce::Colours::black,
                                            [] (juce::Graphics& g)
                                            {
                                                mirrak::juce_adapter::drawPanel (
                                                    g, {1.0f, 1.0f, 234.0f, 130.0f}, Theme::panelTop,
                                                    Theme::panelBottom, Theme::panelFinish);
                                            });
        for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 60}, {230, 36}, {118, 124}, {3, 3}})
            EXPECT_PIXEL (image, x, y, bare.getPixelAt (x, y).getARGB(), 1);
    }
    Theme::setPalette (palette);
    Theme::panelFinish = finish;
}
