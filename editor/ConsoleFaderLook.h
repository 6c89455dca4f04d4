#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Look-and-feel of the harmonics faders: draws each horizontal fader with the toolkit's slot
    fader (styles 0 oval cap and 1 console cap, cap in Theme::textDark) or retro slider (styles 2 to
    6: neon, bar, chamfer, wedge, flat, accent colour). The fader is drawn 7 pixels in from each end
    of the slider's track area, so the thumb stands where the framework's slider puts its value.
    Message thread only.
*/
class ConsoleFaderLook : public juce::LookAndFeel_V4
{
public:
    /** A fader style with its accent colour. */
    struct Choice
    {
        int style;
        juce::Colour colour;
    };

    /** The style and colour for a "faderStyle" preference text, compared exactly (case-sensitive):
        "oval" 0, "console" 1, "neon" 2, "bar" 3, "chamfer" 4, "wedge" 5, "flat" 6; any other text
        gives the oval fader. */
    static Choice choiceFor (const juce::String& text);

    /** Sets style and colour from a "faderStyle" preference text (see choiceFor). */
    void select (const juce::String& text);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** The accent colour every style starts with. */
    static constexpr juce::uint32 defaultColour = 0xff39f2ff;
    /** Pixels left free at each end of the track area. */
    static constexpr int endMargin = 7;

    int style = 0;
    /** Flicker phase of the bar style; stays 0. */
    float phase = 0.0f;
    juce::Colour colour{defaultColour};
};
