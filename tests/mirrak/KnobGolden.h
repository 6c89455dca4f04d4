#pragma once

// Golden-image regression checks of knob drawers. Not an oracle: a stored image is the drawer's
// own output from when it was checked by eye against its layers, kept to catch unintended changes.
// The framework's rasteriser makes the pixels (its gradient tables differ from JUCE 7.0.6 on), so
// each major JUCE version has its own set: knob_golden/juce7 (made with 7.0.5), knob_golden/juce8.

#include "tests/mirrak/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace knobgolden
{
/** How a stored knob image is drawn, named and compared. The knob is drawn at R 40, v 0.3, colour
    0xFFCE9435, active, with the marks below; the file is <family><separator><code>.png. */
struct Check
{
    bool darkMarks;
    const char* separator;
    /** No channel of any pixel may differ by more than this. */
    int worst;
    /** When perPixels > 0: at most (pixels / perPixels) pixels may differ by more than small. */
    int small;
    int perPixels;
};

/** Every channel within 3; light marks; files "<family>-<code>.png". */
inline constexpr Check strict{false, "-", 3, 0, 0};
/** Every channel within 48 and at most 0.5 % of the pixels beyond 6; dark marks; files
    "<family>_<code>.png". */
inline constexpr Check lenient{true, "_", 48, 6, 200};

/** The folder of the stored knob images of the JUCE version built against:
    $CORVANE_TEST_DATA/knob_golden/juce<major> (set by ctest), else the one beside this source. */
inline juce::File folder()
{
    const char* env = std::getenv ("CORVANE_TEST_DATA");
    const std::string source = __FILE__;
    const std::string data =
        env != nullptr ? std::string (env) : source.substr (0, source.rfind ("/mirrak/")) + "/data";
    return juce::File::getCurrentWorkingDirectory()
        .getChildFile (data)
        .getChildFile ("knob_golden")
        .getChildFile ("juce" + juce::String (JUCE_MAJOR_VERSION));
}

/** Compares the knob of table entry id with its stored image. With CORVANE_REGENERATE_GOLDEN=1 in
    the environment the stored image is rewritten instead (on request only). */
inline ::testing::AssertionResult matches (knobtest::Family family, int id, const char* code,
                                           const Check& check)
{
    const auto drawn =
        knobtest::drawKnob (family, id, 40.0f, 0.3, juce::Colour (0xFFCE9435), check.darkMarks, true).image;
    const auto file = folder().getChildFile (juce::String (knobtest::familyName (family)) + check.separator
                                             + code + ".png");
    const char* regenerate = std::getenv ("CORVANE_REGENERATE_GOLDEN");
    if (regenerate != nullptr && std::string (regenerate) == "1")
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream (drawn, out))
            return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
        return ::testing::AssertionSuccess();
    }
    const auto stored = juce::ImageFileFormat::loadFrom (file);
    if (!stored.isValid())
        return ::testing::AssertionFailure() << "missing " << file.getFullPathName()
                                             << " (run with CORVANE_REGENERATE_GOLDEN=1 to write it)";
    if (stored.getBounds() != drawn.getBounds())
        return ::testing::AssertionFailure() << "size differs from " << file.getFullPathName();
    int worst = 0, beyondSmall = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const int d = knobtest::colourDistance (drawn.getPixelAt (x, y), stored.getPixelAt (x, y));
            worst = std::max (worst, d);
            beyondSmall += d > check.small ? 1 : 0;
        }
    if (worst > check.worst)
        return ::testing::AssertionFailure() << "differs from " << file.getFullPathName() << " by " << worst;
    if (check.perPixels > 0 && beyondSmall > drawn.getWidth() * drawn.getHeight() / check.perPixels)
        return ::testing::AssertionFailure() << beyondSmall << " pixels differ by more than " << check.small
                                             << " from " << file.getFullPathName();
    return ::testing::AssertionSuccess();
}

/** matches for ids firstId, firstId + 1, ... named by codes, in both families. */
inline void expectMatchGoldens (int firstId, std::initializer_list<const char*> codes, const Check& check)
{
    for (const auto family : {knobtest::Family::shaded, knobtest::Family::flat})
    {
        int id = firstId;
        for (const char* code : codes)
        {
            SCOPED_TRACE (std::string ("golden ") + knobtest::familyName (family) + " " + code);
            EXPECT_TRUE (matches (family, id++, code, check));
        }
    }
}
} // namespace knobgolden
