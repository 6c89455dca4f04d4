#include "editor/LookLogic.h"

namespace LookLogic
{
Mode modeOf (const juce::String& lookTrigger) noexcept
{
    if (lookTrigger == "control")
        return Mode::control;
    if (lookTrigger == "faceplate")
        return Mode::faceplate;
    return Mode::none;
}

PaletteSnapshot currentPalette()
{
    return {Theme::palette(), Theme::panelFinish};
}

PaletteSnapshot paletteOf (const mirrak::Faceplate& f)
{
    const auto c = [] (std::uint32_t argb) { return juce::Colour (argb); };
    return {{c (f.editorTop), c (f.editorBottom), c (f.panelTop), c (f.panelBottom), c (f.textDark),
             c (f.textMid), c (f.faceAccent), c (f.bgFill), c (f.border), c (f.titleBar), c (f.rail),
             c (f.footerText)},
            f.finish};
}

void showPalette (const PaletteSnapshot& from, const PaletteSnapshot& to, float t)
{
    Theme::Palette shown;
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = from.colours[i].interpolatedWith (to.colours[i], t);
    Theme::setPalette (shown);
    Theme::panelFinish = finishAt (from.finish, to.finish, t);
}

PlateColours plateColoursOf (const mirrak::Faceplate& f)
{
    return {juce::Colour (f.panelTop), juce::Colour (f.panelBottom), juce::Colour (f.textDark),
            juce::Colour (f.textMid)};
}

PlateColours blend (const PlateColours& from, const PlateColours& to, float t)
{
    PlateColours result;
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = from[i].interpolatedWith (to[i], t);
    return result;
}

const mirrak::Faceplate& faceplateOrFirst (std::string_view name) noexcept
{
    if (const auto* face = mirrak::findFaceplate (name))
        return *face;
    return mirrak::faceplates.front();
}

const mirrak::Faceplate& baseFaceplate (Mode mode, const juce::String& lookFaceplate,
                                        const mirrak::Look* preampRow) noexcept
{
    if (mode == Mode::faceplate && preampRow != nullptr && !preampRow->faceplate.empty())
        return faceplateOrFirst (preampRow->faceplate);
    return faceplateOrFirst (lookFaceplate.toStdString());
}

std::optional<juce::Colour> lookColour (const mirrak::Look* row)
{
    if (row == nullptr || row->colour.empty())
        return std::nullopt;
    // The cell is "#RRGGBB" (the looks reader accepts nothing else): read as opaque ffRRGGBB.
    return juce::Colour::fromString (juce::String ("ff") + juce::String (row->colour.substr (1)));
}

const mirrak::Faceplate* plateAfter (Mode mode, const mirrak::Look* row,
                                     const juce::String& lookPlate) noexcept
{
    if (row != nullptr && !row->plate.empty())
        return mirrak::findFaceplate (row->plate);
    if (mode == Mode::faceplate || lookPlate.isEmpty())
        return nullptr;
    return mirrak::findFaceplate (lookPlate.toStdString());
}

juce::String currentChoice (const juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId)
{
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (apvts.getParameter (parameterId));
    if (choice == nullptr)
        return {};
    const int index = choice->getIndex();
    return juce::isPositiveAndBelow (index, choice->choices.size()) ? choice->choices[index] : juce::String();
}
} // namespace LookLogic
