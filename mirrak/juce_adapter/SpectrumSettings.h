#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace mirrak::juce_adapter
{

/** How a spectrum is analysed and drawn; kept by the editor as the "spectrum" preference. */
struct SpectrumSettings
{
    /** False: the renderer neither analyses nor draws. */
    bool enabled = true;
    /** Index 0..5 into mirrak::spectrum::fftSizes (3 = 4096 points); clamped where used. */
    int fftSizeIndex = 3;
    /** 0 single-colour curve, 1 band-coloured curve, 2 bars, 3 spectrogram; others draw as 1. */
    int mode = 0;
    /** False: the input ring; true: the output ring. */
    bool source = true;
    /** Display tilt, -6..9 dB per octave about 1 kHz. */
    float tilt = 3.0f;
    /** Fall rate of the live trace, 2..200 dB per second. */
    float fall = 24.0f;
    /** 0.1..1; every alpha the renderer draws is a fixed factor times this. */
    float opacity = 0.85f;
    /** Draw the peak-hold trace (curves) or peak ticks (bars). */
    bool showPeaks = true;
    /** 0..48: smoothing to 1/smoothing octave; 0 off. */
    int smoothing = 0;
    /** Spectrogram colouring: 1 band colours, any other value the heat map. */
    int gramPalette = 0;
    /** Colour of the single-colour curve. */
    juce::Colour curveColour{0xff8fe0c0};
    /** Colours of the seven bands, low to high. */
    std::array<juce::Colour, 7> bandColours{juce::Colour (0xffff3b4a), juce::Colour (0xffff9a1f),
                                            juce::Colour (0xffffe23a), juce::Colour (0xff5be85a),
                                            juce::Colour (0xff35e0d0), juce::Colour (0xff3f8ff0),
                                            juce::Colour (0xffc05cff)};

    bool operator== (const SpectrumSettings&) const = default;
};

/**
    Reads the "spectrum" preference: 16 or 18 comma-separated tokens (split at every comma, no
    trimming, empty tokens kept) in the order enabled, FFT size index, mode ("multi", "bars",
    "gram", anything else 0), source, tilt, fall, opacity, peaks, curve colour, seven band colours
    and, with 18 tokens, smoothing and spectrogram palette. Any other count gives the defaults.

    Integers are read as a leading integer (0 when none) that saturates instead of overflowing;
    decimals as a leading decimal number where a non-finite value counts as 0; both are then
    clamped to their ranges. Colours take the token's hexadecimal digits, always opaque.
*/
SpectrumSettings parseSpectrumSettings (const juce::String& text);

/** The band-colour stops in Hz: the geometric centres of the seven bands. */
inline constexpr std::array<float, 7> bandStops{34.641018f,   122.474487f,  353.553406f,  1000.0f,
                                                2828.427246f, 5656.854492f, 15491.933594f};

/** The opaque colour at frequency f (Hz): the band colours placed at the band stops and blended
    linearly over log frequency between neighbours; the end colours beyond the end stops. */
juce::Colour bandColourAt (const SpectrumSettings& settings, float f);

} // namespace mirrak::juce_adapter
