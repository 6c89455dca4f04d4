// Randomised texts against the looks, settings and design readers: a fixed seed, so a failure
// repeats. Structured looks texts are checked against a model of the merge; mutated texts only
// against the properties every reader keeps (no crash, no hang, all-or-nothing).
#include "tests/mirrak/TableProperties.h"

#include "mirrak/EmbeddedTables.h"
#include "mirrak/LookTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using mirrak::Look;

namespace
{
struct Pool
{
    std::vector<std::string> valid, invalid;
};

// Field values by column; the valid ones pass the looks rules by construction of the faceplate and
// knob-style tables, the invalid ones fail them.
const Pool parameters{{"lowType", "preampType", "lcSlope", "new", "p,q", "say \"hi\"", "\xff\xfe"}, {""}};
const Pool choices{{"Brit", "Off", "-12 dB/oct", "Brit ", "one, two", "\"", "x\ry"}, {""}};
const Pool colours{{"", "#A1b2C3", "#000000", "#ffffff"},
                   {"#FFF", "FFFFFF", "#GGGGGG", "#1234567", " #123456"}};
const Pool plates{{"", "Graphite", "Horizon", "Cyber", "Black"},
                  {"graphite", "Matte black", "Graphite ", "x"}};
const Pool styles{{"", "metal", "flat_Mtl", "Snk", "console", "flat", "ivory"},
                  {"Metal", "flat_flat", "flat_", " Snk"}};

class Generator
{
public:
    explicit Generator (unsigned seed)
        : rng (seed)
    {
    }

    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (rng); }
    bool chance (double p) { return std::bernoulli_distribution (p) (rng); }

    // A field value: valid, or (with probability `bad`) invalid; the caller learns which.
    std::string pick (const Pool& pool, double bad, bool& ok)
    {
        if (chance (bad))
        {
            ok = false;
            return pool.invalid[(std::size_t)below ((int)pool.invalid.size())];
        }
        return pool.valid[(std::size_t)below ((int)pool.valid.size())];
    }

    // Writes a value as a field: quoted when it must be, and at random otherwise.
    std::string encode (const std::string& value)
    {
        const bool mustQuote = value.find_first_of (",\"") != std::string::npos;
        if (!mustQuote && chance (0.5))
            return value;
        std::string out = "\"";
        for (char c : value)
            out += c == '"' ? std::string ("\"\"") : std::string (1, c);
        return out + "\"";
    }

    std::string lineEnd() { return chance (0.3) ? "\r\n" : "\n"; }

    std::mt19937 rng;
};

// The merge as the looks table documents it: overwrite the first row of the pair, else append.
void modelMerge (std::vector<Look>& rows, const std::vector<Look>& pending)
{
    for (const auto& look : pending)
    {
        auto it = std::find_if (rows.begin(), rows.end(), [&] (const Look& r)
                                { return r.parameter == look.parameter && r.choice == look.choice; });
        if (it != rows.end())
            *it = look;
        else
            rows.push_back (look);
    }
}

std::string mutate (Generator& gen, std::string text)
{
    const int edits = 1 + gen.below (4);
    for (int e = 0; e < edits; ++e)
    {
        const auto at = text.empty() ? 0 : (std::size_t)gen.below ((int)text.size() + 1);
        switch (gen.below (8))
        {
            case 0:
                text.insert (at, 1, '"');
                break;
            case 1:
                text.insert (at, 1, '\r');
                break;
            case 2:
                text.insert (at, 1, ',');
                break;
            case 3:
                text.insert (at, 1, (char)gen.below (256));
                break;
            case 4:
                text.insert (at, std::string ((std::size_t)gen.below (100000), 'x'));
                break;
            case 5:
                if (at < text.size())
                    text.erase (at, (std::size_t)gen.below (12));
                break;
            case 6:
                text.insert (at, "\n\n");
                break;
            default:
            {
                const auto from = text.empty() ? 0 : (std::size_t)gen.below ((int)text.size());
                text.insert (at, text.substr (from, (std::size_t)gen.below (200)));
            }
        }
    }
    return text;
}
} // namespace

TEST (TableFuzz, StructuredLooksTextsMergeAllOrNothing)
{
    Generator gen (20261216);
    const std::string header = "Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n";
    int merged = 0, refused = 0;

    for (int round = 0; round < 500; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        mirrak::LookTable table ({});
        table.fromCsv (mirrak::embedded::looksText);
        auto expected = table.rows();

        const double bad = gen.chance (0.5) ? 0.0 : 0.02;
        const int count = gen.chance (0.05) ? 1000 : gen.below (12);
        bool ok = true;
        std::vector<Look> pending;
        std::string text = header;
        for (int i = 0; i < count; ++i)
        {
            Look look;
            look.parameter = gen.pick (parameters, bad, ok);
            look.choice = gen.pick (choices, bad, ok);
            look.colour = gen.pick (colours, bad, ok);
            look.faceplate = gen.pick (plates, bad, ok);
            look.style = gen.pick (styles, bad, ok);
            look.plate = gen.pick (plates, bad, ok);
            if (count < 20 && gen.chance (0.02))
                look.choice += std::string (70000, 'c'); // a huge field
            pending.push_back (look);

            std::vector<std::string> cells{look.parameter, look.choice, look.colour,
                                           look.faceplate, look.style,  look.plate};
            if (gen.chance (bad))
            {
                ok = false;
                if (gen.chance (0.5))
                    cells.pop_back();
                else
                    cells.push_back ("");
            }
            std::string line;
            for (std::size_t c = 0; c < cells.size(); ++c)
            {
                if (c > 0)
                    line += ',';
                line += gen.encode (cells[c]);
            }
            if (gen.chance (0.2))
                text += gen.lineEnd(); // a blank line
            text += line;
            if (i + 1 < count || gen.chance (0.7))
                text += gen.lineEnd();
        }

        if (ok)
            modelMerge (expected, pending);
        (ok && count > 0 ? merged : refused)++;
        table.fromCsv (text);
        ASSERT_EQ (table.rows(), expected);
    }
    EXPECT_GT (merged, 50);
    EXPECT_GT (refused, 50);
}

TEST (TableFuzz, MutatedTextsKeepEveryReadersGuarantees)
{
    Generator gen (777);
    const std::string seeds[] = {
        std::string (mirrak::embedded::looksText),
        std::string (mirrak::embedded::settingsText),
        std::string (mirrak::embedded::designText),
        "Mirrak looks version "
        "1\nparameter,choice,colour,faceplate,style,plate\nnew,x,#123456,Navy,Mtl,Rust\n",
        "Mirrak design version 1\nid,parameter,label,style,colour,x,y,width,height,font size,marks\n"
        "a,p,L,flat_metal,#ce9435,0x10,-8192,20,4096,6,dark\n",
    };
    for (int round = 0; round < 1500; ++round)
    {
        const auto& seed = seeds[(std::size_t)gen.below ((int)std::size (seeds))];
        const auto text = gen.chance (0.05)
                              ? std::string ((std::size_t)gen.below (4096), (char)gen.below (256))
                              : mutate (gen, seed);
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_EQ (mirrak::testing::checkLookMerge (text), "");
        ASSERT_EQ (mirrak::testing::checkSettings (text), "");
        ASSERT_EQ (mirrak::testing::checkDesign (text), "");
    }
}
