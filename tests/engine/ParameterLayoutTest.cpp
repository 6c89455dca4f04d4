/*
 * Builds a CorvaneProcessor and compares the parameters it registers with tables of ids, names,
 * choice texts, ranges and defaults. It then checks how the normalised 0 to 1 scale maps to plain
 * values for logarithmic and skewed ranges. The tests reach single parameters by id through one
 * lookup helper, while the last test calls makeLogRange directly and needs no processor.
 */
#include "engine/ParameterLayout.h"
#include "engine/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Throws on an unknown id, so a mistyped id in a table fails its test instead of dereferencing
// null. The reference is valid only while the processor lives.
juce::RangedAudioParameter& param (CorvaneProcessor& p, const char* id)
{
    auto* r = p.apvts.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *r;
}
} // namespace

TEST (ParameterLayout, FortyFiveParametersInOrderWithVersionHintOne)
{
    auto p = std::make_unique<CorvaneProcessor>();
    const auto& params = p->getParameters();
    // The size has to be right before the loop starts, as i also indexes paramIds::all.
    ASSERT_EQ (params.size(), 45);
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        // Ids are compared by position, so a parameter added or moved in the layout but not in
        // paramIds::all fails from that index on.
        EXPECT_EQ (ranged->getParameterID(), juce::String (paramIds::all[(size_t)i])) << i;
        EXPECT_EQ (ranged->getVersionHint(), 1) << ranged->getParameterID();
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_TRUE (ranged->getLabel().isEmpty());
    }
    // The loop would still pass if the layout and paramIds::all were reordered together, so the
    // two ends are also pinned to literal ids.
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params.getFirst())->getParameterID(),
               "oversampleMode");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params.getLast())->getParameterID(), "outputGain");
}

TEST (ParameterLayout, NamesKindsAndChoiceTexts)
{
    auto p = std::make_unique<CorvaneProcessor>();
    struct Row
    {
        const char* id;
        const char* name;
        juce::StringArray choices;
    };
    // The order of the texts matters as much as their wording, because a choice parameter's plain
    // value is the index into this list: preampPad 1 is Unity.
    const Row rows[] = {
        {"oversampleMode", "Oversample", {"1x", "2x", "4x", "8x"}},
        {"oversampleFilter", "Oversample Filter", {"IIR (Min)", "FIR (Lin)"}},
        {"lcSlope", "Low Cut Slope", {"-6 dB/oct", "-12 dB/oct", "-18 dB/oct", "-24 dB/oct"}},
        {"hcMode", "High Cut Mode", {"Stereo", "Mid", "Side"}},
        {"lowType", "Low Type", {"Bax-EQ", "Brit", "FSF"}},
        {"mid2Type", "Mid 2 Type", {"N-EQ", "Brit", "A-Type"}},
        {"preampType", "Preamp Type", {"Off", "Brit", "N-Type", "FSF", "A-Type"}},
        {"preampPad", "Preamp Pad", {"-20 dB", "Unity", "+10 dB"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (*p, row.id));
        // A parameter of another kind makes the cast give null; the assertion then ends the whole
        // test, leaving the later rows unchecked.
        ASSERT_NE (choice, nullptr);
        // The argument is a maximum length, large enough here that no name is cut short.
        EXPECT_EQ (choice->getName (100), row.name);
        EXPECT_EQ (choice->choices, row.choices);
    }

    const std::pair<const char*, const char*> bools[] = {
        {"lcBypass", "Low Cut Bypass"},    {"hcBypass", "High Cut Bypass"},
        {"lowBypass", "Low Band Bypass"},  {"mid1Bypass", "Mid 1 Bypass"},
        {"mid2Bypass", "Mid 2 Bypass"},    {"highBypass", "High Band Bypass"},
        {"preampBypass", "Preamp Bypass"}, {"preampCircuit", "Preamp Circuit"},
        {"preampHQ", "Preamp HQ"},
    };
    for (const auto& [id, name] : bools)
    {
        SCOPED_TRACE (id);
        auto* b = dynamic_cast<juce::AudioParameterBool*> (&param (*p, id));
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getName (100), name);
    }
}

