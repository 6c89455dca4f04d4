#include "mirrak/juce_adapter/DrawingSwitches.h"

namespace mirrak::juce_adapter
{
bool useFlatKnobs = false;

namespace retro
{
bool glowEnabled = true;
} // namespace retro
} // namespace mirrak::juce_adapter
