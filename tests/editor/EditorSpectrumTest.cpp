// The editor's analyser renderer, its two EQ curve displays and the spectrum page: what the
// "spectrum" preference sets, where they stand on the canvas, and the SPECTRUM button.

#include "tests/editor/EditorFixture.h"

using EditorSpectrum = EditorFixture;

TEST_F (EditorSpectrum, RendererAndDisplayRateFollowTheSpectrumPreference)
{
    struct Case
    {
        const char* text; // null: the embedded default
        bool enabled;
        int mode;
        float opacity;
        int displayIntervalMs;
    };
    const Case cases[] = {
        {nullptr, true, 1, 0.8f, 33}, // "1,3,multi,...": analyser on, band-coloured curve, 30 Hz
        {"0,3,gram,1,3,24,0.5,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff",
         false, 3, 0.5f, 50},
        {"odd", true, 0, 0.85f, 33}, // a wrong token count gives the renderer's defaults
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text == nullptr ? "default" : c.text);
        state().removeProperty ("spectrum", nullptr);
        if (c.text != nullptr)
            state().setProperty ("spectrum", c.text, nullptr);
        auto editor = makeEditor();
        ASSERT_NE (editor->spectrumRenderer, nullptr);
        const auto& s = editor->spectrumRenderer->settings;
        EXPECT_EQ (s.enabled, c.enabled);
        EXPECT_EQ (s.mode, c.mode);
        EXPECT_FLOAT_EQ (s.opacity, c.opacity);
        EXPECT_EQ (editor->eqDisplay->getTimerInterval(), c.displayIntervalMs);
        EXPECT_EQ (editor->eqDisplay->renderer, editor->spectrumRenderer.get());
        EXPECT_EQ (editor->spectrumRenderer->sampleRateSource(), proc->sampleRate.load());

        // The page copies the user's settings and draws its spectrogram, always enabled.
        const auto& page = *editor->spectrumOverlay;
        EXPECT_EQ (page.settings.mode, c.mode);
        EXPECT_FLOAT_EQ (page.settings.opacity, c.opacity);
        EXPECT_TRUE (page.renderer.settings.enabled);
        EXPECT_EQ (page.renderer.settings.mode, 3);
        EXPECT_FLOAT_EQ (page.renderer.settings.opacity, c.opacity);
        EXPECT_EQ (page.renderer.sampleRateSource(), proc->sampleRate.load());

        // The overlay display: overlay mode, 20 Hz, a child of the page over its plot.
        EXPECT_TRUE (editor->overlayEqDisplay->overlayMode);
        EXPECT_EQ (editor->overlayEqDisplay->renderer, nullptr);
        EXPECT_EQ (editor->overlayEqDisplay->getTimerInterval(), 50);
        EXPECT_EQ (editor->overlayEqDisplay->getParentComponent(), &page);
        EXPECT_EQ (page.eqOverlay.getComponent(), editor->overlayEqDisplay.get());
    }
}

TEST_F (EditorSpectrum, DisplaysAndPageStandOnTheCanvas)
{
    auto editor = makeEditor();
    auto& canvas = editor->canvas;
    ASSERT_GE (canvas.getNumChildComponents(), 3);
    EXPECT_EQ (canvas.getChildComponent (0), editor->eqDisplay.get());
    EXPECT_EQ (canvas.getChildComponent (canvas.getNumChildComponents() - 1), editor->spectrumOverlay.get());
    EXPECT_EQ (canvas.getChildComponent (canvas.getNumChildComponents() - 2), &editor->spectrumButton);
    EXPECT_TRUE (editor->eqDisplay->isVisible());
    EXPECT_FALSE (editor->spectrumOverlay->isVisible());
    EXPECT_FALSE (editor->spectrumOverlay->isTicking());
    EXPECT_EQ (editor->eqDisplay->getBounds(), juce::Rectangle<int> (38, 88, 1104, 166));
    EXPECT_EQ (editor->spectrumOverlay->getBounds(), juce::Rectangle<int> (0, 0, 1180, 880));
    EXPECT_EQ (editor->overlayEqDisplay->getBounds(), juce::Rectangle<int> (18, 48, 1144, 806));
    EXPECT_EQ (editor->spectrumOverlay->viewButton.getBounds(), juce::Rectangle<int> (948, 10, 130, 26));

    // Resizing the window moves none of them.
    editor->setSize (1770, 1320);
    EXPECT_EQ (editor->eqDisplay->getBounds(), juce::Rectangle<int> (38, 88, 1104, 166));
    EXPECT_EQ (editor->spectrumOverlay->getBounds(), juce::Rectangle<int> (0, 0, 1180, 880));
}

TEST_F (EditorSpectrum, SpectrumButtonShowsAndHidesThePage)
{
    auto editor = makeEditor();
    auto& page = *editor->spectrumOverlay;
    editor->spectrumButton.triggerClick();
    deliverPostedCalls();
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isTicking());
    EXPECT_EQ (editor->canvas.getChildComponent (editor->canvas.getNumChildComponents() - 1), &page);
    EXPECT_TRUE (page.showGram);
    EXPECT_EQ (page.viewButton.getButtonText(), "SPECTRUM");
    // The page covers the button: a click there reaches the page, not the button.
    EXPECT_EQ (editor->canvas.getComponentAt (editor->spectrumButton.getBounds().getCentre()), &page);

    editor->spectrumButton.triggerClick();
    deliverPostedCalls();
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (page.isTicking());
    EXPECT_EQ (editor->canvas.getComponentAt (editor->spectrumButton.getBounds().getCentre()),
               &editor->spectrumButton);
}

TEST_F (EditorSpectrum, ClosingTheEditorWithThePageShownLeavesNothingBehind)
{
    auto editor = makeEditor();
    editor->spectrumButton.triggerClick();
    deliverPostedCalls();
    set ("mid1Gain", 3.0f); // posts repaints to both displays
    editor.reset();
    deliverPostedCalls();
    // A new editor opens with the page hidden.
    editor = makeEditor();
    EXPECT_FALSE (editor->spectrumOverlay->isVisible());
}
