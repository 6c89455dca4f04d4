#pragma once

// Helpers for the key widget tests: a per-parameter record of gestures and writes, a repaint
// counter that works without a window, and the framework's colour arithmetic done by hand.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

/** Records one parameter's gesture begins and ends and every value written, with how many writes
    arrived outside a gesture. Listens from construction to destruction. */
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessorParameter& p)
        : param (p)
    {
        param.addListener (this);
    }
    ~GestureLog() override { param.removeListener (this); }

    int begins = 0, ends = 0, outsideGesture = 0;
    std::vector<float> writes;

    /** Exactly n writes, n begins, n ends, every write between a begin and its end. */
    ::testing::AssertionResult wroteInGestures (std::size_t n) const
    {
        if (writes.size() == n && begins == static_cast<int> (n) && ends == static_cast<int> (n)
            && outsideGesture == 0 && depth == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "writes " << writes.size() << ", begins " << begins << ", ends " << ends
               << ", outside a gesture " << outsideGesture << ", expected " << n;
    }

private:
    void parameterValueChanged (int, float value) override
    {
        writes.push_back (value);
        if (depth <= 0)
            ++outsideGesture;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        starting ? ++begins : ++ends;
        depth += starting ? 1 : -1;
    }

    juce::AudioProcessorParameter& param;
    int depth = 0;
};

/** Counts the repaint requests of the component it is installed on (as its cached image): a
    repaint reaches the cached image before any window, so this works headless on a visible
    component with non-empty bounds. Remove it before painting the component. */
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}
};

/** Installs a RepaintCounter on c (the component owns it) and returns it, counting from zero:
    installing a cached image repaints once by itself. */
inline RepaintCounter& countRepaints (juce::Component& c)
{
    auto* counter = new RepaintCounter();
    c.setCachedComponentImage (counter);
    counter->count = 0;
    return *counter;
}

/** The framework's brightening by a: each of r, g, b becomes the integer part of
    255 - (255 - c) / (1 + a); alpha kept. */
inline juce::uint32 brightened (juce::uint32 argb, double a)
{
    juce::uint32 out = argb & 0xff000000u;
    for (int shift : {16, 8, 0})
    {
        const double c = static_cast<double> ((argb >> shift) & 0xffu);
        out |= static_cast<juce::uint32> (std::floor (255.0 - (255.0 - c) / (1.0 + a))) << shift;
    }
    return out;
}

/** The framework's darkening by a: each of r, g, b becomes the integer part of c / (1 + a). */
inline juce::uint32 darkened (juce::uint32 argb, double a)
{
    juce::uint32 out = argb & 0xff000000u;
    for (int shift : {16, 8, 0})
    {
        const double c = static_cast<double> ((argb >> shift) & 0xffu);
        out |= static_cast<juce::uint32> (std::floor (c / (1.0 + a))) << shift;
    }
    return out;
}

/** Channel byte of argb at the shift (16 red, 8 green, 0 blue). */
inline int channel (juce::uint32 argb, int shift)
{
    return static_cast<int> ((argb >> shift) & 0xffu);
}

/** Largest channel difference between two colours (alpha ignored). */
inline int colourDistance (juce::uint32 a, juce::uint32 b)
{
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max (d, std::abs (channel (a, shift) - channel (b, shift)));
    return d;
}
