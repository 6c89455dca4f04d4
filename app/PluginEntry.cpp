#include "editor/CorvaneEditor.h"
#include "engine/CorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The editor is built in its own folder; the engine never includes it. An exception from the
// editor's constructor frees the memory and passes to the caller.
juce::AudioProcessorEditor* CorvaneProcessor::createEditor()
{
    return new CorvaneEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvaneProcessor();
}
