// Writes contact-sheet-knobs.png into the build folder: every knob style, shaded and flat, at
// knob positions 0, 0.3 and 1 (R 36), for a person to look over. With an argument "first-last"
// (for example 5-11) it writes contact-sheet-knobs-first-last.png with only those styles, larger.
// Styles without a drawer show an empty cell. Not a test: nothing is checked.

#include "tests/mirrak/KnobTestSupport.h"

#include "mirrak/KnobStyles.h"
#include "mirrak/juce_adapter/JuceCompat.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);
    juce::ScopedJuceInitialiser_GUI juce;

    int first = 1, last = 46;
    juce::String suffix;
    if (argc > 1)
    {
        const juce::String range (argv[1]);
        first = juce::jlimit (1, 46, range.upToFirstOccurrenceOf ("-", false, false).getIntValue());
        last = juce::jlimit (first, 46, range.fromFirstOccurrenceOf ("-", false, false).getIntValue());
        suffix = "-" + juce::String (first) + "-" + juce::String (last);
    }

    const float radius = argc > 1 ? 60.0f : 36.0f;
    const int cell = static_cast<int> (2.0f * (1.1f * radius + 10.0f));
    const int label = 70, header = 22;
    const double values[] = {0.0, 0.3, 1.0};
    // Two styles per row when the whole table is shown; one otherwise.
    const int perRow = argc > 1 ? 1 : 2;
    const int count = last - first + 1;
    const int rows = (count + perRow - 1) / perRow;
    const int blockWidth = label + 6 * cell + 12;

    juce::Image sheet (juce::Image::ARGB, perRow * blockWidth, header + rows * cell, true,
                       juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (knobtest::background));
    g.setFont (mirrak::juce_adapter::plainFont (13.0f));

    for (int b = 0; b < perRow; ++b)
    {
        g.setColour (juce::Colours::white);
        int x = b * blockWidth + label;
        for (const char* family : {"shaded", "flat"})
            for (const double v : values)
            {
                g.drawText (juce::String (family) + " " + juce::String (v), x, 2, cell, header - 4,
                            juce::Justification::centred);
                x += cell;
            }
    }

    for (int id = first; id <= last; ++id)
    {
        const int index = id - first;
        const int x0 = (index % perRow) * blockWidth;
        const int y0 = header + (index / perRow) * cell;
        const auto& row = mirrak::knobStyles[static_cast<std::size_t> (id)];
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (id) + " " + row.code, x0 + 4, y0, label - 4, cell,
                    juce::Justification::centredLeft);
        int x = x0 + label;
        for (const auto family : {knobtest::Family::shaded, knobtest::Family::flat})
            for (const double v : values)
            {
                if (knobtest::hasDrawer (family, id))
                {
                    const juce::Point<float> centre (
                        static_cast<float> (x) + 0.5f * static_cast<float> (cell),
                        static_cast<float> (y0) + 0.5f * static_cast<float> (cell));
                    // Dark marks on the darker half of the cells (v = 0.3 and 1 light), a design colour.
                    knobtest::drawKnobInto (g, family, id, centre, radius, knobtest::angleFor (v),
                                            juce::Colour (0xFFCE9435), v < 0.1, true);
                }
                x += cell;
            }
    }

    const auto folder = juce::File (CORVANE_CONTACT_SHEET_DIR);
    const auto file = folder.getChildFile ("contact-sheet-knobs" + suffix + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (sheet, out))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    return 0;
}
