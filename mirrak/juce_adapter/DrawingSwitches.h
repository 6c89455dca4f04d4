#pragma once

// Process-wide drawing switches. Written only by the editor's construction (from the "flatKnobs"
// and "glow" preferences), read by the drawing code; both on the message thread.
namespace mirrak::juce_adapter
{
/** Selects the flat knob drawers instead of the shaded ones; false at program start. */
extern bool useFlatKnobs;

namespace retro
{
/** Enables the halos and highlights of glowing strokes; true at program start. */
extern bool glowEnabled;
} // namespace retro
} // namespace mirrak::juce_adapter
