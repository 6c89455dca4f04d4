#include "engine/CorvaneProcessor.h"

#include "engine/FloatCompare.h"
#include "engine/PluginState.h"
#include "engine/dsp/RailTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
/** dB to linear gain in single precision; at or below -100 dB the gain is exactly 0. */
float decibelsToGain (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

int stageForFactor (int factor) noexcept
{
    return factor == 2 ? 1 : factor == 4 ? 2 : factor == 8 ? 3 : 0;
}

/** True when every sample of every channel is finite. A float is an infinity or a NaN exactly
    when its exponent bits are all ones; the test runs on the bits, so the loop vectorises. */
bool allFinite (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    std::uint32_t nonFinite = 0;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const float* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof bits);
            nonFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
        }
    }
    return nonFinite == 0;
}
} // namespace

CorvaneProcessor::CorvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParameterLayout())
{
    for (std::size_t i = 0; i < paramIds::all.size(); ++i)
    {
        raw[i] = apvts.getRawParameterValue (paramIds::all[i]);
        jassert (raw[i] != nullptr);
    }
}

CorvaneProcessor::~CorvaneProcessor()
{
    // No block is being processed: the worker sleeps, and ends once woken.
    preamp.circuitWorker = nullptr;
    circuitWorker.stop();
}

//==============================================================================================
void CorvaneProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    const int largestBlock = juce::jmax (maximumBlockSize, 1);

    // Rates and the six oversamplers, built for every channel the host block can carry.
    sampleRate.store (rate, std::memory_order_relaxed);
    baseRate = rate;
    multirate.prepare (rate, largestBlock,
                       juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels(), 1));

    // Preamp frame: 40 ms gain smoothing, 1.5 Hz coupling, change actions forced; gains for the
    // largest working block (8x); the circuits.
    preamp.prepare (rate, largestBlock * 8);
    // The circuit grade's second channel runs on a worker thread where a second core can take it.
    const bool twoCores = juce::SystemStats::getNumCpus() >= 2;
    preamp.circuitWorker =
        twoCores && circuitWorker.start (rate, largestBlock) ? &circuitWorker.handOff() : nullptr;

    dsp::adaa::railTable();
    reduced.buildTables (rate);

    eq.prepare (rate);

    // Scratch storage for the largest working block (8x), so that the block path never allocates.
    msScratch.setSize (2, largestBlock * 8, false, true, false);
    msScratchCapacity = largestBlock * 8;
    preparedBlockSize = largestBlock;

    updateParameters();
    samplesSinceEqualiserDesign = equaliserDesignInterval;

    const int latency = multirate.latencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

//==============================================================================================
void CorvaneProcessor::updateParameters (bool designEqualiser) noexcept
{
    using namespace paramIndex;
    const auto trunc = [] (float v) { return (int)v; };
    const auto on = [] (float v) { return v > 0.5f; };

    // Oversampling choice and preamp grade.
    const int osSel = std::min (trunc (rawValue (oversampleMode)), 3);
    int factor = userFactors[(size_t)std::max (osSel, 0)];
    const bool bypassed = on (rawValue (preampBypass));
    const int type = trunc (rawValue (paramIndex::preampType));
    const bool preampActive = !bypassed && type != 0;
    const bool circuit = on (rawValue (preampCircuit));
    bool reducedOn = false;
    bool reducedAntiAlias = osSel <= 0;
    if (circuit)
    {
        const bool hqOn = on (rawValue (preampHQ));
        reducedOn = !hqOn && preampActive && reduced.hasTables();
        if (hqOn)
        {
            if (factor < 3)
                factor = 2;
            reducedAntiAlias = false;
        }
    }

    // Oversampling engine: a change of filter and a change of factor each reset it.
    const int fir = trunc (rawValue (oversampleFilter)) == 1 ? 1 : 0;
    if (multirate.fir != fir)
    {
        multirate.fir = fir;
        multirate.reset();
    }
    const int stage = stageForFactor (factor);
    if (multirate.stage != stage)
    {
        multirate.stage = stage;
        multirate.reset();
    }
    effectiveFactor.store (factor, std::memory_order_relaxed);

    // Preamp fields.
    const int pad = std::clamp (trunc (rawValue (preampPad)), 0, (int)padGains.size() - 1);
    const float gainDb = rawValue (preampGain) + padGains[(size_t)pad];
    preamp.type = type;
    preamp.gainDb = gainDb;
    preamp.bypass = bypassed;
    preamp.hq = circuit && !reducedOn;

    if (reducedOn)
        mapReduced (type, factor, reducedAntiAlias, gainDb);
    reduced.active = reducedOn;

    harmonics[0] = rawValue (harmonic2nd);
    harmonics[1] = rawValue (harmonic3rd);
    harmonics[2] = rawValue (harmonic4th);
    harmonics[3] = rawValue (harmonic5th);

    // Processing rate.
    const double rate = multirate.rate * dsp::MultirateEngine::factorOfStage (multirate.stage);
    const bool rateMoved = rate != eq.rate;
    eq.rate = rate;
    if (std::abs (rate - preamp.rate) >= 1e-6)
        preamp.setProcessingRate (rate);

    if (designEqualiser || rateMoved)
    {
        eq.applySettings (readEqualiserSettings());
        eq.publishSnapshot();
    }
}

