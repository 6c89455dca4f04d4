#include "editor/Theme.h"

namespace Theme
{
Palette palette()
{
    return {editorTop,  editorBottom, panelTop, panelBottom, textDark, textMid,
            faceAccent, bgFill,       border,   titleBar,    rail,     footerText};
}

void setPalette (const Palette& colours)
{
    editorTop = colours[0];
    editorBottom = colours[1];
    panelTop = colours[2];
    panelBottom = colours[3];
    textDark = colours[4];
    textMid = colours[5];
    faceAccent = colours[6];
    bgFill = colours[7];
    border = colours[8];
    titleBar = colours[9];
    rail = colours[10];
    footerText = colours[11];
}
} // namespace Theme
