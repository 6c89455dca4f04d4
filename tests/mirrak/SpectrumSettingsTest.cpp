/*
 * Checks parseSpectrumSettings against a table of comma-separated texts, from a full valid line to
 * malformed ones. Almost every row is the stored text with one token swapped or the tail cut or
 * extended, paired with a function that edits the settings the stored text should give. The test
 * loop builds those settings afresh for each row, applies the edit, parses the text and compares
 * field by field, so a row names just what differs from the stored result.
 */
#include "mirrak/juce_adapter/SpectrumSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using mirrak::juce_adapter::parseSpectrumSettings;
using mirrak::juce_adapter::SpectrumSettings;

namespace
{
// Token positions count from 0: 2 is the mode word, 4 to 6 are tilt, fall and opacity, 8 is the
// curve colour, 9 to 15 are the bands, 16 is smoothing and 17 the palette. Token 12 is therefore
// bandColours[3]. Rows address tokens by these positions, so inserting one shifts the later
// indices.
const juce::String stored =
    "1,3,multi,1,3,24,0.8,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,"
    "ffc05cff,0,0";

// The stored text with token i replaced.
juce::String with (int i, const juce::String& token)
{
    // Splits on commas alone, so spaces inside a token reach the parser unchanged, as the " multi"
    // and " 2x" rows need.
    auto tokens = juce::StringArray::fromTokens (stored, ",", "");
    tokens.set (i, token);
    return tokens.joinIntoString (",");
}

// The settings the stored text reads as.
SpectrumSettings storedSettings()
{
    // Fields not set here keep the struct's defaults, so the other stored tokens must spell those
    // defaults. Changing a default means changing the stored text too, or setting the field here.
    SpectrumSettings s;
    s.mode = 1;
    s.opacity = 0.8f;
    return s;
}

// Floats are compared exactly, so a NaN that slips through parsing fails even against itself.
// EXPECT rather than ASSERT lets one run report every differing field.
void expectSame (const SpectrumSettings& a, const SpectrumSettings& b)
{
    EXPECT_EQ (a.enabled, b.enabled);
    EXPECT_EQ (a.fftSizeIndex, b.fftSizeIndex);
    EXPECT_EQ (a.mode, b.mode);
    EXPECT_EQ (a.source, b.source);
    EXPECT_EQ (a.tilt, b.tilt);
    EXPECT_EQ (a.fall, b.fall);
    EXPECT_EQ (a.opacity, b.opacity);
    EXPECT_EQ (a.showPeaks, b.showPeaks);
    EXPECT_EQ (a.smoothing, b.smoothing);
    EXPECT_EQ (a.gramPalette, b.gramPalette);
    EXPECT_EQ (a.curveColour.getARGB(), b.curveColour.getARGB());
    for (std::size_t i = 0; i < a.bandColours.size(); ++i)
        EXPECT_EQ (a.bandColours[i].getARGB(), b.bandColours[i].getARGB()) << i;
}
} // namespace

