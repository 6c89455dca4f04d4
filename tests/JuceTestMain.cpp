// Test main for the executables that use JUCE: a message manager exists for the whole run, as
// the parameter tree and the editor classes expect. Needs no display. Text is drawn with the
// DejaVu fonts (fonts-dejavu-core) on every machine, so drawing tests see the same glyphs.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);
    // Unit tests run headless. Without a DISPLAY, JUCE falls back to ":0.0", which may be an X
    // server that another test started and is about to stop; point it at a display that cannot
    // exist instead.
    setenv ("DISPLAY", "unix:65535", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
