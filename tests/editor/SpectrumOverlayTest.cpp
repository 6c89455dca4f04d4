// The spectrum page: layout, views and the renderer settings they give, its timer, its grid and
// texts, which component takes a click, and its pointer to the overlay EQ display.

#include "tests/editor/EditorFixture.h"

#include "editor/SpectrumOverlay.h"
#include "editor/Theme.h"

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <cmath>
#include <tuple>

namespace spectrum_overlay_test
{

namespace
{
struct SpectrumPage : EditorFixture
{
    std::unique_ptr<SpectrumOverlay> page;
    std::unique_ptr<EQDisplay> overlayDisplay;

    void SetUp() override
    {
        EditorFixture::SetUp();
        page = std::make_unique<SpectrumOverlay> (proc->inputRing, proc->outputRing,
                                                  [p = proc] { return p->sampleRate.load(); });
        page->apply();
        overlayDisplay = std::make_unique<EQDisplay> (proc->apvts, proc->eq);
        overlayDisplay->overlayMode = true;
        page->eqOverlay = overlayDisplay.get();
        page->addAndMakeVisible (*overlayDisplay);
        page->setSize (1180, 880);
    }
    void TearDown() override
    {
        overlayDisplay.reset();
        page.reset();
        EditorFixture::TearDown();
    }

