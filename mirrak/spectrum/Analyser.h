#pragma once

#include "mirrak/spectrum/FftPlan.h"

#include <array>
#include <cstdint>
#include <vector>

namespace mirrak::spectrum
{

class SampleRing;

/** The FFT sizes a spectrum can use, indexed 0 to 5. */
inline constexpr std::array<int, 6> fftSizes{512, 1024, 2048, 4096, 8192, 16384};

/** The floor of every analyser level, in dB full scale. */
inline constexpr float floorDb = -120.0f;

/**
    Level spectrum of the newest samples of a sample ring: a periodic-Hann-windowed real FFT,
    levels in dB with a per-octave tilt about 1 kHz, a live trace that falls at `fall` dB/s and a
    peak-hold trace that falls at 6 dB/s and never below the live trace.

    One step on the reader's thread: decay() by the tick length, then capture() the newest frame
    when the gate allows and analyse() it when one was taken. configure() is the only step that
    allocates. Message thread only; the ring is read under its own reader protocol.
*/
struct Analyser
{
    /** FFT size N; 0 while not configured. */
    int size = 0;
    /** Rate in Hz the tables were built for. */
    double sampleRate = 48000.0;
    /** 2 / (sum of the window). */
    float windowGain = 1.0f;
    /** Display tilt in dB per octave about 1 kHz. */
    float tilt = 0.0f;
    /** Fall rate of the live trace in dB per second. */
    float fall = 24.0f;

    FftPlan fft;
    /** Periodic Hann window, N entries. */
    std::vector<float> window;
    /** The newest N samples, windowed in place by analyse(). */
    std::vector<float> frame;
    /** Complex bins 0 .. N/2. */
    std::vector<float> spectrumRe, spectrumIm;
    /** Live and peak-hold level per bin in dB (N/2 + 1 entries, -120 after configure). */
    std::vector<float> liveDb, peakDb;
    /** Tilt in dB added per bin. */
    std::vector<float> tiltDb;

    /** The ring count taken at the start of the last analysed frame. */
    std::uint64_t lastWritten = 0;
    /** A frame has been analysed since the last configure. */
    bool hasFrame = false;

    /** New samples a ring must have received since the last frame before the next is taken. */
    static constexpr std::uint64_t gateSamples = 128;
    /** Fall rate of the peak-hold trace in dB per second. */
    static constexpr float peakFall = 6.0f;
    /** A frame whose every sample is smaller than this in magnitude reads as the floor in every
        bin, and analyse() leaves out its transform. */
    static constexpr float quietSample = 4.0e-8f;

    /** Rebuilds tables and buffers for an FFT size (a power of two up to 16384) and a rate in
        Hz; clears both traces to -120 and reopens the gate. Allocates. */
    void configure (int newSize, double newSampleRate);

    /** Recomputes `tiltDb` from `tilt`: 0 at bin 0, tilt x log2 (f_k / 1000) above. */
    void updateTilt() noexcept;

    /**
        Copies the newest N samples of the ring into `frame`. False (nothing changed) when the gate
        holds (a frame was taken and fewer than 128 samples arrived since), when N is outside
        1 .. 16384, when fewer than N samples were ever written, or when the writer may have
        overtaken the copy (the frame is dropped). True sets `lastWritten` to the count read first
        and `hasFrame`.
    */
    bool capture (const SampleRing& ring) noexcept;

    /** Windows `frame`, transforms it and raises both traces to the new levels. */
    void analyse() noexcept;

    /** Lets the live trace fall by fall x dt and the peak trace by 6 x dt, not below the live
        trace; both stay at or above -120. dt in seconds. */
    void decay (float dt) noexcept;

    /** One analysis step: decay, then capture, and analyse when a frame was taken. */
    void step (const SampleRing& ring, float dt) noexcept;
};

} // namespace mirrak::spectrum