void CorvaneProcessor::mapReduced (int type, int factor, bool antiAlias, float gainDb) noexcept
{
    const float g = decibelsToGain (gainDb);
    if (!reduced.active || type != reduced.lastType || factor != reduced.lastFactor)
    {
        // A new model starts at its gain without a ramp.
        reduced.select (type, factor, antiAlias);
        reduced.rampLength = (int)std::floor (factor * baseRate * 0.02);
        reduced.rampGain = reduced.rampTarget = g;
        reduced.rampLeft = 0;
    }

    if (approximatelyEqual (g, reduced.rampTarget))
        return;

    const float multiplier =
        reduced.rampLength > 0 ? std::exp ((std::log (std::abs (g)) - std::log (std::abs (reduced.rampGain)))
                                           / (float)reduced.rampLength)
                               : 0.0f;
    if (reduced.rampLength > 0 && std::isfinite (multiplier))
    {
        reduced.rampTarget = g;
        reduced.rampLeft = reduced.rampLength;
        reduced.rampMultiplier = multiplier;
    }
    else
    {
        // No ramp, or none that a geometric law can run (from or to silence): jump.
        reduced.rampGain = reduced.rampTarget = g;
        reduced.rampLeft = 0;
    }
}

dsp::EqSettings CorvaneProcessor::readEqualiserSettings() const noexcept
{
    using namespace paramIndex;
    using Band = dsp::AnalogEQ::Band;
    const auto trunc = [] (float v) { return (int)v; };
    const auto on = [] (float v) { return v > 0.5f; };

    dsp::EqSettings settings;
    auto& lc = settings.bands[Band::lowCut];
    lc.freqHz = rawValue (lcFreq);
    lc.q = rawValue (lcQ);
    lc.slope = trunc (rawValue (lcSlope));
    lc.mode = trunc (rawValue (lcMode));

    auto& hc = settings.bands[Band::highCut];
    hc.freqHz = rawValue (hcFreq);
    hc.q = rawValue (hcQ);
    hc.slope = trunc (rawValue (hcSlope));
    hc.mode = trunc (rawValue (hcMode));

    auto& low = settings.bands[Band::lowBand];
    low.freqHz = rawValue (lowFreq);
    low.gainDb = rawValue (lowGain);
    low.type = trunc (rawValue (lowType));
    low.mode = trunc (rawValue (lowMode));

    // The five parameters of a mid band follow each other: frequency, gain, Q, type, mode.
    static_assert (mid1Gain == mid1Freq + 1 && mid1Q == mid1Freq + 2 && mid1Type == mid1Freq + 3
                   && mid1Mode == mid1Freq + 4);
    static_assert (mid2Gain == mid2Freq + 1 && mid2Q == mid2Freq + 2 && mid2Type == mid2Freq + 3
                   && mid2Mode == mid2Freq + 4);
    const auto readMid = [&] (dsp::EqBandSettings& mid, std::size_t first)
    {
        mid.freqHz = rawValue (first);
        mid.gainDb = rawValue (first + 1);
        mid.q = rawValue (first + 2);
        mid.type = trunc (rawValue (first + 3));
        mid.mode = trunc (rawValue (first + 4));
    };
    readMid (settings.bands[Band::mid1], mid1Freq);
    readMid (settings.bands[Band::mid2], mid2Freq);

    auto& high = settings.bands[Band::highBand];
    high.freqHz = rawValue (highFreq);
    high.gainDb = rawValue (highGain);
    high.type = trunc (rawValue (highType));
    high.mode = trunc (rawValue (highMode));

    lc.bypass = on (rawValue (lcBypass));
    hc.bypass = on (rawValue (hcBypass));
    low.bypass = on (rawValue (lowBypass));
    settings.bands[Band::mid1].bypass = on (rawValue (mid1Bypass));
    settings.bands[Band::mid2].bypass = on (rawValue (mid2Bypass));
    high.bypass = on (rawValue (highBypass));
    return settings;
}

