// Table readers: a looks text of 10 000 rows (a "lookTable" preference in a loaded state may be
// that large) merged into the editor's table, and searches of the merged table.
#include "mirrak/EmbeddedTables.h"
#include "mirrak/LookTable.h"
#include "mirrak/SettingsTable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int bigRows = 10000;

// 10 000 new pairs, every field quoted, faceplates and styles from their tables.
const std::string& bigLooksText()
{
    static const std::string text = []
    {
        std::string t = "Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n";
        const char* plates[] = {"Graphite", "Navy", "Horizon", "Steel"};
        const char* styles[] = {"console", "metal", "Snk", "flat_Mtl"};
        for (int i = 0; i < bigRows; ++i)
            t += "\"param" + std::to_string (i % 100) + "\",\"choice " + std::to_string (i) + "\",\"#12AB"
                 + std::to_string (10 + i % 90) + "\",\"" + plates[i % 4] + "\",\"" + styles[i % 4] + "\",\""
                 + plates[(i + 1) % 4] + "\"\n";
        return t;
    }();
    return text;
}

mirrak::LookTable editorTable()
{
    mirrak::LookTable table ({});
    table.fromCsv (mirrak::embedded::looksText);
    return table;
}
} // namespace

static void lookTableFromCsv10000 (benchmark::State& state)
{
    const auto& text = bigLooksText();
    for (auto _ : state)
    {
        auto table = editorTable();
        table.fromCsv (text);
        benchmark::DoNotOptimize (table.rows().size());
    }
    state.SetItemsProcessed (state.iterations() * bigRows);
    state.SetBytesProcessed (state.iterations() * (int64_t)text.size());
}
BENCHMARK (lookTableFromCsv10000)->Unit (benchmark::kMillisecond);

static void lookTableFindIn10000 (benchmark::State& state)
{
    auto table = editorTable();
    table.fromCsv (bigLooksText());
    // The editor's searches hit the 25 rows at the front; a pair added last or a missing pair walks
    // the whole table.
    const bool last = state.range (0) == 1;
    const std::string parameter = last ? "param99" : "preampType";
    const std::string choice = last ? "choice 9999" : "A-Type";
    for (auto _ : state)
        benchmark::DoNotOptimize (table.find (parameter, choice));
    if (table.find (parameter, choice) == nullptr)
        state.SkipWithError ("pair not found");
}
BENCHMARK (lookTableFindIn10000)->Arg (0)->Arg (1)->ArgNames ({"lastRow"});

static void lookTableFindMissingIn10000 (benchmark::State& state)
{
    auto table = editorTable();
    table.fromCsv (bigLooksText());
    for (auto _ : state)
        benchmark::DoNotOptimize (table.find ("preampType", "a-type"));
}
BENCHMARK (lookTableFindMissingIn10000);

static void embeddedTablesAtEditorStart (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto table = editorTable();
        auto settings = mirrak::SettingsTable::fromCsv (mirrak::embedded::settingsText);
        benchmark::DoNotOptimize (table.rows().size() + settings.values.size());
    }
}
BENCHMARK (embeddedTablesAtEditorStart)->Unit (benchmark::kMicrosecond);