TEST (ParameterLayout, DefaultsAndRanges)
{
    auto p = std::make_unique<CorvaneProcessor>();
    struct Row
    {
        // The limits and defaults are plain values, not normalised ones. For choices they are
        // indices, so the five preamp types span 0 to 4, and switches use 0 and 1.
        const char* id;
        float min, max, def;
    };
    // The Q defaults of 0.707 snap to the 0.01 interval.
    const Row rows[] = {
        {"harmonic2nd", 0, 1, 0},       {"lcFreq", 20, 1000, 20},       {"lcQ", 0.1f, 10, 0.71f},
        {"hcFreq", 1000, 30000, 20000}, {"hcQ", 0.1f, 10, 0.71f},       {"lowFreq", 20, 400, 100},
        {"lowGain", -18, 18, 0},        {"mid1Freq", 200, 6000, 800},   {"mid1Q", 0.1f, 10, 1},
        {"mid2Freq", 200, 6000, 2500},  {"highFreq", 800, 30000, 8000}, {"preampGain", -12, 24, 0},
        {"outputGain", -24, 24, 0},     {"preampType", 0, 4, 1},        {"preampPad", 0, 2, 1},
        {"lcSlope", 0, 3, 1},           {"hcSlope", 0, 3, 1},           {"preampHQ", 0, 1, 1},
        {"preampCircuit", 0, 1, 0},     {"oversampleMode", 0, 3, 0},    {"lowType", 0, 2, 0},
        {"mid1Bypass", 0, 1, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto& prm = param (*p, row.id);
        EXPECT_NEAR (prm.getNormalisableRange().start, row.min, 1e-6);
        EXPECT_NEAR (prm.getNormalisableRange().end, row.max, 1e-3);
        // The tolerance grows with the default to allow for float rounding at large values: about
        // 1e-4 for a default of 0 and 0.02 for 20000.
        EXPECT_NEAR (p->apvts.getRawParameterValue (row.id)->load(), row.def,
                     1e-4 + 1e-6 * std::abs (row.def));
    }
}

TEST (ParameterLayout, LogAndSkewedMappings)
{
    auto p = std::make_unique<CorvaneProcessor>();
    struct Row
    {
        const char* id;
        float normalised, plain, tol;
    };
    // Halfway along a logarithmic range lies the geometric mean of its ends: sqrt (20 x 1000) =
    // 141.42 for lcFreq. The Q range is skewed instead: 0.1 + 9.9 x 0.5^2 = 2.575, which falls
    // between two 0.01 steps and so needs a tolerance above 0.005.
    const Row rows[] = {
        {"lcFreq", 0.5f, 141.42f, 0.01f},   {"hcFreq", 0.5f, 5477.2f, 0.1f},
        {"lowFreq", 0.5f, 89.44f, 0.01f},   {"mid1Freq", 0.5f, 1095.4f, 0.05f},
        {"mid2Freq", 0.5f, 1095.4f, 0.05f}, {"highFreq", 0.5f, 4899.0f, 0.1f},
        {"lcFreq", 0.0f, 20.0f, 1e-4f},     {"lcQ", 0.5f, 2.575f, 0.006f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_NEAR (param (*p, row.id).convertFrom0to1 (row.normalised), row.plain, row.tol);
    }
    // The inverse mappings: ln (20) / ln (30) = 0.881 for the frequency, and sqrt (0.9 / 9.9) =
    // 0.302 for a Q of 1.
    EXPECT_NEAR (param (*p, "hcFreq").convertTo0to1 (20000.0f), 0.881f, 0.001f);
    EXPECT_NEAR (param (*p, "lcQ").convertTo0to1 (0.707f), 0.248f, 0.001f);
    EXPECT_NEAR (param (*p, "mid1Q").convertTo0to1 (1.0f), 0.302f, 0.001f);
}

TEST (ParameterLayout, LogRangeClampsValuesOutsideAndNeverYieldsNaN)
{
    const auto range = makeLogRange (20.0f, 1000.0f);
    // Inputs at or below zero have no usable logarithm, and 10 would map to about -0.18 without
    // the clamp. NaN must land on 0, the start of the range.
    const float cases[][2] = {{-5.0f, 0.0f},   {0.0f, 0.0f}, {10.0f, 0.0f},
                              {1000.0f, 1.0f}, {1e6f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c[0]);
        EXPECT_EQ (range.convertTo0to1 (c[0]), c[1]);
    }
    // The logarithmic range has no step, so a legal value passes through snapping unchanged.
    EXPECT_EQ (range.snapToLegalValue (123.456f), 123.456f);
}
