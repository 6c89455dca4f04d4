// Test helper: reads pixels of a screenshot of the running application.
//   screen_probe SHOT.png origin [FILL RAIL TITLE]
//                                         finds the top-left corner of the editor's canvas shown at
//                                         scale 1 and prints "X Y" (exit 1 when it is not there);
//                                         the frame colours (aarrggbb) default to the Graphite palette
//   screen_probe SHOT.png pixel X Y       prints the pixel at (X, Y) as aarrggbb
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
juce::uint32 at (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// The frame's fixed colours at canvas points that no widget covers: window fill outside the
// rounded face, both rails and the title band.
struct FrameColours
{
    juce::uint32 fill = 0xff10171b, rail = 0xff0c1114, title = 0xff121b20;
};

bool frameAt (const juce::Image& image, int ox, int oy, const FrameColours& c)
{
    struct Probe
    {
        int x, y;
        juce::uint32 argb;
    };
    const Probe probes[] = {{1, 1, c.fill},     {15, 400, c.rail}, {1163, 400, c.rail},
                            {600, 55, c.title}, {15, 700, c.rail}, {1178, 878, c.fill}};
    for (const auto& p : probes)
        if (at (image, ox + p.x, oy + p.y) != p.argb)
            return false;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: screen_probe SHOT.png origin | pixel X Y\n";
        return 2;
    }
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (juce::String (argv[1])));
    if (!image.isValid())
    {
        std::cerr << "screen_probe: cannot read " << argv[1] << "\n";
        return 2;
    }
    const juce::String command (argv[2]);
    if (command == "origin")
    {
        FrameColours colours;
        if (argc >= 6)
            colours = {static_cast<juce::uint32> (juce::String (argv[3]).getHexValue64()),
                       static_cast<juce::uint32> (juce::String (argv[4]).getHexValue64()),
                       static_cast<juce::uint32> (juce::String (argv[5]).getHexValue64())};
        for (int oy = 0; oy + 880 <= image.getHeight(); ++oy)
            for (int ox = 0; ox + 1180 <= image.getWidth(); ++ox)
                if (frameAt (image, ox, oy, colours))
                {
                    std::cout << ox << " " << oy << "\n";
                    return 0;
                }
        std::cerr << "screen_probe: no canvas at scale 1 in the screenshot\n";
        return 1;
    }
    if (command == "pixel" && argc >= 5)
    {
        const auto argb = at (image, std::atoi (argv[3]), std::atoi (argv[4]));
        std::cout << juce::String::toHexString (static_cast<juce::int64> (argb)).paddedLeft ('0', 8) << "\n";
        return 0;
    }
    std::cerr << "screen_probe: unknown command\n";
    return 2;
}