    juce::Image paintPage()
    {
        drawtest::AssertionCounter asserts;
        auto image =
            drawtest::render (1180, 880, juce::Colours::black, [&] (juce::Graphics& g) { page->paint (g); });
        EXPECT_EQ (asserts.count(), 0) << asserts.first();
        return image;
    }
};

// The plot of a 1180 x 880 page and its axes.
constexpr int plotLeft = 18, plotTop = 48, plotW = 1180 - 36, plotH = 880 - 74;

int gridX (double hz)
{
    return static_cast<int> (plotLeft + plotW * std::log10 (hz / 20.0) / std::log10 (1500.0));
}

int gridY (int db)
{
    return static_cast<int> (plotTop + plotH - (db + 90.0) / 90.0 * plotH);
}
} // namespace

TEST_F (SpectrumPage, LaysOutItsButtonsAndTheOverlayDisplay)
{
    EXPECT_EQ (page->viewButton.getBounds(), juce::Rectangle<int> (948, 10, 130, 26));
    EXPECT_EQ (page->closeButton.getBounds(), juce::Rectangle<int> (1086, 10, 80, 26));
    EXPECT_EQ (overlayDisplay->getBounds(), juce::Rectangle<int> (18, 48, 1144, 806));

    // Too small for everything: sizes shrink to zero, never below.
    page->setSize (30, 12);
    EXPECT_EQ (page->closeButton.getBounds(), juce::Rectangle<int> (14, 10, 2, 0));
    EXPECT_EQ (page->viewButton.getWidth(), 0);
    EXPECT_EQ (overlayDisplay->getBounds(), juce::Rectangle<int> (18, 48, 0, 0));
}

TEST_F (SpectrumPage, ViewsSetTheRendererModeAndTheButtonText)
{
    // The page opens in the spectrogram view, its button naming the other view.
    EXPECT_TRUE (page->showGram);
    EXPECT_EQ (page->viewButton.getButtonText(), "SPECTRUM");
    EXPECT_EQ (page->closeButton.getButtonText(), "CLOSE");

    struct Case
    {
        int userMode;
        bool gramView;
        int rendererMode;
    };
    const Case cases[] = {{0, true, 3},  {1, true, 3},  {2, true, 3},  {3, true, 3},
                          {0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("user mode ") + juce::String (c.userMode)
                      + (c.gramView ? " gram" : " spectrum"));
        page->settings.mode = c.userMode;
        page->settings.enabled = false; // the page analyses and draws regardless
        page->settings.tilt = 4.5f;
        page->showGram = c.gramView;
        page->apply();
        EXPECT_EQ (page->renderer.settings.mode, c.rendererMode);
        EXPECT_TRUE (page->renderer.settings.enabled);
        EXPECT_EQ (page->renderer.settings.tilt, 4.5f);
        EXPECT_EQ (page->settings.mode, c.userMode); // the user's copy is left alone
        EXPECT_EQ (page->viewButton.getButtonText(), c.gramView ? "SPECTRUM" : "SPECTROGRAM");
    }

    // The view button toggles the view, through its click.
    page->settings.mode = 3;
    page->showGram = true;
    page->apply();
    page->viewButton.triggerClick();
    deliverPostedCalls();
    EXPECT_FALSE (page->showGram);
    EXPECT_EQ (page->renderer.settings.mode, 1);
    EXPECT_EQ (page->viewButton.getButtonText(), "SPECTROGRAM");
    page->viewButton.triggerClick();
    deliverPostedCalls();
    EXPECT_TRUE (page->showGram);
    EXPECT_EQ (page->renderer.settings.mode, 3);
}

TEST_F (SpectrumPage, TimerRunsOnlyWhileVisibleAndCloseHides)
{
    EXPECT_FALSE (page->isVisible());
    EXPECT_FALSE (page->isTicking());
    page->setVisible (true);
    EXPECT_TRUE (page->isTicking());
    page->closeButton.triggerClick();
    deliverPostedCalls();
    EXPECT_FALSE (page->isVisible());
    EXPECT_FALSE (page->isTicking());
    // Reopening keeps the chosen view.
    page->showGram = false;
    page->apply();
    page->setVisible (true);
    EXPECT_FALSE (page->showGram);
    EXPECT_TRUE (page->isTicking());
}

TEST_F (SpectrumPage, PaintsGridAndTextsOfEachView)
{
    const auto gram = paintPage();
    drawtest::writePng (gram, "spectrum-page-gram.png");
    page->showGram = false;
    page->apply();
    const auto spectrum = paintPage();
    drawtest::writePng (spectrum, "spectrum-page-spectrum.png");

    // Frequency lines (22ffffff over the scope) at the axis columns 161 to 1098, in both views;
    // sampled at y 500, where the silent analyser draws nothing.
    const auto lineOverScope = drawtest::over (Theme::scopeBg.getARGB(), 0x22ffffff);
    int first = 0, last = 0;
    for (const double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
    {
        const int x = gridX (hz);
        SCOPED_TRACE (hz);
        EXPECT_PIXEL (gram, x, 500, lineOverScope, 1);
        EXPECT_PIXEL (spectrum, x, 500, lineOverScope, 1);
        EXPECT_PIXEL (spectrum, x + 2, 500, Theme::scopeBg.getARGB(), 1);
        first = first == 0 ? x : first;
        last = x;
    }
    EXPECT_EQ (first, 161);
    EXPECT_EQ (last, 1098);

    // Level lines 0 to -84 dB (rows 48 to 800) only in the spectrum view, with their labels.
    const auto levelOverScope = drawtest::over (Theme::scopeBg.getARGB(), 0x18ffffff);
    EXPECT_EQ (gridY (0), 48);
    EXPECT_EQ (gridY (-84), 800);
    for (int db = 0; db >= -84; db -= 12)
    {
        SCOPED_TRACE (db);
        const int y = gridY (db);
        EXPECT_PIXEL (spectrum, 600, y, levelOverScope, 1);
        EXPECT_PIXEL (gram, 600, y, Theme::scopeBg.getARGB(), 1);
        EXPECT_FALSE (
            drawtest::inkBounds (spectrum.getClippedImage ({21, y - 11, 30, 10}), Theme::scopeBg, 40)
                .isEmpty());
        EXPECT_TRUE (
            drawtest::inkBounds (gram.getClippedImage ({21, y - 11, 30, 10}), Theme::scopeBg, 40).isEmpty());
    }

    // Subtitles differ by view: the spectrogram's text is longer.
    const auto subtitleInk = [] (const juce::Image& image)
    {
        return drawtest::inkBounds (image.getClippedImage (SpectrumOverlay::subtitleBounds()), Theme::bgFill,
                                    40);
    };
    const auto font = mirrak::juce_adapter::boldFont (9.0f);
    EXPECT_NEAR (subtitleInk (gram).getWidth(),
                 mirrak::juce_adapter::textWidth (font, SpectrumOverlay::gramSubtitle), 3.0f);
    EXPECT_NEAR (subtitleInk (spectrum).getWidth(),
                 mirrak::juce_adapter::textWidth (font, SpectrumOverlay::spectrumSubtitle), 3.0f);
    // The title in the text colour, left in its box.
    const auto title = drawtest::inkBounds (gram.getClippedImage ({18, 8, 100, 30}), Theme::bgFill, 40);
    EXPECT_LE (title.getX(), 2);
}

// The title and the subtitle of either view stand apart at every scale of the canvas the editor
// allows (826 to 1770 wide): the title drawn red and the subtitle blue on black, the title's
// rightmost ink lies left of the subtitle's leftmost ink, and the subtitle keeps its box where
// the title leaves it room.
TEST_F (SpectrumPage, TitleAndSubtitleDoNotOverlap)
{
    const auto saved = std::make_tuple (Theme::textDark, Theme::textMid, Theme::bgFill);
    Theme::textDark = juce::Colour (0xffff0000);
    Theme::textMid = juce::Colour (0xff0000ff);
    Theme::bgFill = juce::Colours::black;
    for (const bool gram : {true, false})
    {
        page->showGram = gram;
        page->apply();
        for (const float scale : {826.0f / 1180.0f, 0.9f, 1.0f, 1.25f, 1770.0f / 1180.0f})
        {
            SCOPED_TRACE (testing::Message()
                          << (gram ? "spectrogram" : "spectrum") << " view, scale " << scale);
            // Rows above the plot and its level labels.
            const int w = (int)std::ceil (600 * scale), h = (int)std::floor (36 * scale);
            const auto image = drawtest::render (w, h, juce::Colours::black,
                                                 [&] (juce::Graphics& g)
                                                 {
                                                     g.addTransform (juce::AffineTransform::scale (scale));
                                                     page->paint (g);
                                                 });
            int titleRight = -1, subtitleLeft = w;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    if (c.getRed() > 40)
                        titleRight = std::max (titleRight, x);
                    if (c.getBlue() > 40)
                        subtitleLeft = std::min (subtitleLeft, x);
                }
            ASSERT_GE (titleRight, 0);
            ASSERT_LT (subtitleLeft, w);
            EXPECT_LT (titleRight, subtitleLeft);
            EXPECT_GE (subtitleLeft, 120.0f * scale - 1.0f) << "the subtitle never starts left of its box";
        }
    }
    std::tie (Theme::textDark, Theme::textMid, Theme::bgFill) = saved;
}

TEST_F (SpectrumPage, TakesClicksAwayFromItsChildren)
{
    page->setVisible (true);
    // M1 sits at 800 Hz on the 0 dB row of the overlay display.
    const float m1x = 18.0f + 1144.0f * static_cast<float> ((std::log10 (800.0) - 1.30103) / 3.1760912);
    const auto m1 = juce::Point<int> (static_cast<int> (std::lround (m1x)), 48 + 403);
    EXPECT_EQ (page->getComponentAt (m1), overlayDisplay.get());
    EXPECT_EQ (page->getComponentAt (m1.translated (0, 60)), page.get());
    EXPECT_EQ (page->getComponentAt (juce::Point<int> (600, 300)), page.get());
    EXPECT_EQ (page->getComponentAt (juce::Point<int> (1000, 20)), &page->viewButton);
    EXPECT_EQ (page->getComponentAt (juce::Point<int> (1100, 20)), &page->closeButton);
}

TEST_F (SpectrumPage, LosesItsDisplayPointerWhenTheDisplayGoes)
{
    overlayDisplay.reset();
    EXPECT_EQ (page->eqOverlay.getComponent(), nullptr);
    page->setSize (1000, 700); // lays out without the display
    EXPECT_EQ (page->closeButton.getBounds(), juce::Rectangle<int> (906, 10, 80, 26));
}

TEST_F (SpectrumPage, TicksAdvanceTheSpectrogram)
{
    // A 1 kHz tone in the output ring shows up in the newest spectrogram line.
    auto& ring = proc->outputRing;
    std::vector<float> tone (8192);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f
                  * static_cast<float> (
                      std::sin (2.0 * 3.141592653589793 * 1000.0 * static_cast<double> (i) / 48000.0));
    paintPage(); // the first paint sizes the spectrogram
    for (int k = 0; k < 4; ++k)
    {
        const float* channels[] = {tone.data()};
        ring.push (channels, 1, static_cast<int> (tone.size()));
        page->tick();
    }
    const auto image = paintPage();
    const int x1k = gridX (1000.0);
    const auto hot = image.getPixelAt (x1k, 48).getBrightness();
    EXPECT_GT (hot, image.getPixelAt (gridX (100.0) + 3, 48).getBrightness() + 0.3f);
    EXPECT_GT (hot, image.getPixelAt (gridX (10000.0) + 3, 48).getBrightness() + 0.3f);
}

} // namespace spectrum_overlay_test

