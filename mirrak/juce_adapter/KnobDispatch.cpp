#include "mirrak/juce_adapter/KnobDispatch.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"

#include "mirrak/KnobStyles.h"
#include "mirrak/knobs/KnobContext.h"

#include <string>

namespace mirrak::juce_adapter
{
KnobDispatch resolveKnobStyle (const juce::String& styleText)
{
    const bool flat = useFlatKnobs || styleText.startsWith ("flat_") || styleText == "flat";

    // findStyle removes the "flat_" prefix and maps "flat" itself.
    const std::string name = styleText.toStdString();
    const auto* row = findStyle (name);
    if (row == nullptr)
        return {flat, 0};

    const auto index = static_cast<std::size_t> (row->id);
    const bool drawn = flat ? knobs_flat::drawers[index] != nullptr : knobs::drawers[index] != nullptr;
    return {flat, drawn ? row->id : 0};
}
} // namespace mirrak::juce_adapter
