// Test helper: reads and edits the plug-in state that the standalone application keeps under
// "filterState" in its settings file.
//   state_tool get SETTINGS PARAM_ID          prints the parameter's value in the saved state
//   state_tool set SETTINGS PARAM_ID VALUE    changes it (starting from the saved state if any)
#include <CorvaneProcessor.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int run (const juce::StringArray& args)
{
    if (args.size() < 3 || (args[0] != "get" && args[0] != "set") || (args[0] == "set" && args.size() < 4))
    {
        std::cerr << "usage: state_tool get|set SETTINGS PARAM_ID [VALUE]\n";
        return 2;
    }
    const juce::File file (args[1]);
    auto settings = juce::parseXML (file);
    if (settings == nullptr)
        settings = std::make_unique<juce::XmlElement> ("PROPERTIES");

    auto* entry = settings->getChildByAttribute ("name", "filterState");
    auto processor = std::make_unique<CorvaneProcessor>();
    if (entry != nullptr)
    {
        juce::MemoryBlock data;
        if (! data.fromBase64Encoding (entry->getStringAttribute ("val")) || data.getSize() == 0)
        {
            std::cerr << "state_tool: filterState is not readable\n";
            return 1;
        }
        processor->setStateInformation (data.getData(), (int) data.getSize());
    }
    auto* param = processor->apvts.getParameter (args[2]);
    if (param == nullptr)
    {
        std::cerr << "state_tool: no parameter " << args[2] << "\n";
        return 2;
    }

    if (args[0] == "get")
    {
        if (entry == nullptr)
        {
            std::cerr << "state_tool: no filterState in " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << param->convertFrom0to1 (param->getValue()) << "\n";
        return 0;
    }

    param->setValueNotifyingHost (param->convertTo0to1 (args[3].getFloatValue()));
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    if (entry == nullptr)
    {
        entry = settings->createNewChildElement ("VALUE");
        entry->setAttribute ("name", "filterState");
    }
    entry->setAttribute ("val", data.toBase64Encoding());
    return settings->writeTo (file) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
