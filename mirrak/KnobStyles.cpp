#include "mirrak/KnobStyles.h"

namespace mirrak
{
const std::array<KnobStyle, 47> knobStyles{{
    {0, "Brit", "console", "Black fluted grip, large coloured flat cap, recessed white pointer"},
    {1, "N", "", "Chrome collar, grey fluted grip, flat cap, dotted scale ring"},
    {2, "A", "",
     "Flared silver crown with a large flat matte cap (any colour, dark for charcoal), dotted ring"},
    {3, "FS", "", "Pale-grey skirt, coloured cap, black pointer line"},
    {4, "Mtl", "metal", "Knurled aluminium body, brushed top, dark pointer line"},
    {5, "Wd", "", "Turned wooden knob, grain, inlaid pointer line"},
    {6, "Bk", "bakelite", "Black bakelite teardrop pointer over a ribbed base"},
    {7, "Pie", "", "White serrated pie-crust skirt, black cap, pointer line"},
    {8, "Snk", "", "Matte black cylinder, fixed tick ring, pointer line"},
    {9, "Slv", "ivory", "Silver-grey cylinder, dark skirt ring with dots, black pointer"},
    {10, "Rd", "", "Round black body, coloured cap, tick ring"},
    {11, "Ptr", "", "Flat-top silver pointer knob (tapered), dark pointer line"},
    {12, "Dm", "", "Chunky glossy domed cap in the item colour, pointer dot"},
    {13, "Sq", "", "Square rounded keycap with a dished top and legend line"},
    {14, "Seg", "", "Digital: dark cylinder inside a lit segmented arc (last segments red)"},
    {15, "Vfd", "", "Digital: phosphor-glass disc with a vector fan of lit lines"},
    {16, "Cyb", "", "Digital: chamfered dark frame, glowing outline, notched ring"},
    {17, "Fat", "", "Large black skirt with a thick white pointer running to the edge"},
    {18, "Pag", "", "Black ribbed octagonal bakelite with a glossy centre dome"},
    {19, "Lvr", "", "Black bar lever selector on a round hub"},
    {20, "Tab", "", "Small black body with a short tab pointer"},
    {21, "Wh", "", "Black knurled skirt with a white cap and black line"},
    {22, "Knl", "", "Dark knurled body with a brushed aluminium cap and pointer"},
    {23, "Skt", "", "Black skirt with a bright pointer line running down its side"},
    {24, "Rib", "", "Large ribbed knob moulded in the item colour"},
    {25, "Chr", "", "Chrome skirt, glossy dark cap, white pointer, dotted ring"},
    {26, "Arc", "", "Digital: continuous lit arc band (amber to red) around a dark cap"},
    {27, "Brg", "", "Digital: rising bar-graph arc, bars grow with value"},
    {28, "Neo", "", "Digital: thin neon ring with glowing value arc and dot"},
    {29, "Hex", "", "Digital: hexagon frame with tinted glass and pointer"},
    {30, "Yel", "", "Digital: rugged rounded chassis frame in the item colour, black screen, cyan pointer"},
    {31, "Key", "", "Round dished keycap with a coloured legend"},
    {32, "Brz", "", "Polished brass knurled knob, black pointer"},
    {33, "Chk", "", "Black chicken-head pointer knob with a white line"},
    {34, "Ivr", "", "Cream bakelite fluted knob, dark pointer"},
    {35, "Mpl", "", "Light maple wooden knob with inlaid pointer"},
    {36, "Led", "", "Digital: dark cylinder inside a ring of lit LED dots"},
    {37, "Dbl", "", "Stacked two-tier knob: silver outer ring, black inner knob"},
    {38, "Mini", "", "Small trimmer knob with a white slot and tick ring"},
    {39, "Tl", "", "Tall black knurled knob with a white line"},
    {40, "Glw", "", "Neon: dark glass disc, glowing value ring and glowing pointer"},
    {41, "Grd", "", "Neon: perspective-grid face with a glowing pointer and dotted ring"},
    {42, "Dsh", "", "Dash: ramp of bars filling to the value with a needle"},
    {43, "Mic", "", "Translucent crown pointer knob in the item colour with a white indicator, dotted ring"},
    {44, "Ebn", "", "Ebony wood knob with a brass cap and an inlaid pointer line"},
    {45, "Wnt", "", "Walnut wood top inside a chrome collar, pointer line"},
    {46, "Rck", "",
     "Small black rack-unit knob: fluted skirt, satin top, soft contact shadow, bright pointer line"},
}};

const KnobStyle* findStyle (std::string_view name)
{
    constexpr std::string_view flatPrefix = "flat_";
    if (name.starts_with (flatPrefix))
        name.remove_prefix (flatPrefix.size());
    else if (name == "flat")
        name = "Brit";

    for (const auto& row : knobStyles)
    {
        if (name == row.code)
            return &row;
        const std::string_view alias = row.alias;
        if (!alias.empty() && name == alias)
            return &row;
    }
    return nullptr;
}
} // namespace mirrak