namespace spectrum_overlay_test
{
// Through a canvas scale the page keeps the background under its plot at device pixels: the
// plot follows a new scope colour, and a paint with the canvas moved by whole pixels shows the
// same picture moved.
TEST_F (SpectrumPage, PlotBackgroundFollowsColourAndPlace)
{
    const auto paintAt = [this] (float scale, int shift)
    {
        juce::Image image (juce::Image::ARGB, 1100, 800, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float)shift, (float)shift));
        page->paint (g);
        return image;
    };
    const auto saved = Theme::scopeBg;
    for (const float scale : {0.9f, 1.5f})
    {
        SCOPED_TRACE (scale);
        // Inside the plot, away from the grid lines: nothing but the scope's fill before any tick.
        const int x = juce::roundToInt (30.0f * scale), y = juce::roundToInt (300.0f * scale);
        EXPECT_EQ (paintAt (scale, 0).getPixelAt (x, y).getARGB(), saved.getARGB());
        Theme::scopeBg = juce::Colour (0xff204060);
        const auto moved = paintAt (scale, 3);
        Theme::scopeBg = saved;
        EXPECT_EQ (moved.getPixelAt (x + 3, y + 3).getARGB(), 0xff204060u);
        const auto back = paintAt (scale, 0), backMoved = paintAt (scale, 3);
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{juce::roundToInt (600.0f * scale), y}})
            EXPECT_EQ (back.getPixelAt (px, py).getARGB(), backMoved.getPixelAt (px + 3, py + 3).getARGB());
    }
}
} // namespace spectrum_overlay_test
