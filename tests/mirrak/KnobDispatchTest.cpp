// Which family and style a knob's style text selects.

#include "mirrak/juce_adapter/KnobDispatch.h"
#include "mirrak/juce_adapter/DrawingSwitches.h"

#include <gtest/gtest.h>

namespace
{
struct FlatKnobsSwitch
{
    explicit FlatKnobsSwitch (bool on)
        : previous (mirrak::juce_adapter::useFlatKnobs)
    {
        mirrak::juce_adapter::useFlatKnobs = on;
    }
    ~FlatKnobsSwitch() { mirrak::juce_adapter::useFlatKnobs = previous; }
    bool previous;
};
} // namespace

TEST (KnobDispatch, FlatFamilyByPrefixByExactFlatOrBySwitch)
{
    struct Case
    {
        const char* text;
        bool switchOn;
        bool flat;
    };
    const Case cases[] = {
        {"Mtl", false, false},     {"flat_Mtl", false, true},     {"metal", false, false},
        {"flat", false, true},     {"flat_console", false, true}, {"Brit", false, false},
        {"unknown", false, false}, {"flat_unknown", false, true}, {"Flat_Mtl", false, false},
        {"Mtl", true, true},       {"flat_Mtl", true, true},      {"unknown", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.switchOn ? " (switch on)" : " (switch off)"));
        FlatKnobsSwitch flatKnobs (c.switchOn);
        EXPECT_EQ (mirrak::juce_adapter::resolveKnobStyle (c.text).flat, c.flat);
    }
}

TEST (KnobDispatch, UnknownNamesAndStyleZeroDrawTheConsoleKnob)
{
    for (const bool switchOn : {false, true})
        for (const char* text : {"", "unknown", "Metal", " Mtl", "flat_flat", "flat_", "flat", "flat_console",
                                 "console", "Brit"})
        {
            SCOPED_TRACE (text);
            FlatKnobsSwitch flatKnobs (switchOn);
            EXPECT_EQ (mirrak::juce_adapter::resolveKnobStyle (text).id, 0);
        }
}

TEST (KnobDispatch, MetalStyleReachesTheShadedOrFlatMtlDrawer)
{
    struct Case
    {
        const char* text;
        bool switchOn;
        bool flat;
    };
    const Case cases[] = {{"Mtl", false, false},       {"metal", false, false}, {"flat_Mtl", false, true},
                          {"flat_metal", false, true}, {"Mtl", true, true},     {"flat_Mtl", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.switchOn ? " (switch on)" : " (switch off)"));
        FlatKnobsSwitch flatKnobs (c.switchOn);
        const auto dispatch = mirrak::juce_adapter::resolveKnobStyle (c.text);
        EXPECT_EQ (dispatch.flat, c.flat);
        EXPECT_EQ (dispatch.id, 4);
    }
}
