#include "mirrak/spectrum/Analyser.h"

#include "mirrak/spectrum/SampleRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirrak::spectrum
{

void Analyser::configure (int newSize, double newSampleRate)
{
    size = newSize;
    sampleRate = newSampleRate;
    fft.prepare (newSize);

    const auto n = (std::size_t)std::max (newSize, 0);
    const auto bins = (std::size_t)std::max (newSize / 2 + 1, 0);

    // Periodic Hann: 0.5 - 0.5 cos (2 pi i / N); its gain 2 / sum from the double values.
    window.resize (n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double)i / (double)newSize);
        window[i] = (float)w;
        sum += w;
    }
    windowGain = sum > 0.0 ? (float)(2.0 / sum) : 1.0f;

    frame.assign (n, 0.0f);
    spectrumRe.assign (bins, 0.0f);
    spectrumIm.assign (bins, 0.0f);
    liveDb.assign (bins, floorDb);
    peakDb.assign (bins, floorDb);
    tiltDb.assign (bins, 0.0f);
    updateTilt();

    lastWritten = 0;
    hasFrame = false;
}

void Analyser::updateTilt() noexcept
{
    if (tiltDb.empty())
        return;

    tiltDb[0] = 0.0f;
    for (std::size_t k = 1; k < tiltDb.size(); ++k)
    {
        const auto fk = (float)((double)k * sampleRate / (double)size);
        tiltDb[k] = tilt * std::log2 (fk / 1000.0f);
    }
}

bool Analyser::capture (const SampleRing& ring) noexcept
{
    const std::uint64_t first = ring.getWritten();
    if (hasFrame && first - lastWritten < gateSamples)
        return false;

    if (size < 1 || size > SampleRing::maxFrame || frame.size() != (std::size_t)size)
        return false;

    std::uint64_t start = 0;
    if (!ring.copyNewest (frame.data(), size, start))
        return false;

    lastWritten = first;
    hasFrame = true;
    return true;
}

void Analyser::analyse() noexcept
{
    const int n = size;
    if (n < 2)
        return;

    // A frame whose samples all lie below 4e-8 in magnitude reads as the floor in every bin:
    // |X_k| <= max |x| x (sum of the window), so mag <= 2 max |x| < 1e-7 with the transform's
    // rounding well inside. Such a frame (silence, or a processor's residue of 1e-30) skips the
    // transform; its bins are zero.
    bool quiet = true;
    for (int i = 0; i < n; ++i)
    {
        const float x = frame[(std::size_t)i];
        quiet = quiet && std::abs (x) < quietSample; // false for a NaN
        frame[(std::size_t)i] = x * window[(std::size_t)i];
    }

    if (quiet)
    {
        std::fill (spectrumRe.begin(), spectrumRe.end(), 0.0f);
        std::fill (spectrumIm.begin(), spectrumIm.end(), 0.0f);
    }
    else
    {
        fft.perform (frame.data(), spectrumRe.data(), spectrumIm.data());
    }

    // A bin-centred sine of amplitude 1 reads 1.0: |X| = N/4 for the periodic Hann, and the gain
    // is 4 / N. DC and N/2 carry the whole amplitude in one bin, hence g = 0.5 there.
    const int half = n / 2;
    for (int k = 0; k <= half; ++k)
    {
        const float re = spectrumRe[(std::size_t)k];
        const float im = spectrumIm[(std::size_t)k];
        const float g = (k == 0 || k == half) ? 0.5f : 1.0f;
        const float mag = std::sqrt (re * re + im * im) * windowGain * g;
        // A non-finite magnitude (an infinite or NaN sample) counts as the floor.
        const float db = std::isfinite (mag) && mag > 1.0e-7f ? 20.0f * std::log10 (mag) : floorDb;
        const float v = std::max (db + tiltDb[(std::size_t)k], floorDb);
        liveDb[(std::size_t)k] = std::max (liveDb[(std::size_t)k], v);
        peakDb[(std::size_t)k] = std::max (peakDb[(std::size_t)k], v);
    }
}

void Analyser::decay (float dt) noexcept
{
    const float liveDrop = fall * dt;
    const float peakDrop = peakFall * dt;
    for (std::size_t k = 0; k < liveDb.size(); ++k)
    {
        const float live = std::max (liveDb[k] - liveDrop, floorDb);
        liveDb[k] = live;
        peakDb[k] = std::max (peakDb[k] - peakDrop, live);
    }
}

void Analyser::step (const SampleRing& ring, float dt) noexcept
{
    // The traces fall first and then rise to the new frame, so a steady tone reads its level on
    // every tick rather than its level less one tick's fall.
    decay (dt);
    if (capture (ring))
        analyse();
}

} // namespace mirrak::spectrum
