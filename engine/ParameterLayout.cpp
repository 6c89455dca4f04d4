#include "engine/ParameterLayout.h"

#include "engine/CorvaneProcessor.h"
#include "engine/ParameterIds.h"

#include <cmath>

juce::NormalisableRange<float> makeLogRange (float min, float max)
{
    return juce::NormalisableRange<float> (
        min, max, [] (float start, float end, float v) { return start * std::pow (end / start, v); },
        [] (float start, float end, float x)
        {
            const float v = std::log (x / start) / std::log (end / start);
            return v > 0.0f ? std::min (v, 1.0f) : 0.0f; // NaN (x <= 0) lands on 0 too
        },
        [] (float, float, float x) { return x; });
}

namespace choiceLists
{
juce::StringArray oversampling()
{
    return {"1x", "2x", "4x", "8x"};
}
juce::StringArray oversamplingFilter()
{
    return {"IIR (Min)", "FIR (Lin)"};
}
juce::StringArray slope()
{
    return {"-6 dB/oct", "-12 dB/oct", "-18 dB/oct", "-24 dB/oct"};
}
juce::StringArray mode()
{
    return {"Stereo", "Mid", "Side"};
}
juce::StringArray shelfType()
{
    return {"Bax-EQ", "Brit", "FSF"};
}
juce::StringArray midType()
{
    return {"N-EQ", "Brit", "A-Type"};
}
juce::StringArray preampType()
{
    return {"Off", "Brit", "N-Type", "FSF", "A-Type"};
}
juce::StringArray pad()
{
    return {"-20 dB", "Unity", "+10 dB"};
}
} // namespace choiceLists

juce::AudioProcessorValueTreeState::ParameterLayout CorvaneProcessor::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;
    using Bool = juce::AudioParameterBool;
    using Range = juce::NormalisableRange<float>;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto id = [] (const char* s) { return juce::ParameterID{s, 1}; };
    auto linear = [] (float lo, float hi, float interval, float skew)
    { return Range (lo, hi, interval, skew); };

    auto addFloat = [&] (const char* pid, const char* name, Range range, float def)
    { layout.add (std::make_unique<Float> (id (pid), name, range, def)); };
    auto addChoice = [&] (const char* pid, const char* name, juce::StringArray choices, int def)
    { layout.add (std::make_unique<Choice> (id (pid), name, choices, def)); };
    auto addBool = [&] (const char* pid, const char* name, bool def)
    { layout.add (std::make_unique<Bool> (id (pid), name, def)); };

    const auto harmonicRange = linear (0.0f, 1.0f, 0.001f, 1.0f);
    const auto qRange = linear (0.1f, 10.0f, 0.01f, 0.5f);
    const auto bandGainRange = linear (-18.0f, 18.0f, 0.1f, 1.0f);

    using namespace paramIds;
    addChoice (oversampleMode, "Oversample", choiceLists::oversampling(), 0);
    addChoice (oversampleFilter, "Oversample Filter", choiceLists::oversamplingFilter(), 0);
    addFloat (harmonic2nd, "2nd Harmonic", harmonicRange, 0.0f);
    addFloat (harmonic3rd, "3rd Harmonic", harmonicRange, 0.0f);
    addFloat (harmonic4th, "4th Harmonic", harmonicRange, 0.0f);
    addFloat (harmonic5th, "5th Harmonic", harmonicRange, 0.0f);

    addFloat (lcFreq, "Low Cut Freq", makeLogRange (20.0f, 1000.0f), 20.0f);
    addFloat (lcQ, "Low Cut Q", qRange, 0.707f);
    addChoice (lcSlope, "Low Cut Slope", choiceLists::slope(), 1);
    addChoice (lcMode, "Low Cut Mode", choiceLists::mode(), 0);
    addBool (lcBypass, "Low Cut Bypass", false);

    addFloat (hcFreq, "High Cut Freq", makeLogRange (1000.0f, 30000.0f), 20000.0f);
    addFloat (hcQ, "High Cut Q", qRange, 0.707f);
    addChoice (hcSlope, "High Cut Slope", choiceLists::slope(), 1);
    addChoice (hcMode, "High Cut Mode", choiceLists::mode(), 0);
    addBool (hcBypass, "High Cut Bypass", false);

    addFloat (lowFreq, "Low Freq", makeLogRange (20.0f, 400.0f), 100.0f);
    addFloat (lowGain, "Low Gain", bandGainRange, 0.0f);
    addChoice (lowType, "Low Type", choiceLists::shelfType(), 0);
    addChoice (lowMode, "Low Mode", choiceLists::mode(), 0);
    addBool (lowBypass, "Low Band Bypass", false);

    addFloat (mid1Freq, "Mid 1 Freq", makeLogRange (200.0f, 6000.0f), 800.0f);
    addFloat (mid1Gain, "Mid 1 Gain", bandGainRange, 0.0f);
    addFloat (mid1Q, "Mid 1 Q", qRange, 1.0f);
    addChoice (mid1Type, "Mid 1 Type", choiceLists::midType(), 0);
    addChoice (mid1Mode, "Mid 1 Mode", choiceLists::mode(), 0);
    addBool (mid1Bypass, "Mid 1 Bypass", false);

    addFloat (mid2Freq, "Mid 2 Freq", makeLogRange (200.0f, 6000.0f), 2500.0f);
    addFloat (mid2Gain, "Mid 2 Gain", bandGainRange, 0.0f);
    addFloat (mid2Q, "Mid 2 Q", qRange, 1.0f);
    addChoice (mid2Type, "Mid 2 Type", choiceLists::midType(), 0);
    addChoice (mid2Mode, "Mid 2 Mode", choiceLists::mode(), 0);
    addBool (mid2Bypass, "Mid 2 Bypass", false);

    addFloat (highFreq, "High Freq", makeLogRange (800.0f, 30000.0f), 8000.0f);
    addFloat (highGain, "High Gain", bandGainRange, 0.0f);
    addChoice (highType, "High Type", choiceLists::shelfType(), 0);
    addChoice (highMode, "High Mode", choiceLists::mode(), 0);
    addBool (highBypass, "High Band Bypass", false);

    addChoice (preampType, "Preamp Type", choiceLists::preampType(), 1);
    addChoice (preampPad, "Preamp Pad", choiceLists::pad(), 1);
    addFloat (preampGain, "Preamp Gain", linear (-12.0f, 24.0f, 0.1f, 1.0f), 0.0f);
    addBool (preampBypass, "Preamp Bypass", false);
    addBool (preampCircuit, "Preamp Circuit", false);
    addBool (preampHQ, "Preamp HQ", true);

    addFloat (outputGain, "Output Gain", linear (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f);
    return layout;
}
