#pragma once

#include "editor/Theme.h"

#include "mirrak/Faceplates.h"
#include "mirrak/Look.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <string_view>

/**
    The parts of the editor's look logic that need no widget: the look mode, faceplate lookups
    with their fallbacks, a look row's colour and plate, palette snapshots and their blending, and
    the fade's position and easing. Message thread only (showPalette writes Theme).
*/
namespace LookLogic
{
/** How the "lookTrigger" preference drives the look. */
enum class Mode
{
    control,   ///< "control": each section follows its trigger's looks row
    faceplate, ///< "faceplate": the preamp type's row picks the editor palette; no section looks
    none       ///< anything else: default accents and styles, "lookPlate" on every section
};

/** "control" and "faceplate" give their modes (exact, case-sensitive); anything else none. */
Mode modeOf (const juce::String& lookTrigger) noexcept;

/** The twelve palette colours in palette order (editorTop ... footerText), then a finish code. */
struct PaletteSnapshot
{
    Theme::Palette colours{};
    int finish = 0;

    bool operator== (const PaletteSnapshot&) const = default;
};

/** Theme's current palette and panelFinish. */
PaletteSnapshot currentPalette();

/** A faceplate's twelve colours and finish. */
PaletteSnapshot paletteOf (const mirrak::Faceplate& face);

/** Writes Theme's palette as the blend of from and to at t (juce::Colour::interpolatedWith: t 0
    gives from, t 1 gives to exactly) and panelFinish as from's finish while t < 0.5, else to's. */
void showPalette (const PaletteSnapshot& from, const PaletteSnapshot& to, float t);

/** The finish shown at eased position t: the "from" finish below the half-way point. */
constexpr int finishAt (int from, int to, float t) noexcept
{
    return t < 0.5f ? from : to;
}

/** A section plate's colours: panel top, panel bottom, text dark, text mid. */
using PlateColours = std::array<juce::Colour, 4>;

/** The plate colours of a faceplate. */
PlateColours plateColoursOf (const mirrak::Faceplate& face);

/** The four blends of from and to at t, in order. */
PlateColours blend (const PlateColours& from, const PlateColours& to, float t);

/** The faceplate named exactly name; the first faceplate ("Graphite") when none is. */
const mirrak::Faceplate& faceplateOrFirst (std::string_view name) noexcept;

/**
    The editor's base faceplate: the faceplate named lookFaceplate (the preference, "Graphite"
    when absent), except in faceplate mode, where a non-empty faceplate cell of the preamp type's
    current row wins. A name that matches no faceplate gives the first one.
*/
const mirrak::Faceplate& baseFaceplate (Mode mode, const juce::String& lookFaceplate,
                                        const mirrak::Look* preampRow) noexcept;

/** The opaque colour of a row's "#RRGGBB" cell; none without a row or with an empty cell. */
std::optional<juce::Colour> lookColour (const mirrak::Look* row);

/**
    A section's plate after the look is applied: the row's plate cell when it is not empty (no
    plate when it names no faceplate); otherwise none in faceplate mode, and in the other modes the
    faceplate named by lookPlate (none when it is empty or names no faceplate).
*/
const mirrak::Faceplate* plateAfter (Mode mode, const mirrak::Look* row,
                                     const juce::String& lookPlate) noexcept;

/** The current choice name of a choice parameter (its value rounded to the nearest index); empty
    when the parameter is missing, is not a choice parameter, or the index lies outside the list. */
juce::String currentChoice (const juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId);

/** Ticks of one fade; at 60 Hz a fade takes a quarter of a second. */
constexpr int fadeTicks = 15;

/** The linear fade position after one more tick: position + 1/15, clamped to 1. Fifteen ticks
    from 0 reach exactly 1 in single precision. */
constexpr float advanceFade (float position) noexcept
{
    const float next = position + 1.0f / static_cast<float> (fadeTicks);
    return next < 1.0f ? next : 1.0f;
}

/** The eased fade position f f (3 - 2 f): 0 at 0, 1 at 1, flat at both ends. */
constexpr float eased (float f) noexcept
{
    return f * f * (3.0f - 2.0f * f);
}
} // namespace LookLogic
