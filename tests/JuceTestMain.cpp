// Test main for the executables that use JUCE: a message manager exists for the whole run, as
// the parameter tree and the editor classes expect. Needs no display.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
