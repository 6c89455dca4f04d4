// Contact sheet of the retro sliders (every style at a few values, glow on and off), the slot
// fader with both caps and the panel screw. For eyes: writes retro-contact-sheet.png.
#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Screw.h"
#include "mirrak/juce_adapter/meters/SlotFader.h"
#include "mirrak/juce_adapter/retro/RetroSlider.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);
    juce::ScopedJuceInitialiser_GUI juce;
    using namespace mirrak::juce_adapter;

    const float values[] = {0.0f, 0.3f, 0.5f, 1.0f};
    const juce::Colour accent (0xff39f2ff);
    constexpr int cellW = 230, cellH = 56, labelW = 110;
    const int rows = 2 * 5 + 2 + 1;
    const auto sheet = drawtest::render (
        labelW + cellW * 4, cellH * rows, juce::Colour (0xff10171b),
        [&] (juce::Graphics& g)
        {
            g.setFont (plainFont (12.0f));
            int row = 0;
            const auto label = [&] (const juce::String& text)
            {
                g.setColour (juce::Colour (0xffdde1d5));
                g.drawText (text, 4, row * cellH, labelW - 8, cellH, juce::Justification::centredLeft);
            };
            for (bool glow : {true, false})
                for (int style = 0; style < 5; ++style)
                {
                    retro::glowEnabled = glow;
                    label ("style " + juce::String (style) + (glow ? " glow" : " plain"));
                    for (int i = 0; i < 4; ++i)
                        retro::drawSliderH (g,
                                            juce::Rectangle<float> ((float)(labelW + i * cellW + 15),
                                                                    (float)(row * cellH + 8), 200.0f, 40.0f),
                                            values[i], (retro::SliderStyle)style, accent, 0.0f);
                    ++row;
                }
            retro::glowEnabled = true;
            for (int cap = 0; cap < 2; ++cap)
            {
                label (cap == 0 ? "slot oval" : "slot console");
                for (int i = 0; i < 4; ++i)
                    meters::drawSlotFader (g,
                                           juce::Rectangle<float> ((float)(labelW + i * cellW + 15),
                                                                   (float)(row * cellH + 20), 182.0f, 15.0f),
                                           values[i], (meters::FaderCap)cap, juce::Colour (0xffdde1d5));
                ++row;
            }
            label ("screw x1, x4");
            drawScrew (g, (float)labelW + 30.0f, (float)(row * cellH) + 28.0f);
            g.addTransform (juce::AffineTransform::scale (4.0f));
            drawScrew (g, ((float)labelW + 120.0f) / 4.0f, ((float)(row * cellH) + 28.0f) / 4.0f);
        });
    const auto file = drawtest::writePng (sheet, "retro-contact-sheet.png");
    std::printf ("%s\n", file.getFullPathName().toRawUTF8());

    // The same drawers at three times the size, value 0.6, to check their layers.
    const auto zoomed = drawtest::render (
        3 * 440, 3 * 8 * 50, juce::Colour (0xff10171b),
        [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (3.0f));
            for (int style = 0; style < 5; ++style)
                for (bool glow : {true, false})
                {
                    retro::glowEnabled = glow;
                    retro::drawSliderH (g,
                                        {glow ? 10.0f : 230.0f, 5.0f + 50.0f * (float)style, 200.0f, 40.0f},
                                        0.6f, (retro::SliderStyle)style, accent, 0.0f);
                }
            retro::glowEnabled = true;
            meters::drawSlotFader (g, {10.0f, 270.0f, 182.0f, 15.0f}, 0.6f, meters::FaderCap::Oval,
                                   juce::Colour (0xffdde1d5));
            meters::drawSlotFader (g, {230.0f, 270.0f, 182.0f, 15.0f}, 0.6f, meters::FaderCap::Console,
                                   juce::Colour (0xffdde1d5));
            meters::drawSlotFader (g, {10.0f, 310.0f, 182.0f, 40.0f}, 0.3f, meters::FaderCap::Oval,
                                   juce::Colour (0xff808080));
            meters::drawSlotFader (g, {230.0f, 310.0f, 182.0f, 40.0f}, 0.3f, meters::FaderCap::Console,
                                   juce::Colour (0xff808080));
            drawScrew (g, 30.0f, 375.0f);
        });
    std::printf ("%s\n",
                 drawtest::writePng (zoomed, "retro-contact-sheet-x3.png").getFullPathName().toRawUTF8());
    return 0;
}
