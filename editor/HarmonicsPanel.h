#pragma once

#include "editor/CachedLayer.h"
#include "editor/ConsoleFaderLook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/**
    The "HARMONICS" panel: four labelled horizontal faders bound to the 2nd to 5th harmonic amounts
    by slider attachments, drawn by a ConsoleFaderLook whose style comes from the "faderStyle"
    preference. The look fade writes the label, thumb and title colours directly. Message thread
    only; parameter changes from other threads reach the faders through the attachments.
*/
class HarmonicsPanel : public juce::Component
{
public:
    /** One fader row; destroyed attachment first, then slider, then label. */
    struct Row
    {
        juce::Label label;
        juce::Slider slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    /** Builds the four rows bound to "harmonic2nd" to "harmonic5th" of the tree, and the title. */
    explicit HarmonicsPanel (juce::AudioProcessorValueTreeState& apvts);
    /** Detaches the look-and-feel from the four sliders before anything is destroyed. */
    ~HarmonicsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the "faderStyle" property of the state ("oval" when absent), sets the look's style
        and colour from it and repaints the four faders. */
    void applyFaderStyle (const juce::ValueTree& state);

    /** Parameter IDs and label texts of the rows, in row order. */
    static const std::array<const char*, 4> parameterIds;
    static const std::array<const char*, 4> labelTexts;

    // Layout, in panel pixels: the title band, and each row's height and label width.
    static constexpr int titleHeight = 30, rowHeight = 19, labelWidth = 26;

    ConsoleFaderLook look;
    juce::Label title;
    std::array<Row, 4> rows;

private:
    /** The panel's picture depends on its size and the palette's panel colours and finish. */
    struct Appearance
    {
        int width = 0, height = 0;
        juce::uint32 top = 0, bottom = 0;
        int finish = 0;
        bool operator== (const Appearance&) const = default;
    };

    CachedLayer<Appearance> cache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonicsPanel)
};
