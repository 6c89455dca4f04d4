#include "editor/HarmonicsPanel.h"

#include "editor/Theme.h"

#include "engine/ParameterIds.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"

#include <algorithm>

const std::array<const char*, 4> HarmonicsPanel::parameterIds{"harmonic2nd", "harmonic3rd", "harmonic4th",
                                                              "harmonic5th"};
const std::array<const char*, 4> HarmonicsPanel::labelTexts{"2nd", "3rd", "4th", "5th"};

HarmonicsPanel::HarmonicsPanel (juce::AudioProcessorValueTreeState& apvts)
{
    namespace ja = mirrak::juce_adapter;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        row.label.setText (labelTexts[i], juce::dontSendNotification);
        row.label.setJustificationType (juce::Justification::centredRight);
        row.label.setFont (ja::boldFont (11.0f));
        row.label.setColour (juce::Label::textColourId, Theme::textMid);
        addAndMakeVisible (row.label);

        row.slider.setLookAndFeel (&look);
        row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        row.slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        row.slider.setPopupDisplayEnabled (false, false, nullptr);
        row.slider.setColour (juce::Slider::backgroundColourId, Theme::harmonicsTrack);
        row.slider.setColour (juce::Slider::trackColourId, Theme::harmonicsAmber);
        row.slider.setColour (juce::Slider::thumbColourId, Theme::textDark);
        addAndMakeVisible (row.slider);

        row.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            apvts, parameterIds[i], row.slider);
    }

    title.setText ("HARMONICS", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setFont (ja::boldFont (11.5f));
    title.setColour (juce::Label::textColourId, Theme::textDark);
    addAndMakeVisible (title);
}

HarmonicsPanel::~HarmonicsPanel()
{
    // No slider may refer to the look once the members start to go.
    for (auto& row : rows)
        row.slider.setLookAndFeel (nullptr);
}

void HarmonicsPanel::paint (juce::Graphics& g)
{
    const Appearance a{getWidth(), getHeight(), Theme::panelTop.getARGB(), Theme::panelBottom.getARGB(),
                       Theme::panelFinish};
    cache.draw (
        g, a.width, a.height, a,
        [&a] (juce::Graphics& layers)
        {
            mirrak::juce_adapter::drawPanel (
                layers,
                juce::Rectangle<int> (1, 1, std::max (0, a.width - 2), std::max (0, a.height - 2)).toFloat(),
                juce::Colour (a.top), juce::Colour (a.bottom), a.finish);
        });
}

void HarmonicsPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    const int th = std::max (0, std::min (titleHeight, h));
    title.setBounds (14, 0, std::max (0, w - 28), th);

    const int areaWidth = std::max (0, w - 16);
    const int areaHeight = std::max (0, h - th - 4);
    // Four rows of 19 take 76: centre them in the area (upwards when the area is smaller).
    const int offset = (areaHeight - 4 * rowHeight) / 2;
    int y = th + 2 + offset;
    int remaining = areaHeight - offset;
    const int lw = std::min (labelWidth, areaWidth);

    for (auto& row : rows)
    {
        const int rh = std::min (rowHeight, remaining);
        remaining -= rh;
        row.label.setBounds (8, y, lw, std::max (0, rh));
        row.slider.setBounds (8 + lw + 6, y + 2, std::max (0, areaWidth - lw - 12), std::max (0, rh - 4));
        y += rh;
    }
}

void HarmonicsPanel::applyFaderStyle (const juce::ValueTree& state)
{
    look.select (state.getProperty (prefIds::faderStyle, "oval").toString());
    for (auto& row : rows)
        row.slider.repaint();
}
