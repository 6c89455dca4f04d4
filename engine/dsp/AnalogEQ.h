#pragma once

#include "engine/FloatCompare.h"
#include "engine/dsp/BiquadCoeffs.h"
#include "engine/dsp/CascadedFilter.h"
#include "engine/dsp/EqSettings.h"
#include "engine/dsp/EqSnapshot.h"
#include "engine/dsp/EqSnapshotExchange.h"

#include <array>
#include <complex>
#include <cstdint>

namespace dsp
{

/** Flavour of a mid bell, in the order of the mid-band type choices. */
enum class MidBandType : int
{
    nEq = 0,
    brit = 1,
    aType = 2
};

/** The inputs of a band's last coefficient design, compared together with the processing rate.
    A hit means all five keys and the rate are exactly equal. */
struct DesignCache
{
    std::array<double, 5> key{};
    double rate = 0.0;
    bool valid = false;

    bool matches (const std::array<double, 5>& newKey, double newRate) const noexcept
    {
        return valid && key == newKey && exactlyEqual (rate, newRate);
    }

    void store (const std::array<double, 5>& newKey, double newRate) noexcept
    {
        key = newKey;
        rate = newRate;
        valid = true;
    }
};

/**
    The six-band equaliser: low cut, high cut, low shelf band, two mid bells and high shelf band,
    each a cascade of up to four sections with its own Stereo/Mid/Side mode and bypass.

    The parameter mapping writes `rate` and hands the band controls to applySettings() on the
    audio thread once per block, then calls publishSnapshot(); the equaliser designs the sections
    from them (the cut-Q law, the shelf tables, fitted or cookbook sections, the design caches,
    warm starts and fitted flags). applyChain() runs on the audio thread. The curve display reads only through
    getPublishedSnapshot() and getMagnitudeResponse(), from any thread: these never see the live
    coefficients, only a complete published set.

    State in double precision, signal in single precision between sections.
*/
class AnalogEQ
{
public:
    /** Band indices in storage order. */
    enum Band : int
    {
        lowCut = 0,
        highCut = 1,
        lowBand = 2,
        mid1 = 3,
        mid2 = 4,
        highBand = 5,
        numBands = 6
    };

    /** Band modes. */
    enum Mode : int
    {
        stereo = 0,
        mid = 1,
        side = 2
    };

    /** Initial state: rate 44100, identity sections with zero state, one stage per band, all
        modes Stereo, nothing bypassed, caches invalid, fitted flags false. Publishes it. */
    AnalogEQ() noexcept;

    AnalogEQ (const AnalogEQ&) = delete;
    AnalogEQ& operator= (const AnalogEQ&) = delete;

    /** Sets the processing rate and zeroes every stage state; coefficients, stage counts,
        caches and fitted flags are kept. */
    void prepare (double processingRate) noexcept;

    /** Zeroes s1 and s2 of all 48 stages. Never allocates. */
    void reset() noexcept;

    /** Stores a band's mode (0 Stereo, 1 Mid, 2 Side) and recomputes anyMidSide. */
    void setMode (int band, int mode) noexcept;
    int getMode (int band) const noexcept { return modes[(size_t)band]; }
    /** True when any band is in Mid or Side mode. */
    bool isAnyMidSide() const noexcept { return anyMidSide; }

    /**
        Filters numSamples samples in place through the active bands with stage set `set`
        (0 left or mid, 1 right or side), in the order low cut, low, mid 1, mid 2, high, high cut.
        A bypassed band is skipped; when midPass is true Side bands are skipped, when false Mid
        bands. Each stage runs the whole block before the next starts. A band whose state in this
        set is not finite after the block has that set's state zeroed, so one bad sample spoils
        one block only. Audio thread; allocates nothing, never waits.
    */
    void applyChain (float* samples, int numSamples, int set, bool midPass) noexcept;

    /**
        Filters a stereo block in place through every band that is not bypassed, the left channel
        with stage set 0, the right with set 1; the modes are not looked at (for blocks where
        every band is Stereo). Gives the same bits as applyChain (left, n, 0, true) and
        applyChain (right, n, 1, true) then, including the zeroing of a set whose state is not
        finite.
        Both channels share one SSE2 register per section, and the sections run sample by sample
        in groups of up to four, so that their recurrences overlap. Audio thread; allocates
        nothing, never waits.
    */
    void applyStereo (float* left, float* right, int numSamples) noexcept;

    /**
        Returns one mid bell at the current rate. Effective Q: A-Type 0.9; Brit 1.2 q; N-EQ and
        anything else q + 0.15 |gainDb| limited to [0.3, 12]. Below 0.1 rate the cookbook bell
        (fitted becomes false); at and above it the analogue-matched fit, warm-started from
        `warm` when `fitted` is true on entry, else the cookbook bell. `fitted` is set to
        whether the fit succeeded.
    */
    BiquadCoeffs designBell (double freqHz, double gainDb, double q, MidBandType type,
                             const BiquadCoeffs& warm, bool& fitted) const noexcept;

    /**
        Sets every band's mode and bypass flag from the settings and designs its sections at the
        current `rate`: the low cut and the low band in every call, the high cut, the mid bells
        and the high band only on a miss of their design cache. Audio thread; allocates nothing.
    */
    void applySettings (const EqSettings& settings) noexcept;

