#include "mirrak/Look.h"

#include "mirrak/ColourText.h"
#include "mirrak/Faceplates.h"
#include "mirrak/KnobStyles.h"

namespace mirrak
{

bool validLook (const Look& look)
{
    return !look.parameter.empty() && !look.choice.empty()
           && (look.colour.empty() || isColourText (look.colour))
           && (look.style.empty() || findStyle (look.style) != nullptr)
           && (look.plate.empty() || findFaceplate (look.plate) != nullptr)
           && (look.faceplate.empty() || findFaceplate (look.faceplate) != nullptr);
}

} // namespace mirrak
