// The look logic that needs no widget: the built-in looks rows, the look mode, faceplate and plate
// choice with their fallbacks, a row's colour, the current choice of a trigger, palette blending
// and the fade's position and easing.

#include "tests/editor/EditorFixture.h"

#include "tests/editor/LookTestSupport.h"

#include "editor/LookLogic.h"
#include "editor/LookTriggers.h"

#include "mirrak/EmbeddedTables.h"
#include "mirrak/LookTable.h"

#include <cmath>
#include <string>

using namespace looktest;

using LookRows = EditorFixture;

TEST_F (LookRows, BuiltInRowsAreTheTriggersChoicesInOrderAndMatchTheEmbeddedText)
{
    // The pairs: each trigger in the seeding order with every choice the parameter offers.
    const char* triggers[] = {"lowType", "mid1Type", "mid2Type",  "highType",
                              "lcSlope", "hcSlope",  "preampType"};
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto* id : triggers)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (proc->apvts.getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        for (const auto& name : choice->choices)
            expected.emplace_back (id, name.toStdString());
    }
    ASSERT_EQ (expected.size(), 25u);

    const auto rows = LookTriggers::rows();
    ASSERT_EQ (rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rows[i].parameter, expected[i].first);
        EXPECT_EQ (rows[i].choice, expected[i].second);
        EXPECT_TRUE (mirrak::validLook (rows[i]));
    }

    // Merging the embedded text replaces every row in place and adds none.
    mirrak::LookTable table (rows);
    table.fromCsv (mirrak::embedded::looksText);
    ASSERT_EQ (table.rows().size(), 25u);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].parameter + " " + rows[i].choice);
        EXPECT_EQ (table.rows()[i].parameter, rows[i].parameter);
        EXPECT_EQ (table.rows()[i].choice, rows[i].choice);
    }
    // A null cell reads as an empty text: "Off" has no plate, the band rows no faceplate.
    EXPECT_EQ (rows[20].choice, "Off");
    EXPECT_EQ (rows[20].plate, "");
    EXPECT_EQ (rows[0].faceplate, "");
}

TEST (LookLogic, ModeFromTheTriggerPreference)
{
    using M = LookLogic::Mode;
    const std::pair<const char*, M> cases[] = {{"control", M::control}, {"faceplate", M::faceplate},
                                               {"Control", M::none},    {"control ", M::none},
                                               {"", M::none},           {"off", M::none},
                                               {"FACEPLATE", M::none}};
    for (const auto& [text, mode] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (LookLogic::modeOf (text), mode);
    }
}

TEST (LookLogic, BaseFaceplateAndSectionPlateWithTheirFallbacks)
{
    using M = LookLogic::Mode;
    const mirrak::Look navyRow{"preampType", "N-Type", "#A32323", "Navy", "Mic", "Marine"};
    const mirrak::Look noFaceRow{"preampType", "Off", "#7A7F82", "", "Snk", ""};
    struct BaseCase
    {
        M mode;
        const char* lookFaceplate;
        const mirrak::Look* row;
        std::string_view expected;
    };
    const BaseCase bases[] = {
        {M::control, "Graphite", &navyRow, "Graphite"}, // only faceplate mode reads the row
        {M::control, "Silver", nullptr, "Silver"},
        {M::none, "Steel", &navyRow, "Steel"},
        {M::faceplate, "Silver", &navyRow, "Navy"},
        {M::faceplate, "Silver", &noFaceRow, "Silver"}, // empty cell: the preference
        {M::faceplate, "Silver", nullptr, "Silver"},
        {M::control, "silver", nullptr, "Graphite"},      // names are case-sensitive
        {M::control, "Matte black", nullptr, "Graphite"}, // a label is not a name
        {M::control, "", nullptr, "Graphite"},
    };
    for (const auto& c : bases)
    {
        SCOPED_TRACE (juce::String (c.lookFaceplate) + " mode " + juce::String (static_cast<int> (c.mode)));
        EXPECT_EQ (LookLogic::baseFaceplate (c.mode, c.lookFaceplate, c.row).name, c.expected);
    }

    const mirrak::Look plateRow{"lowType", "Bax-EQ", "#FFFFFF", "", "Slv", "Black"};
    const mirrak::Look emptyPlateRow{"lowType", "Bax-EQ", "#FFFFFF", "", "Slv", ""};
    const mirrak::Look strayPlateRow{"lowType", "Bax-EQ", "#FFFFFF", "", "Slv", "Nowhere"};
    struct PlateCase
    {
        M mode;
        const mirrak::Look* row;
        const char* lookPlate;
        const char* expected; // null: no plate
    };
    const PlateCase plates[] = {
        {M::control, &plateRow, "Steel", "Black"},      // the row's plate wins
        {M::control, &emptyPlateRow, "Steel", "Steel"}, // empty cell: lookPlate
        {M::control, &emptyPlateRow, "", nullptr},
        {M::control, nullptr, "Steel", "Steel"},
        {M::none, nullptr, "Steel", "Steel"},
        {M::none, nullptr, "steel", nullptr},           // names no faceplate: no plate
        {M::faceplate, nullptr, "Steel", nullptr},      // faceplate mode ignores lookPlate
        {M::control, &strayPlateRow, "Steel", nullptr}, // no fallback from a row's plate
    };
    for (std::size_t i = 0; i < std::size (plates); ++i)
    {
        SCOPED_TRACE (i);
        const auto* plate = LookLogic::plateAfter (plates[i].mode, plates[i].row, plates[i].lookPlate);
        if (plates[i].expected == nullptr)
            EXPECT_EQ (plate, nullptr);
        else
        {
            ASSERT_NE (plate, nullptr);
            EXPECT_EQ (plate->name, plates[i].expected);
        }
    }
}

