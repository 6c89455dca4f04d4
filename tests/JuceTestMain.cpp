// Test main for the executables that use JUCE: a message manager exists for the whole run, as
// the parameter tree and the editor classes expect. Needs no display. Text is drawn with the
// DejaVu fonts (fonts-dejavu-core) on every machine, so drawing tests see the same glyphs.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
