#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mirrak
{

/**
    A named editor palette: the twelve palette colours of the editor's theme, as 0xAARRGGBB, and
    the panel finish code its panels are drawn with (1 brushed, 2 grain, 3 scan lines, 4 hazard
    stripes, 5 grid, 6 neon edge, 7 horizon grid, 0 none).
*/
struct Faceplate
{
    std::string_view name;  ///< the key looks tables use; compared exactly
    std::string_view label; ///< description only, never a key
    std::uint32_t editorTop;
    std::uint32_t editorBottom;
    std::uint32_t panelTop;
    std::uint32_t panelBottom;
    std::uint32_t textDark;
    std::uint32_t textMid;
    std::uint32_t faceAccent;
    std::uint32_t bgFill;
    std::uint32_t border;
    std::uint32_t titleBar;
    std::uint32_t rail;
    std::uint32_t footerText;
    int finish;
};

/** The 40 faceplates, searched by name. */
extern const std::array<Faceplate, 40> faceplates;

/** The faceplate with exactly this name (case-sensitive; labels are not searched), or null. */
const Faceplate* findFaceplate (std::string_view name) noexcept;

} // namespace mirrak
