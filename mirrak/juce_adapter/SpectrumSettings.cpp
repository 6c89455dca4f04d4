/*
 * Turns preference text into a SpectrumSettings and blends band colours out of one. The parser
 * starts from the defaults, splits the whole text and assigns fields only once the token count
 * fits, so a wrong count cannot leave a half-filled result. The number readers yield 0 for text
 * they cannot read, and the parser then clamps or tests what they return. No state is kept between
 * calls.
 */
#include "mirrak/juce_adapter/SpectrumSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mirrak::juce_adapter
{

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading integer of a token after white space and an optional sign, 0 when none; a
// value beyond the int range saturates at its end.
int leadingInteger (const std::string& token) noexcept
{
    std::size_t i = 0;
    while (i < token.size() && isSpace (token[i]))
        ++i;

    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';

    // Capping at 2147483648 after each digit keeps value * 10 far inside long long, however long
    // the token, and still lets "-2147483648" come out exactly. The same digits without the sign
    // end at 2147483647 through the final clamp.
    constexpr long long limit = (long long)std::numeric_limits<int>::max() + 1;
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        value = std::min (value * 10 + (token[i] - '0'), limit);

    value = negative ? -value : value;
    return (int)std::clamp<long long> (value, std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max());
}

// The leading decimal number of a token after white space and an optional plus sign, 0 when
// none; a number that is not finite ("nan", "inf", out of range) also counts as 0.
double leadingDecimal (const std::string& token) noexcept
{
    std::size_t i = 0;
    while (i < token.size() && isSpace (token[i]))
        ++i;
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped here. In "+-3"
    // it is left in place, which makes the token read as 0 instead of -3.
    if (i < token.size() && token[i] == '+' && (i + 1 >= token.size() || token[i + 1] != '-'))
        ++i;

    double value = 0.0;
    const auto [end, error] = std::from_chars (token.data() + i, token.data() + token.size(), value);
    if (error != std::errc() || !std::isfinite (value))
        return 0.0;
    (void)end;
    return value;
}

float clampedFloat (const std::string& token, float lo, float hi) noexcept
{
    // The fallback 0 is clamped too: an empty fall token gives 2, the low end of its range, not
    // the default 24.
    return std::clamp ((float)leadingDecimal (token), lo, hi);
}

juce::Colour opaqueColour (const std::string& token)
{
    return juce::Colour (juce::String (token).getHexValue32() | 0xff000000u);
}
} // namespace

SpectrumSettings parseSpectrumSettings (const juce::String& text)
{
    SpectrumSettings s;

    const std::string utf8 = text.toStdString();
    std::vector<std::string> tokens;
    if (!utf8.empty())
    {
        std::size_t from = 0;
        for (;;)
        {
            const auto comma = utf8.find (',', from);
            tokens.push_back (
                utf8.substr (from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }

    // A trailing comma counts as one more empty token, so 16 values followed by a comma make 17
    // and give the defaults.
    if (tokens.size() != 16 && tokens.size() != 18)
        return s;

    s.enabled = leadingInteger (tokens[0]) != 0;
    s.fftSizeIndex = std::clamp (leadingInteger (tokens[1]), 0, 5);
    s.mode = tokens[2] == "multi" ? 1 : tokens[2] == "bars" ? 2 : tokens[2] == "gram" ? 3 : 0;
    s.source = leadingInteger (tokens[3]) != 0;
    s.tilt = clampedFloat (tokens[4], -6.0f, 9.0f);
    s.fall = clampedFloat (tokens[5], 2.0f, 200.0f);
    s.opacity = clampedFloat (tokens[6], 0.1f, 1.0f);
    s.showPeaks = leadingInteger (tokens[7]) != 0;
    s.curveColour = opaqueColour (tokens[8]);
    for (std::size_t b = 0; b < s.bandColours.size(); ++b)
        s.bandColours[b] = opaqueColour (tokens[9 + b]);

    if (tokens.size() == 18)
    {
        s.smoothing = std::clamp (leadingInteger (tokens[16]), 0, 48);
        s.gramPalette = leadingInteger (tokens[17]) > 0 ? 1 : 0;
    }
    return s;
}

juce::Colour bandColourAt (const SpectrumSettings& settings, float f)
{
    const auto& c = settings.bandColours;
    // Handling both ends first also keeps zero and negative frequencies away from the logarithms
    // below.
    if (f <= bandStops.front())
        return c.front().withAlpha ((juce::uint8)255);
    if (f >= bandStops.back())
        return c.back().withAlpha ((juce::uint8)255);

    std::size_t k = 0;
    // The bound stops k at 5, so k + 1 stays a valid index. For 500 Hz k ends at 2 (353.55 to 1000
    // Hz) and t is ln (1.414) / ln (2.828) = 1/3; with the default colours red becomes 255 x 2/3 +
    // 91 x 1/3, rounded to 200.
    while (k + 2 < bandStops.size() && f > bandStops[k + 1])
        ++k;

    const float t =
        (std::log (f) - std::log (bandStops[k])) / (std::log (bandStops[k + 1]) - std::log (bandStops[k]));
    auto mix = [t] (juce::uint8 a, juce::uint8 b)
    { return (juce::uint8)std::lroundf ((float)a * (1.0f - t) + (float)b * t); };

    const auto a = c[k], b = c[k + 1];
    return juce::Colour (mix (a.getRed(), b.getRed()), mix (a.getGreen(), b.getGreen()),
                         mix (a.getBlue(), b.getBlue()), (juce::uint8)255);
}

} // namespace mirrak::juce_adapter
