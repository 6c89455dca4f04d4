// Test helper: reads pixels of a screenshot of the running application.
//   screen_probe SHOT.png origin [FILL RAIL TITLE]
//                                         finds the top-left corner of the editor's canvas shown at
//                                         scale 1 and prints "X Y" (exit 1 when it is not there);
//                                         the frame colours (aarrggbb) default to the Graphite palette
//   screen_probe SHOT.png pixel X Y       prints the pixel at (X, Y) as aarrggbb
//   screen_probe SHOT.png brightest X0 X1 Y
//                                         prints the mean x of the brightest pixels (largest
//                                         red + green + blue) of row Y between X0 and X1
//   screen_probe SHOT.png topmost X0 X1 Y0 Y1 T [green]
//                                         per column X0..X1, the first row from Y0 to Y1 whose
//                                         red + green + blue exceeds T (with "green": whose green
//                                         exceeds both red and blue by more than T); prints "X Y":
//                                         the highest such row and the mean x of the columns that
//                                         reach it
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
juce::uint32 at (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

int brightness (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getRed() + c.getGreen() + c.getBlue();
}

int greenness (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getGreen() - std::max (c.getRed(), c.getBlue());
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
    // The face's border is centred on x = 4 and y = 4, so canvas column 3 and row 3 are partly
    // covered: this pins the origin to the pixel (the uniform probes above would also match an
    // origin one pixel up or left).
    return at (image, ox + 3, oy + 400) != c.fill && at (image, ox + 400, oy + 3) != c.fill;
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
    if (command == "brightest" && argc >= 6)
    {
        const int x0 = std::atoi (argv[3]), x1 = std::atoi (argv[4]), y = std::atoi (argv[5]);
        int best = -1;
        double sumX = 0.0;
        int count = 0;
        for (int x = x0; x <= x1; ++x)
        {
            const int b = brightness (image, x, y);
            if (b > best)
            {
                best = b;
                sumX = 0.0;
                count = 0;
            }
            if (b == best)
            {
                sumX += x;
                ++count;
            }
        }
        std::cout << sumX / std::max (1, count) << "\n";
        return 0;
    }
    if (command == "topmost" && argc >= 8)
    {
        const int x0 = std::atoi (argv[3]), x1 = std::atoi (argv[4]);
        const int y0 = std::atoi (argv[5]), y1 = std::atoi (argv[6]), threshold = std::atoi (argv[7]);
        const bool green = argc >= 9 && juce::String (argv[8]) == "green";
        int top = y1 + 1;
        double sumX = 0.0;
        int count = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= std::min (y1, top); ++y)
                if ((green ? greenness (image, x, y) : brightness (image, x, y)) > threshold)
                {
                    if (y < top)
                    {
                        top = y;
                        sumX = 0.0;
                        count = 0;
                    }
                    sumX += x;
                    ++count;
                    break;
                }
        if (count == 0)
        {
            std::cerr << "screen_probe: nothing above the threshold\n";
            return 1;
        }
        std::cout << sumX / count << " " << top << "\n";
        return 0;
    }
    std::cerr << "screen_probe: unknown command\n";
    return 2;
}
