// Coverage-guided fuzz target for the plug-in state loader (CorvaneProcessor::setStateInformation).
//
// One processor, prepared once at 48 kHz for 64-sample blocks. For every input: reset every
// parameter to its default with the preamp off and remove every preference, load the input, then
// check that
//   - a rejected input changed nothing (the saved state has the same bytes as before);
//   - every parameter is finite and within its range, and one processed block is finite;
//   - for a loaded input: every saved PARAM value equals the live value, and after another reset
//     the saved state loads again and saves the same bytes.
// A failed check prints what failed and aborts, which libFuzzer reports as a crash.
//
// Built with clang and -fsanitize=fuzzer this is a libFuzzer target; otherwise StateReplay.cpp
// supplies a main that runs the same checks over the files and folders given to it.

#include "fuzz/StateFuzz.h"

#include "engine/CorvaneProcessor.h"
#include "engine/FloatCompare.h"
#include "engine/PluginState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what, const char* detail = "")
{
    std::fprintf (stderr, "state fuzz check failed: %s %s\n", what, detail);
    std::fflush (stderr);
    std::abort();
}

class Harness
{
public:
    Harness()
    {
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void run (const std::uint8_t* data, std::size_t size)
    {
        reset();
        const auto before = save();
        const bool loaded = processor.restoreState (data, (int)std::min<std::size_t> (size, 0x7fffffff));
        const auto after = save();

        checkParameters();
        processOneBlock();
        if (!loaded)
        {
            if (after != before)
                fail ("a rejected input changed the state");
            return;
        }

        // What is saved is what is live.
        const auto document = pluginState::read (after.getData(), (int)after.getSize());
        if (!document.has_value())
            fail ("the loader rejects its own save");
        std::size_t params = 0;
        for (const auto& child : document->children)
        {
            const auto* id = child.find ("id");
            const auto* value = child.find ("value");
            if (child.tag != "PARAM" || id == nullptr || value == nullptr)
                fail ("the save holds a child other than PARAM id value");
            const auto number = pluginState::parseNumber (*value);
            auto* raw = processor.apvts.getRawParameterValue (juce::String (*id));
            if (raw == nullptr || !number.has_value() || !exactlyEqual ((float)*number, raw->load()))
                fail ("a saved value differs from the live value of", id->c_str());
            ++params;
        }
        if (params != paramIds::all.size())
            fail ("the save does not hold one PARAM per parameter");

        // Save -> load -> save gives the same bytes.
        reset();
        if (!processor.restoreState (after.getData(), (int)after.getSize()))
            fail ("a saved state was rejected");
        checkParameters();
        if (save() != after)
            fail ("save -> load -> save changed the bytes");
    }

private:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 64;

    juce::ScopedJuceInitialiser_GUI juce;
    CorvaneProcessor processor;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
    juce::MemoryBlock scratch;

    void reset()
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        auto* preampType = processor.apvts.getParameter (paramIds::preampType);
        preampType->setValueNotifyingHost (preampType->convertTo0to1 (0.0f));
        processor.apvts.state.removeAllProperties (nullptr);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void checkParameters()
    {
        for (auto* id : paramIds::all)
        {
            const float v = processor.apvts.getRawParameterValue (id)->load();
            const auto& range = processor.apvts.getParameter (id)->getNormalisableRange();
            if (!std::isfinite (v) || v < range.start || v > range.end)
                fail ("a parameter is not finite or out of range:", id);
        }
    }

    void processOneBlock()
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * (float)std::sin (0.13 * (i + 17 * c)));
        processor.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite (buffer.getSample (c, i)))
                    fail ("a processed sample is not finite");
    }
};

Harness& harness()
{
    static Harness h;
    return h;
}
} // namespace

void stateFuzz::writeSeeds (const char* folder)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    dir.createDirectory();
    auto writeBytes = [&] (const juce::String& name, const void* data, std::size_t size)
    { dir.getChildFile (name).replaceWithData (data, size); };
    auto writeText = [&] (const juce::String& name, const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int)pluginState::magic);
        out.writeInt ((int)text.size() + 1);
        out.write (text.data(), text.size());
        out.writeByte (0);
        writeBytes (name, out.getData(), out.getDataSize());
    };

    // The default state and every parameter at each end of its range, as the processor saves them.
    auto processor = std::make_unique<CorvaneProcessor>();
    auto writeState = [&] (const juce::String& name)
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        writeBytes (name, block.getData(), block.getSize());
    };
    writeState ("default");
    for (auto* id : paramIds::all)
    {
        auto* parameter = processor->apvts.getParameter (id);
        const auto initial = parameter->getValue();
        parameter->setValueNotifyingHost (0.0f);
        writeState (juce::String (id) + "-min");
        parameter->setValueNotifyingHost (1.0f);
        writeState (juce::String (id) + "-max");
        parameter->setValueNotifyingHost (initial);
    }

    // Blocks that once hung, crashed or corrupted the loader.
    auto repeat = [] (const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const unsigned char processingInstruction[] = {0x56, 0x43, 0x32, 0x21, 9,   0,   0,   0, '<',
                                                   'a',  '>',  '<',  '?',  '?', '>', 'u', 0};
    writeBytes ("bad-processing-instruction", processingInstruction, sizeof (processingInstruction));
    const unsigned char openReference[] = {0x56, 0x43, 0x32, 0x21, 7,   0,   0, 0,
                                           '<',  'a',  '>',  '&',  '#', 'x', 0};
    writeBytes ("bad-open-reference", openReference, sizeof (openReference));
    writeText ("bad-processing-instruction-in-root", "<Parameters><?\?>x</Parameters>");
    writeText ("bad-duplicated-param-nan", "<Parameters><PARAM id=\"harmonic2nd\" value=\"0\"/><PARAM "
                                           "id=\"harmonic2nd\" value=\"nan\"/></Parameters>");
    writeText ("bad-clamped-values",
               "<Parameters><PARAM id=\"lcFreq\" value=\"5\"/><PARAM id=\"preampHQ\" value=\"7\"/>"
               "<PARAM id=\"harmonic2nd\" value=\"-3\"/></Parameters>");
    writeText ("bad-duplicated-attribute",
               "<Parameters><PARAM id=\"lowFreq\" value=\"abc\" value=\"0.0\"/></Parameters>");
    writeText ("bad-log-drift", "<Parameters><PARAM id=\"lcFreq\" value=\"234.544922\"/></Parameters>");
    writeText ("bad-quote-then-nesting", "<R><a \"" + repeat ("<b>", 200));
    writeText ("bad-nesting", "<Parameters>" + repeat ("<b>", 100) + repeat ("</b>", 100) + "</Parameters>");
    writeText ("bad-overlong-utf8",
               "<Parameters><PARAM id=\"outputGain\" value=\"5\"/><X\xc0\xb2/></Parameters>");
    std::string manyAttributes = "<Parameters";
    for (int i = 0; i < 300; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";
    writeText ("bad-many-attributes", manyAttributes + "/>");
    writeText ("dense-references",
               "<Parameters lookTable=\"" + repeat ("&amp;&lt;&#10;&#x1F39B;", 50) + "\"/>");
    writeText ("unknown-element",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters glow=\"on\">"
               "<PARAM id=\"outputGain\" value=\"5\" x=\"1\"/><X a='1'><Y/>text &amp; more</X></Parameters>");
}

// The harness (the framework and a prepared processor, several seconds) is built before the
// first input, so that no input, in any fork job, is charged for it.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    harness().run (data, size);
    return 0;
}
