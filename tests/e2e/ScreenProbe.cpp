// Test helper: reads pixels of a screenshot of the running application.
//   screen_probe SHOT.png origin          finds the top-left corner of the editor's canvas shown at
//                                         scale 1 and prints "X Y" (exit 1 when it is not there)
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
// rounded face, both rails and the title band (the Graphite palette).
bool frameAt (const juce::Image& image, int ox, int oy)
{
    struct Probe
    {
        int x, y;
        juce::uint32 argb;
    };
    static constexpr Probe probes[] = {{1, 1, 0xff10171b},    {15, 400, 0xff0c1114}, {1163, 400, 0xff0c1114},
                                       {600, 55, 0xff121b20}, {15, 700, 0xff0c1114}, {1178, 878, 0xff10171b}};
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
        for (int oy = 0; oy + 880 <= image.getHeight(); ++oy)
            for (int ox = 0; ox + 1180 <= image.getWidth(); ++ox)
                if (frameAt (image, ox, oy))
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