//==============================================================================================
void CorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A host that breaks its promise of at most the prepared block size gets the block in
    // prepared-size chunks, so the oversamplers and scratch buffers are never overrun.
    const int n = buffer.getNumSamples();
    const int chunk = preparedBlockSize > 0 ? preparedBlockSize : juce::jmax (n, 1);
    if (n <= chunk)
    {
        processChunk (buffer);
        return;
    }
    for (int start = 0; start < n; start += chunk)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin (chunk, n - start));
        processChunk (part);
    }
}

void CorvaneProcessor::processChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const bool designDue =
        n >= equaliserDesignInterval || samplesSinceEqualiserDesign >= equaliserDesignInterval;
    updateParameters (designDue);
    samplesSinceEqualiserDesign = designDue ? n : samplesSinceEqualiserDesign + n;

    const int m = buffer.getNumChannels();
    if (!buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), m); ++ch)
            buffer.clear (ch, 0, n);

    inputMeter.accumulate (buffer.getArrayOfReadPointers(), m, n);
    inputRing.push (buffer.getArrayOfReadPointers(), m, n);

    // The oversamplers were built for the channels the host block can carry; a block with more
    // gets only its first ones oversampled and processed.
    auto* os = multirate.current();
    const int osChannels = juce::jmin (m, multirate.numChannels);
    juce::dsp::AudioBlock<float> host (buffer.getArrayOfWritePointers(), (size_t)osChannels, (size_t)n);
    const bool oversampling = os != nullptr && preparedBlockSize > 0;
    // A non-finite input sample enters the upsampling filter's memory.
    bool finite = !oversampling || allFinite (host);
    juce::dsp::AudioBlock<float> working =
        oversampling ? os->processSamplesUp (juce::dsp::AudioBlock<const float> (host))
                     : juce::dsp::AudioBlock<float> (buffer);
    const int processed = juce::jmin ((int)working.getNumChannels(), 2);

    if (working.getNumSamples() > 0 && processed > 0)
    {
        runPreamp (working, processed);
        runEqualiser (working, processed);
        runHarmonics (working, processed);
    }

    if (oversampling)
    {
        // A non-finite sample that reached either filter's memory would carry into the next block
        // (up to its latency later): both filters start again from silence. The preamp and the
        // equaliser reset their own states at the end of the block.
        finite = finite && allFinite (working);
        os->processSamplesDown (host);
        if (!finite)
            os->reset();
    }

    const float gain = decibelsToGain (rawValue (paramIndex::outputGain));
    for (int ch = 0; ch < m; ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), gain, n);

    outputMeter.accumulate (buffer.getArrayOfReadPointers(), m, n);
    outputRing.push (buffer.getArrayOfReadPointers(), m, n);
}

void CorvaneProcessor::runPreamp (juce::dsp::AudioBlock<float>& block, int processed) noexcept
{
    const int N = (int)block.getNumSamples();
    float* channels[2] = {block.getChannelPointer (0), processed > 1 ? block.getChannelPointer (1) : nullptr};

    if (reduced.active)
    {
        reduced.processFrame (channels, processed, N);
        return;
    }
    preamp.process (channels, processed, N);
}

void CorvaneProcessor::runEqualiser (juce::dsp::AudioBlock<float>& block, int processed) noexcept
{
    const int N = (int)block.getNumSamples();
    if (processed >= 2 && eq.isAnyMidSide())
    {
        if (N > msScratchCapacity)
        {
            // Only reached when the scratch storage was not sized at preparation.
            msScratch.setSize (2, N, false, false, true);
            msScratchCapacity = N;
        }
        float* l = block.getChannelPointer (0);
        float* r = block.getChannelPointer (1);
        float* mid = msScratch.getWritePointer (0);
        float* side = msScratch.getWritePointer (1);
        for (int i = 0; i < N; ++i)
        {
            mid[i] = (l[i] + r[i]) * 0.5f;
            side[i] = (l[i] - r[i]) * 0.5f;
        }
        eq.applyChain (mid, N, 0, true);
        eq.applyChain (side, N, 1, false);
        for (int i = 0; i < N; ++i)
        {
            l[i] = mid[i] + side[i];
            r[i] = mid[i] - side[i];
        }
        return;
    }
    if (processed >= 2)
    {
        eq.applyStereo (block.getChannelPointer (0), block.getChannelPointer (1), N);
        return;
    }
    eq.applyChain (block.getChannelPointer (0), N, 0, true);
}