TEST (LookLogic, RowColourIsOpaque)
{
    const mirrak::Look upper{"a", "b", "#A32323", "", "", ""};
    const mirrak::Look lower{"a", "b", "#3f8fd8", "", "", ""};
    const mirrak::Look none{"a", "b", "", "", "", ""};
    EXPECT_EQ (LookLogic::lookColour (&upper), juce::Colour (0xffa32323));
    EXPECT_EQ (LookLogic::lookColour (&lower), juce::Colour (0xff3f8fd8));
    EXPECT_FALSE (LookLogic::lookColour (&none).has_value());
    EXPECT_FALSE (LookLogic::lookColour (nullptr).has_value());
}

using LookChoices = EditorFixture;

TEST_F (LookChoices, CurrentChoiceOfATrigger)
{
    struct Case
    {
        const char* id;
        float plain; // NaN: leave the default
        const char* expected;
    };
    const float keep = std::nanf ("");
    const Case cases[] = {
        {"lcSlope", keep, "-12 dB/oct"},
        {"lowType", keep, "Bax-EQ"},
        {"mid1Type", keep, "N-EQ"},
        {"preampType", keep, "Brit"},
        {"preampType", 2.0f, "N-Type"},
        {"mid2Type", 2.0f, "A-Type"},
        {"lcFreq", keep, ""}, // not a choice parameter
        {"noSuchParameter", keep, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        if (!std::isnan (c.plain))
            set (c.id, c.plain);
        EXPECT_EQ (LookLogic::currentChoice (proc->apvts, c.id), juce::String (c.expected));
    }
}

TEST (LookFade, FifteenTicksEaseToExactlyOneWithTheFinishSwitchingAtTickEight)
{
    float position = 0.0f;
    for (int n = 1; n <= LookLogic::fadeTicks; ++n)
    {
        SCOPED_TRACE (n);
        position = LookLogic::advanceFade (position);
        const double f = n / 15.0;
        const double expected = f * f * (3.0 - 2.0 * f);
        EXPECT_NEAR (position, f, 1e-6);
        EXPECT_NEAR (LookLogic::eased (position), expected, 1e-6);
        EXPECT_EQ (LookLogic::finishAt (3, 7, LookLogic::eased (position)), n >= 8 ? 7 : 3);
    }
    EXPECT_EQ (position, 1.0f);
    EXPECT_EQ (LookLogic::eased (position), 1.0f);
    // The two ticks around the half-way point.
    EXPECT_NEAR (LookLogic::eased (LookLogic::advanceFade (6.0f / 15.0f)), 0.450074, 1e-6);
    EXPECT_NEAR (LookLogic::eased (LookLogic::advanceFade (7.0f / 15.0f)), 0.549926, 1e-6);
    EXPECT_EQ (LookLogic::advanceFade (1.0f), 1.0f);
    EXPECT_EQ (LookLogic::eased (0.0f), 0.0f);
}

TEST (LookFade, PaletteBlendWritesTheTwelveColoursAndSwitchesTheFinishAtHalfWay)
{
    ThemeRestorer restore;
    const auto fixedBefore = fixedThemeColours();
    ASSERT_EQ (fixedBefore.size(), 26u);

    const auto from = snapshotOf (graphite);
    const auto to = snapshotOf (steel);
    for (const float t : {0.0f, 0.2f, 0.4999f, 0.5f, 0.77f, 1.0f})
    {
        SCOPED_TRACE (t);
        LookLogic::showPalette (from, to, t);
        const auto shown = Theme::palette();
        for (std::size_t i = 0; i < 12; ++i)
        {
            SCOPED_TRACE (i);
            if (t <= 0.0f)
                EXPECT_EQ (shown[i], from.colours[i]);
            else if (t >= 1.0f)
                EXPECT_EQ (shown[i], to.colours[i]);
            else
                EXPECT_TRUE (isBlend (shown[i], from.colours[i], to.colours[i], t));
        }
        EXPECT_EQ (Theme::panelFinish, t < 0.5f ? graphite.finish : steel.finish);
    }
    // The named palette colours are the ones written, in palette order.
    EXPECT_EQ (Theme::editorTop, juce::Colour (0xff8c9296));
    EXPECT_EQ (Theme::textDark, juce::Colour (0xff101416));
    EXPECT_EQ (Theme::footerText, juce::Colour (0xff4c5458));

    EXPECT_EQ (fixedThemeColours(), fixedBefore);

    // Plate colours blend the same way, in their order.
    const auto plateFrom = LookLogic::plateColoursOf (*mirrak::findFaceplate ("Graphite"));
    EXPECT_EQ (plateFrom[0], juce::Colour (0xff394247));
    EXPECT_EQ (plateFrom[3], juce::Colour (0xff909c9f));
    const auto plateTo = LookLogic::plateColoursOf (*mirrak::findFaceplate ("Neon"));
    EXPECT_EQ (plateTo[1], juce::Colour (0xff060b16));
    EXPECT_EQ (plateTo[2], juce::Colour (0xff7ff9ff));
    const auto mid = LookLogic::blend (plateFrom, plateTo, 0.3f);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE (isBlend (mid[i], plateFrom[i], plateTo[i], 0.3f)) << i;
}
