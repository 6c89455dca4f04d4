// Test helper: reads and edits the plug-in state that the standalone application keeps under
// "filterState" in its settings file.
//   state_tool get SETTINGS PARAM_ID          prints the parameter's value in the saved state
//   state_tool set SETTINGS PARAM_ID VALUE    changes it (starting from the saved state if any)
//   state_tool getpref SETTINGS KEY           prints the editor preference KEY (a root property)
//   state_tool setpref SETTINGS KEY VALUE     sets it as text (a size key as an integer)
#include "engine/CorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int run (const juce::StringArray& args)
{
    const bool isGet = args[0] == "get" || args[0] == "getpref";
    const bool isSet = args[0] == "set" || args[0] == "setpref";
    const bool isPref = args[0].endsWith ("pref");
    if (args.size() < 3 || !(isGet || isSet) || (isSet && args.size() < 4))
    {
        std::cerr << "usage: state_tool get|set|getpref|setpref SETTINGS ID [VALUE]\n";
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
        if (!data.fromBase64Encoding (entry->getStringAttribute ("val")) || data.getSize() == 0)
        {
            std::cerr << "state_tool: filterState is not readable\n";
            return 1;
        }
        processor->setStateInformation (data.getData(), (int)data.getSize());
    }
    if (isPref)
    {
        const juce::Identifier key (args[2]);
        auto& state = processor->apvts.state;
        if (isGet)
        {
            if (entry == nullptr || !state.hasProperty (key))
            {
                std::cerr << "state_tool: no preference " << args[2] << "\n";
                return 1;
            }
            std::cout << state.getProperty (key).toString() << "\n";
            return 0;
        }
        if (args[2].startsWith ("consoleEditor") && args[3].containsOnly ("-0123456789"))
            state.setProperty (key, args[3].getIntValue(), nullptr);
        else
            state.setProperty (key, args[3], nullptr);
    }
    auto* param = isPref ? nullptr : processor->apvts.getParameter (args[2]);
    if (!isPref && param == nullptr)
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

    if (param != nullptr)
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