void CorvaneProcessor::runHarmonics (juce::dsp::AudioBlock<float>& block, int processed) noexcept
{
    const float h2 = harmonics[0], h3 = harmonics[1], h4 = harmonics[2], h5 = harmonics[3];
    if (h2 == 0.0f && h3 == 0.0f && h4 == 0.0f && h5 == 0.0f)
        return;
    const int N = (int)block.getNumSamples();
    for (int ch = 0; ch < processed; ++ch)
    {
        float* x = block.getChannelPointer ((size_t)ch);
        for (int i = 0; i < N; ++i)
        {
            const float c = juce::jlimit (-1.0f, 1.0f, x[i]);
            const float c2 = c * c;
            const float c3 = c2 * c;
            float t = h3 * c3 + h2 * c * std::abs (c);
            t = t + h4 * std::abs (c) * c3;
            t = t + h5 * (c3 * c2);
            x[i] = std::tanh (6.0f * t + x[i]);
        }
    }
}

//==============================================================================================
void CorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pluginState::write (apvts.copyState(), destData);
}
void CorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool CorvaneProcessor::restoreState (const void* data, int sizeInBytes)
{
    const auto document = pluginState::read (data, sizeInBytes);
    if (!document.has_value())
        return false;
    const auto& root = document->root;
    if (!juce::String (root.tag).equalsIgnoreCase (apvts.state.getType().toString()))
        return false;

    // The new tree: the root's attributes as root properties in text order, then exactly one
    // "PARAM" child per parameter in the order the current tree holds them. Other children and
    // other attributes of "PARAM" children are not kept.
    juce::ValueTree tree (apvts.state.getType());
    for (const auto& a : root.attributes)
        tree.setProperty (juce::Identifier (a.name),
                          juce::String::fromUTF8 (a.value.data(), (int)a.value.size()), nullptr);

    // The first "PARAM" child with an ID is that parameter's child; later ones are ignored.
    std::unordered_map<std::string_view, const std::string*> values;
    for (const auto& child : document->children)
        if (child.tag == "PARAM")
            if (const auto* id = child.find ("id"))
                values.try_emplace (*id, child.find ("value"));

    // Each parameter takes the finite number its child carries, clamped to its range, or else
    // keeps its current value. A new value is set so that the value the parameter then holds
    // loads back exactly (settingFor). The tree carries the values the parameters will hold, so
    // that connecting it changes nothing and the next save writes what is live.
    struct Change
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
    };
    std::vector<Change> changes;
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
    auto addChild = [&] (const juce::String& id)
    {
        auto* parameter = apvts.getParameter (id);
        if (parameter == nullptr || tree.getChildWithProperty (idKey, id).isValid())
            return;

        float value = apvts.getRawParameterValue (id)->load();
        if (const auto found = values.find (id.toStdString());
            found != values.end() && found->second != nullptr)
        {
            if (const auto number = pluginState::parseNumber (*found->second))
            {
                const auto& range = parameter->getNormalisableRange();
                if ((float)juce::jlimit ((double)range.start, (double)range.end, *number) != value)
                {
                    const auto setting = pluginState::settingFor (*parameter, *number);
                    changes.push_back ({parameter, setting.normalised});
                    value = setting.value;
                }
            }
        }

        juce::ValueTree child (paramType);
        child.setProperty (idKey, id, nullptr);
        child.setProperty (valueKey, (double)value, nullptr);
        tree.appendChild (child, nullptr);
    };
    for (const auto& child : apvts.state)
        if (child.hasType (paramType))
            addChild (child.getProperty (idKey).toString());
    for (auto* id : paramIds::all)
        addChild (id);

    // The save escapes what the text held literally ('"' as &quot;, a line feed as &#10;, a
    // character outside ASCII as a numeric reference), so a text under the limit can save one
    // over it. Such a state is rejected before anything changes: every state that loads saves a
    // state that loads.
    if (pluginState::savedTextBytes (tree) > stateXml::maxTextBytes)
        return false;

    for (const auto& change : changes)
        change.parameter->setValueNotifyingHost (change.normalised);
    apvts.replaceState (tree);
    return true;
}