    /** Low cut: s + 1 cookbook high-pass sections (1 to 4) at min(f, 0.49 rate) with the Qs of
        cutSectionQs, designed in every call. */
    void designLowCut (const EqBandSettings& band) noexcept;

    /** High cut, on a cache miss: s + 1 low-pass sections with the Qs of cutSectionQs; below
        0.1 rate cookbook sections at min(f, 0.49 rate), at and above it a cascade fit to the
        prototypes at f (warm-started from the current sections when they were fitted with the
        same count), kept only when every fitted section is stable. Returns true when it designed. */
    bool designHighCut (const EqBandSettings& band) noexcept;

    /** Low band: a cookbook low shelf at f with alpha = sin w / lowShelfDivisors[type], designed
        in every call; a type outside the table keeps the current section. */
    void designLowBand (const EqBandSettings& band) noexcept;

    /** Mid bell `index` (mid1 or mid2), on a cache miss, through designBell. Returns true when it
        designed. */
    bool designMidBand (Band index, const EqBandSettings& band) noexcept;

    /** High band, on a cache miss: a high shelf with Q highShelfQs[type]; below 0.1 rate the
        cookbook shelf at min(f, 0.49 rate), at and above it the fit at f (warm-started when the
        current section was fitted) or, where the fit fails, the cookbook shelf. A type outside
        the table gives the identity and Q 0.5. Returns true when it designed. */
    bool designHighBand (const EqBandSettings& band) noexcept;

    /** Section Qs of a cut of n second-order sections (1 to 4) at the cut's Q control q: one
        section gets q^2 / 0.7071; more get Butterworth-spaced Qs scaled by q / 0.7071,
        Qk = (q / 0.7071) / (2 sin((2k + 1) pi / 2n)); never below 0.1. Entries from n on are 0. */
    static std::array<double, 4> cutSectionQs (double q, int n) noexcept;

    /** Low shelf divisor k by "lowType" (alpha = sin w / k, i.e. Q = k / 2: 0.5, 0.71, 0.85). */
    static constexpr std::array<double, 3> lowShelfDivisors{1.0, 1.42, 1.7};
    /** High shelf Q by "highType". */
    static constexpr std::array<double, 3> highShelfQs{0.5, 0.71, 0.85};
    /** Bands at and above this fraction of the processing rate use the analogue-matched fit. */
    static constexpr double fitFromRate = 0.1;
    /** Cookbook sections are designed at no more than this fraction of the processing rate. */
    static constexpr double cookbookLimit = 0.49;

    /** Designs of the cached bands (high cut, mid bells, high band) since construction: a
        cache hit adds none. */
    std::uint64_t getDesignCount() const noexcept { return designCount; }

    /** Effective bell Q for a type (see designBell). */
    static double bellQ (double gainDb, double q, MidBandType type) noexcept;

    /** Cookbook peaking section at min(freqHz, 0.49 rate), stable for any positive Q; the
        identity where the inputs give no finite stable section. */
    static BiquadCoeffs cookbookBell (double freqHz, double gainDb, double qEff,
                                      double processingRate) noexcept;

    /** Returns the snapshot of the live data (audio thread). */
    EqSnapshot makeSnapshot() const noexcept;

    /** Publishes the live response data when it differs from the last published set. Audio
        thread; wait-free. Returns true when it published. */
    bool publishSnapshot() noexcept;

    /** Copies the set published last: one consistent design. Any thread, never blocks the
        audio thread. Evaluate it with EqSnapshot::response, e.g. once per paint. */
    EqSnapshot getPublishedSnapshot() const noexcept { return exchange.read(); }

    /** Returns the complex response of the published set at a frequency in Hz (modes ignored,
        bypassed bands left out). Any thread. Two calls may see different sets: a caller that
        needs many points of one design copies the set once with getPublishedSnapshot(). */
    std::complex<double> getMagnitudeResponse (double freqHz) const noexcept;

    /** Returns the response of a copied set at a frequency in Hz. */
    static std::complex<double> getMagnitudeResponse (const EqSnapshot& snapshot, double freqHz) noexcept
    {
        return snapshot.response (freqHz);
    }

    /** Publication counter of the exchange (for tests). */
    std::uint64_t getPublishCount() const noexcept { return exchange.getPublishCount(); }

    // Design caches and fitted flags, kept by the parameter mapping between blocks.
    DesignCache hcCache;
    DesignCache mid1Cache;
    DesignCache mid2Cache;
    DesignCache highCache;
    bool hcFitted = false;
    bool mid1Fitted = false;
    bool mid2Fitted = false;
    bool highFitted = false;
    /** Section count of the high cut's last design. */
    int hcFitSections = 0;

    /** Processing rate in Hz (device rate times the oversampling factor in use). */
    double rate = 44100.0;
    /** Bands in storage order. Both stage sets of a band hold the same coefficients. */
    std::array<CascadedFilter, numBands> bands{};
    /** Per band, storage order. */
    std::array<bool, numBands> bypass{};

private:
    std::array<int, numBands> modes{};
    std::uint64_t designCount = 0;
    bool anyMidSide = false;

    /** Audio-thread copy of the set published last, to publish only on change. */
    EqSnapshot lastPublished;
    EqSnapshotExchange exchange;
};

} // namespace dsp