TEST (SpectrumSettings, ParsesTheTable)
{
    struct Case
    {
        const char* what;
        juce::String text;
        std::function<void (SpectrumSettings&)> expect; // applied to the stored settings
    };
    // Replaces the whole object, which also drops the stored mode 1 and opacity 0.8; this is the
    // result for a text rejected because of its token count.
    const auto defaults = [] (SpectrumSettings& s) { s = SpectrumSettings(); };
    const auto nothing = [] (SpectrumSettings&) {};

    // Sixteen tokens are accepted without smoothing and palette, but 17 or 19 reject the whole
    // text. A bad token affects its own field alone. Numbers are clamped: fft 9 gives 5 and tilt
    // 12 gives 9. Non-finite values end up as 0 before clamping, so fall inf gives the minimum 2,
    // not the maximum. Cutting 4294967296 to 32 bits would give 0, which the fft and enabled rows
    // would catch. Colours come out opaque: 80123456 gives ff123456.
    const std::vector<Case> cases{
        {"stored default", stored, nothing},
        {"16 tokens", stored.upToLastOccurrenceOf (",0,0", false, false), nothing},
        {"17 tokens", stored.upToLastOccurrenceOf (",0", false, false), defaults},
        {"19 tokens", stored + ",0", defaults},
        {"empty text", "", defaults},
        {"space before multi", with (2, " multi"), [] (SpectrumSettings& s) { s.mode = 0; }},
        {"capital Multi", with (2, "Multi"), [] (SpectrumSettings& s) { s.mode = 0; }},
        {"bars", with (2, "bars"), [] (SpectrumSettings& s) { s.mode = 2; }},
        {"gram", with (2, "gram"), [] (SpectrumSettings& s) { s.mode = 3; }},
        {"fft 9", with (1, "9"), [] (SpectrumSettings& s) { s.fftSizeIndex = 5; }},
        {"fft -2", with (1, "-2"), [] (SpectrumSettings& s) { s.fftSizeIndex = 0; }},
        {"fft 2^32 saturates", with (1, "4294967296"), [] (SpectrumSettings& s) { s.fftSizeIndex = 5; }},
        {"fft -2^32 saturates", with (1, "-4294967296"), [] (SpectrumSettings& s) { s.fftSizeIndex = 0; }},
        {"fft with leading space and trailing text", with (1, " 2x"),
         [] (SpectrumSettings& s) { s.fftSizeIndex = 2; }},
        {"enabled 2^32 is not 0", with (0, "4294967296"), nothing},
        {"enabled 0", with (0, "0"), [] (SpectrumSettings& s) { s.enabled = false; }},
        {"source 0", with (3, "0"), [] (SpectrumSettings& s) { s.source = false; }},
        {"tilt 12", with (4, "12"), [] (SpectrumSettings& s) { s.tilt = 9.0f; }},
        {"tilt -2.5dB", with (4, "-2.5dB"), [] (SpectrumSettings& s) { s.tilt = -2.5f; }},
        {"tilt 1e5", with (4, "1e5"), [] (SpectrumSettings& s) { s.tilt = 9.0f; }},
        {"tilt nan", with (4, "nan"), [] (SpectrumSettings& s) { s.tilt = 0.0f; }},
        {"tilt -inf", with (4, "-inf"), [] (SpectrumSettings& s) { s.tilt = 0.0f; }},
        {"fall 1", with (5, "1"), [] (SpectrumSettings& s) { s.fall = 2.0f; }},
        {"fall inf", with (5, "inf"), [] (SpectrumSettings& s) { s.fall = 2.0f; }},
        {"fall 1e400", with (5, "1e400"), [] (SpectrumSettings& s) { s.fall = 2.0f; }},
        {"opacity 0", with (6, "0"), [] (SpectrumSettings& s) { s.opacity = 0.1f; }},
        {"opacity nan", with (6, "nan"), [] (SpectrumSettings& s) { s.opacity = 0.1f; }},
        {"opacity +0.5", with (6, "+0.5"), [] (SpectrumSettings& s) { s.opacity = 0.5f; }},
        {"peaks 0", with (7, "0"), [] (SpectrumSettings& s) { s.showPeaks = false; }},
        {"curve #00ff00", with (8, "#00ff00"),
         [] (SpectrumSettings& s) { s.curveColour = juce::Colour (0xff00ff00); }},
        {"curve 80123456", with (8, "80123456"),
         [] (SpectrumSettings& s) { s.curveColour = juce::Colour (0xff123456); }},
        {"band without hex digits", with (12, "zz"),
         [] (SpectrumSettings& s) { s.bandColours[3] = juce::Colour (0xff000000); }},
        {"smoothing 100", with (16, "100"), [] (SpectrumSettings& s) { s.smoothing = 48; }},
        {"smoothing 6", with (16, "6"), [] (SpectrumSettings& s) { s.smoothing = 6; }},
        {"smoothing huge", with (16, "99999999999999999999"), [] (SpectrumSettings& s) { s.smoothing = 48; }},
        {"palette 2", with (17, "2"), [] (SpectrumSettings& s) { s.gramPalette = 1; }},
        {"palette 0", with (17, "0"), nothing},
        {"palette -1", with (17, "-1"), nothing},
        {"every token empty", ",,,,,,,,,,,,,,,,,",
         [] (SpectrumSettings& s)
         {
             // Separators alone still make enough tokens to be parsed one by one, so this is not
             // the whole-text fallback; mode, smoothing and palette simply match the defaults.
             s = SpectrumSettings();
             s.enabled = s.source = s.showPeaks = false;
             s.fftSizeIndex = 0;
             s.tilt = 0.0f;
             // An empty number counts as 0 and is then raised to the field's minimum, here 2 and
             // for opacity 0.1, while 0 is already within range for tilt.
             s.fall = 2.0f;
             s.opacity = 0.1f;
             s.curveColour = juce::Colour (0xff000000);
             s.bandColours.fill (juce::Colour (0xff000000));
         }},
    };

    for (const auto& c : cases)
    {
        // Adds the row's label to any failure below, since expectSame reports the same source
        // lines for every row.
        SCOPED_TRACE (c.what);
        auto expected = storedSettings();
        c.expect (expected);
        expectSame (parseSpectrumSettings (c.text), expected);
    }
}
