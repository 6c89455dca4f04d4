#pragma once

#include "editor/DevicePixels.h"
#include "editor/EQDisplay.h"

#include "mirrak/juce_adapter/SpectrumRenderer.h"
#include "mirrak/juce_adapter/SpectrumSettings.h"
#include "mirrak/spectrum/SampleRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

/**
    The full-window spectrum page: a large analyser plot of the processor's audio, as a spectrum or
    a spectrogram, under an overlay-mode EQ display, with a view button and a CLOSE button. It has
    its own renderer on the processor's rings and its own 30 Hz timer, which runs only while the
    page is visible. The page takes the clicks that miss its children, so nothing beneath it
    receives them, and is opaque, so nothing beneath it is painted. Message thread only.
*/
class SpectrumOverlay : public juce::Component, private juce::Timer
{
public:
    SpectrumOverlay (const mirrak::spectrum::SampleRing& input, const mirrak::spectrum::SampleRing& output,
                     std::function<double()> sampleRate);
    ~SpectrumOverlay() override;

    /** Pushes `settings` to the renderer with the analyser forced on and the mode of the current
        view (3 in the spectrogram view; in the spectrum view the user's mode, 3 turned into 1), and
        names the other view on the view button. */
    void apply();

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One 30 Hz tick: the renderer advances by 1/30 s and the page repaints its plot. */
    void tick();
    /** Whether the page's timer runs (only while it is visible). */
    bool isTicking() const { return isTimerRunning(); }

    /** The analyser plot of a page of w x h: (18, 48, w - 36, h - 74), sizes at least 0. */
    static juce::Rectangle<int> plotBounds (int w, int h) noexcept;

    /** The subtitle's box: (120, 14, 420, 16), or, where the title's measured width reaches x 120,
        the same box starting subtitleGap after the title's end. */
    static juce::Rectangle<int> subtitleBounds();

    /** The title, bold 20, left in the box (18, 8, 240, 30). */
    static constexpr const char* title = "SPECTRUM";
    static constexpr float titleHeight = 20.0f;
    static constexpr int titleLeft = 18;
    static constexpr int subtitleGap = 8;
    static constexpr const char* gramSubtitle = "SPECTROGRAM  /  TIME DOWN  /  NEWEST AT TOP";
    static constexpr const char* spectrumSubtitle = "FREQUENCY ANALYSER  /  0 TO -90 dBFS";

    /** The overlay-mode EQ display lying over the plot (not owned); empties itself when that
        display is destroyed, so the page never reaches a display that is gone. */
    juce::Component::SafePointer<EQDisplay> eqOverlay;
    mirrak::juce_adapter::SpectrumRenderer renderer;
    /** The user's analyser settings as copied from the editor's renderer. */
    mirrak::juce_adapter::SpectrumSettings settings;
    /** True: spectrogram view; false: spectrum view. */
    bool showGram = true;
    juce::TextButton viewButton{"SPECTROGRAM"};
    juce::TextButton closeButton{"CLOSE"};

private:
    void timerCallback() override { tick(); }
    /** The page's fill and the plot's rounded scope. */
    void paintBackground (juce::Graphics& g) const;
    /** Where the plot lies on g's device, when g draws onto device pixels at non-negative
        coordinates: in the spectrogram view, and in the others where g's own pixels are reached
        there. */
    std::optional<devicepixels::Placement> devicePlot (juce::Graphics& g) const;
    /** The analyser over the plot's part of the background (which it draws again beneath itself
        when onDevice is given). */
    void paintAnalyser (juce::Graphics& g, juce::Rectangle<int> plot,
                        const std::optional<devicepixels::Placement>& onDevice);

    /** The background under the plot at device pixels (opaque; ARGB and as RGB), where it lay and
        the colours it was drawn in; the plot's pixels of the frame being drawn apart from the
        window's. */
    juce::Image plotUnderArgb, plotUnder, plotPixels;
    devicepixels::Placement plotUnderPlace;
    std::array<juce::uint32, 2> plotUnderColours{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumOverlay)
};
