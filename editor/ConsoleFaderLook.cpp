#include "editor/ConsoleFaderLook.h"

#include "editor/Theme.h"

#include "mirrak/juce_adapter/meters/SlotFader.h"
#include "mirrak/juce_adapter/retro/RetroSlider.h"

#include <array>

namespace
{
struct Row
{
    const char* text;
    int style;
    juce::uint32 colour;
};

// The "faderStyle" texts in style order with their accents; the slot fader styles (0 and 1)
// draw their cap in Theme::textDark and ignore the accent.
constexpr std::array<Row, 7> styleRows{{{"oval", 0, 0xff39f2ff},
                                        {"console", 1, 0xff39f2ff},
                                        {"neon", 2, 0xff39f2ff},
                                        {"bar", 3, 0xffd6ff2e},
                                        {"chamfer", 4, 0xff39f2ff},
                                        {"wedge", 5, 0xffffa31a},
                                        {"flat", 6, 0xff3ccf5a}}};
} // namespace

ConsoleFaderLook::Choice ConsoleFaderLook::choiceFor (const juce::String& text)
{
    for (const auto& row : styleRows)
        if (text == row.text)
            return {row.style, juce::Colour (row.colour)};
    return {0, juce::Colour (defaultColour)};
}

void ConsoleFaderLook::select (const juce::String& text)
{
    const auto choice = choiceFor (text);
    style = choice.style;
    colour = choice.colour;
}

void ConsoleFaderLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float, juce::Slider::SliderStyle,
                                         juce::Slider&)
{
    namespace ja = mirrak::juce_adapter;
    const int trackWidth = width - 2 * endMargin;
    float value = 0.0f;
    if (trackWidth > 0)
        value = juce::jlimit (0.0f, 1.0f,
                              (sliderPos - static_cast<float> (x) - static_cast<float> (endMargin))
                                  / static_cast<float> (trackWidth));

    const juce::Rectangle<float> bounds (static_cast<float> (x + endMargin), static_cast<float> (y),
                                         static_cast<float> (trackWidth), static_cast<float> (height));
    if (style == 0 || style == 1)
        ja::meters::drawSlotFader (g, bounds, value, static_cast<ja::meters::FaderCap> (style),
                                   Theme::textDark);
    else
        ja::retro::drawSliderH (g, bounds, value, static_cast<ja::retro::SliderStyle> (style - 2), colour,
                                phase);
}
