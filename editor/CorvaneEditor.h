#pragma once

#include "MeterPanel.h"
#include "Theme.h"

#include <CorvaneProcessor.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    The plug-in's editor: a fixed 1180 x 880 console canvas scaled uniformly into the window, its
    faceplate frame, and the widgets bound to the processor's parameters. Lives on the message
    thread; parameter callbacks may arrive on any thread and are posted to the message thread.
    Preferences are root properties of the processor's state tree.
*/
class CorvaneEditor : public juce::AudioProcessorEditor,
                      private juce::AudioProcessorValueTreeState::Listener,
                      private juce::ValueTree::Listener,
                      private juce::Timer
{
public:
    explicit CorvaneEditor (CorvaneProcessor& p);
    ~CorvaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The RATE key's text: the effective oversampling factor followed by "x", with "*" when it
        differs from the factor chosen by "oversampleMode". */
    juce::String oversampleDisplayText() const;

    /** The preference keys the embedded settings table may supply, in fill order. */
    static const juce::StringArray& settingKeys();

    /** The uniform, centred canvas transform for an editor of w x h pixels. */
    static juce::AffineTransform canvasTransform (float w, float h) noexcept;

    /** Canvas size in design units. */
    static constexpr int canvasWidth = 1180;
    static constexpr int canvasHeight = 880;
    /** Size limits and default size in window pixels. */
    static constexpr int minWidth = 826, minHeight = 616, maxWidth = 1770, maxHeight = 1320;
    static constexpr int defaultWidth = 1062, defaultHeight = 792;

    /** The parameters whose changes re-apply the look, in registration order. */
    static const std::array<const char*, 14>& lookParameterIds();

    /** One tick of the editor timer (10 Hz, 60 Hz while a look fades). */
    void timerCallback() override;

    CorvaneProcessor& processorRef;
    juce::Component canvas;
    juce::TextButton spectrumButton{"SPECTRUM"};
    MeterPanel meterPanel{processorRef};

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    /** Writes the defaults of the embedded settings table for every preference the state lacks. */
    void fillMissingPreferences();
    /** Reads the display preferences: "glow" and "flatKnobs" into the toolkit's drawing switches,
     * "meterFace". */
    void readDisplaySwitches();
    /** The stored size, clamped into the resize limits. */
    juce::Point<int> storedSize() const;
    void writeSize();
    void registerParameterListeners();
    void removeParameterListeners();
    /** Paints the faceplate frame (everything under the children) into g. */
    void paintFrame (juce::Graphics& g) const;
    void paintTexts (juce::Graphics& g) const;

    /** The processor's state tree itself (not a copy): a listener on it survives a state load. */
    juce::ValueTree& state() const { return processorRef.apvts.state; }

    /** Handed to callbacks posted from other threads; made here, on the message thread. */
    juce::Component::SafePointer<CorvaneEditor> safeThis;
    /** Shows the tooltips of the widgets (a desktop window, not a child of the editor). */
    juce::TooltipWindow tooltipWindow{nullptr, 700};

    /** The frame as last painted, at the window's physical pixel size: redrawn only when the size,
        the pixel scale or the palette changes (the gradient fill is the costly part). */
    juce::Image frameCache;
    float frameCacheScale = 0.0f;
    Theme::Palette frameCachePalette{};

    bool parameterListenersRegistered = false;
    bool stateListenerRegistered = false;
    /** The stored size has been applied: from then on every resize is written to the state. */
    bool sizeApplied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneEditor)
};
