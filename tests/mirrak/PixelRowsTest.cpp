// Rows of premultiplied pixels blended four at a time give exactly what the framework's pixel blend
// gives one at a time: every source alpha (0 and 255 included), destinations whose channels exceed
// their alpha (where the sum saturates), and row lengths that leave a tail.
#include "mirrak/juce_adapter/PixelRows.h"
#include "tests/mirrak/DrawingHarness.h"

#include <gtest/gtest.h>

#include <vector>

TEST (PixelRows, BlendedRowsEqualTheFrameworksPixelBlend)
{
    drawtest::Xorshift random{0x9e3779b97f4a7c15ull};
    const auto next = [&random] { return static_cast<juce::uint32> (random.next() >> 32); };
    // Alphas stepping along the row, and rows of one alpha (among them wholly opaque and wholly
    // transparent ones).
    for (const int step : {37, 0})
        for (int length = 0; length <= 11; ++length)
            for (int alpha = 0; alpha < 256; ++alpha)
            {
                std::vector<juce::PixelARGB> src (static_cast<std::size_t> (length)),
                    dest (static_cast<std::size_t> (length));
                for (int x = 0; x < length; ++x)
                {
                    // Premultiplied sources (channels at most their alpha); any destination.
                    const auto a = static_cast<juce::uint32> ((alpha + step * x) & 255);
                    const auto channel = [&]
                    { return static_cast<juce::uint8> (a == 0 ? 0 : next() % (a + 1)); };
                    src[static_cast<std::size_t> (x)] =
                        juce::PixelARGB (static_cast<juce::uint8> (a), channel(), channel(), channel());
                    const auto d = next();
                    dest[static_cast<std::size_t> (x)] = juce::PixelARGB (
                        static_cast<juce::uint8> (d >> 24), static_cast<juce::uint8> (d >> 16),
                        static_cast<juce::uint8> (d >> 8), static_cast<juce::uint8> (d));
                }
                auto expected = dest;
                for (int x = 0; x < length; ++x)
                    expected[static_cast<std::size_t> (x)].blend (src[static_cast<std::size_t> (x)]);
                mirrak::juce_adapter::blendArgbRow (dest.data(), src.data(), length);
                for (int x = 0; x < length; ++x)
                    ASSERT_EQ (dest[static_cast<std::size_t> (x)].getNativeARGB(),
                               expected[static_cast<std::size_t> (x)].getNativeARGB())
                        << "step " << step << ", length " << length << ", pixel " << x << ", alpha " << alpha;
            }
}
