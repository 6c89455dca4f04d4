#pragma once

#include <array>
#include <string_view>

/** The string IDs of the 45 parameters, shared by the engine, the editor and the saved state. */
namespace paramIds
{
inline constexpr const char* oversampleMode = "oversampleMode";
inline constexpr const char* oversampleFilter = "oversampleFilter";
inline constexpr const char* harmonic2nd = "harmonic2nd";
inline constexpr const char* harmonic3rd = "harmonic3rd";
inline constexpr const char* harmonic4th = "harmonic4th";
inline constexpr const char* harmonic5th = "harmonic5th";
inline constexpr const char* lcFreq = "lcFreq";
inline constexpr const char* lcQ = "lcQ";
inline constexpr const char* lcSlope = "lcSlope";
inline constexpr const char* lcMode = "lcMode";
inline constexpr const char* lcBypass = "lcBypass";
inline constexpr const char* hcFreq = "hcFreq";
inline constexpr const char* hcQ = "hcQ";
inline constexpr const char* hcSlope = "hcSlope";
inline constexpr const char* hcMode = "hcMode";
inline constexpr const char* hcBypass = "hcBypass";
inline constexpr const char* lowFreq = "lowFreq";
inline constexpr const char* lowGain = "lowGain";
inline constexpr const char* lowType = "lowType";
inline constexpr const char* lowMode = "lowMode";
inline constexpr const char* lowBypass = "lowBypass";
inline constexpr const char* mid1Freq = "mid1Freq";
inline constexpr const char* mid1Gain = "mid1Gain";
inline constexpr const char* mid1Q = "mid1Q";
inline constexpr const char* mid1Type = "mid1Type";
inline constexpr const char* mid1Mode = "mid1Mode";
inline constexpr const char* mid1Bypass = "mid1Bypass";
inline constexpr const char* mid2Freq = "mid2Freq";
inline constexpr const char* mid2Gain = "mid2Gain";
inline constexpr const char* mid2Q = "mid2Q";
inline constexpr const char* mid2Type = "mid2Type";
inline constexpr const char* mid2Mode = "mid2Mode";
inline constexpr const char* mid2Bypass = "mid2Bypass";
inline constexpr const char* highFreq = "highFreq";
inline constexpr const char* highGain = "highGain";
inline constexpr const char* highType = "highType";
inline constexpr const char* highMode = "highMode";
inline constexpr const char* highBypass = "highBypass";
inline constexpr const char* preampType = "preampType";
inline constexpr const char* preampPad = "preampPad";
inline constexpr const char* preampGain = "preampGain";
inline constexpr const char* preampBypass = "preampBypass";
inline constexpr const char* preampCircuit = "preampCircuit";
inline constexpr const char* preampHQ = "preampHQ";
inline constexpr const char* outputGain = "outputGain";

/** Every ID in creation order. */
inline constexpr std::array<const char*, 45> all {
    oversampleMode, oversampleFilter, harmonic2nd, harmonic3rd, harmonic4th, harmonic5th,
    lcFreq, lcQ, lcSlope, lcMode, lcBypass,
    hcFreq, hcQ, hcSlope, hcMode, hcBypass,
    lowFreq, lowGain, lowType, lowMode, lowBypass,
    mid1Freq, mid1Gain, mid1Q, mid1Type, mid1Mode, mid1Bypass,
    mid2Freq, mid2Gain, mid2Q, mid2Type, mid2Mode, mid2Bypass,
    highFreq, highGain, highType, highMode, highBypass,
    preampType, preampPad, preampGain, preampBypass, preampCircuit, preampHQ,
    outputGain
};

/** The creation index of an ID (all.size() when unknown); usable at compile time. */
constexpr std::size_t indexOf (std::string_view id)
{
    for (std::size_t i = 0; i < all.size(); ++i)
        if (std::string_view (all[i]) == id)
            return i;
    return all.size();
}
} // namespace paramIds

/** The editor preferences kept as root properties of the parameter tree. */
namespace prefIds
{
inline constexpr std::array<const char*, 12> all {
    "consoleEditorWidth", "consoleEditorHeight", "lookTrigger", "lookFaceplate", "lookPlate", "knobStyle",
    "meterFace", "faderStyle", "glow", "flatKnobs", "spectrum", "lookTable"
};
} // namespace prefIds
