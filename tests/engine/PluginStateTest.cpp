#include "engine/PluginState.h"
#include "engine/CorvaneProcessor.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>

namespace
{
void setPlain (CorvaneProcessor& p, const char* id, float value)
{
    auto* prm = p.apvts.getParameter (id);
    ASSERT_NE (prm, nullptr);
    prm->setValueNotifyingHost (prm->convertTo0to1 (value));
}

float plain (CorvaneProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

juce::MemoryBlock saved (CorvaneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** A state block around arbitrary text, with a length field that may lie. */
juce::MemoryBlock blockFor (const std::string& text, std::int64_t lengthField = -1,
                            juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int)magic);
    out.writeInt ((int)(lengthField < 0 ? (std::int64_t)text.size() + 1 : lengthField));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void load (CorvaneProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation (b.getData(), (int)b.getSize());
}

struct StateTest : ::testing::Test
{
    std::unique_ptr<CorvaneProcessor> proc = std::make_unique<CorvaneProcessor>();
};
} // namespace

TEST_F (StateTest, DefaultBlockLayout)
{
    const auto b = saved (*proc);
    ASSERT_GT (b.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (b.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32)b.getSize() - 9);
    EXPECT_EQ (bytes[b.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*)bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters"));
    EXPECT_FALSE (text.containsChar ('\n'));

    // The tree keeps its PARAM children sorted by ID.
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.add (child->getStringAttribute ("id"));
    }
    EXPECT_EQ (ids.size(), 45);
    auto sorted = ids;
    sorted.sort (false);
    EXPECT_EQ (ids, sorted);
}

TEST_F (StateTest, RoundTripRestoresEveryParameterAndPreference)
{
    setPlain (*proc, "lcFreq", 150.0f);
    setPlain (*proc, "mid1Gain", -7.5f);
    setPlain (*proc, "preampType", 3.0f);
    setPlain (*proc, "preampHQ", 0.0f);
    setPlain (*proc, "outputGain", 12.3f);
    setPlain (*proc, "hcQ", 4.56f);
    for (auto* pref : prefIds::all)
        proc->apvts.state.setProperty (pref, juce::String ("v-") + pref, nullptr);
    proc->apvts.state.setProperty ("consoleEditorWidth", 1234, nullptr);

    const auto b = saved (*proc);
    auto fresh = std::make_unique<CorvaneProcessor>();
    load (*fresh, b);

    for (auto* id : paramIds::all)
        EXPECT_FLOAT_EQ (plain (*fresh, id), plain (*proc, id)) << id;
    for (auto* pref : prefIds::all)
        EXPECT_EQ (fresh->apvts.state.getProperty (pref).toString(),
                   proc->apvts.state.getProperty (pref).toString())
            << pref;
    EXPECT_EQ ((int)fresh->apvts.state.getProperty ("consoleEditorWidth"), 1234);
    EXPECT_EQ (saved (*fresh), b) << "a restored state saves the same bytes";
}

TEST_F (StateTest, RejectedBlocksChangeNothing)
{
    setPlain (*proc, "lowGain", 5.0f);
    const auto before = saved (*proc);
    const std::string other =
        "<?xml version=\"1.0\"?><Parameters><PARAM id=\"lowGain\" value=\"-3\"/></Parameters>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    std::vector<Case> cases;
    cases.push_back ({"empty", {}});
    cases.push_back ({"eight bytes", juce::MemoryBlock (blockFor (other).getData(), 8)});
    cases.push_back ({"wrong magic", blockFor (other, -1, 0x21324357)});
    cases.push_back ({"zero length", blockFor (other, 0)});
    cases.push_back ({"negative length", blockFor (other, 0x80000000LL)});
    cases.push_back ({"empty text", blockFor ("")});
    cases.push_back ({"other root", blockFor ("<Other><PARAM id=\"lowGain\" value=\"-3\"/></Other>")});
    cases.push_back ({"not xml", blockFor ("hello world")});
    cases.push_back ({"unclosed", blockFor ("<Parameters><PARAM id=\"lowGain\" value=\"-3\">")});
    cases.push_back ({"doctype", blockFor ("<!DOCTYPE a [<!ENTITY x \"&x;\">]><Parameters a=\"&x;\"/>")});
    cases.push_back ({"invalid utf8", blockFor ("<Parameters a=\"\xff\xfe\"/>")});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        load (*proc, c.block);
        EXPECT_EQ (saved (*proc), before);
    }
}

TEST_F (StateTest, LengthFieldLargerThanDataParsesOnlyWhatIsPresent)
{
    const std::string text = "<Parameters><PARAM id=\"lowGain\" value=\"-3\"/></Parameters>";
    auto b = blockFor (text, 1'000'000);
    b.setSize (b.getSize() - 1); // no terminating zero either
    load (*proc, b);
    EXPECT_FLOAT_EQ (plain (*proc, "lowGain"), -3.0f);
}

TEST_F (StateTest, RootTagIsMatchedIgnoringCase)
{
    load (*proc, blockFor ("<parameters><PARAM id=\"mid2Gain\" value=\"4.5\"/></parameters>"));
    EXPECT_FLOAT_EQ (plain (*proc, "mid2Gain"), 4.5f);
}

TEST_F (StateTest, MissingChildrenAndBadValuesKeepCurrentValues)
{
    setPlain (*proc, "lowGain", 6.0f);
    setPlain (*proc, "highGain", -4.0f);
    setPlain (*proc, "mid1Freq", 1500.0f);
    setPlain (*proc, "outputGain", 3.0f);
    setPlain (*proc, "hcFreq", 9000.0f);

    // lowGain is absent; highGain, mid1Freq, outputGain and hcFreq carry no usable number.
    load (*proc, blockFor ("<Parameters glow=\"1\">"
                           "<PARAM id=\"highGain\" value=\"nan\"/>"
                           "<PARAM id=\"mid1Freq\" value=\"inf\"/>"
                           "<PARAM id=\"outputGain\" value=\"abc\"/>"
                           "<PARAM id=\"hcFreq\"/>"
                           "<PARAM id=\"mid2Gain\" value=\"-2\"/>"
                           "</Parameters>"));

    EXPECT_FLOAT_EQ (plain (*proc, "lowGain"), 6.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "highGain"), -4.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "mid1Freq"), 1500.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "outputGain"), 3.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "hcFreq"), 9000.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "mid2Gain"), -2.0f);
    EXPECT_EQ (proc->apvts.state.getProperty ("glow").toString(), "1");

    // The next save carries every parameter with its value.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved (*proc).getData(), (int)saved (*proc).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 45);
    auto* low = xml->getChildByAttribute ("id", "lowGain");
    ASSERT_NE (low, nullptr);
    EXPECT_DOUBLE_EQ (low->getDoubleAttribute ("value"), 6.0);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "highGain")->getDoubleAttribute ("value"), -4.0);
}

TEST_F (StateTest, OutOfRangeValuesAreClampedToTheRange)
{
    load (*proc,
          blockFor ("<Parameters><PARAM id=\"lcFreq\" value=\"-50\"/><PARAM id=\"hcFreq\" value=\"1e9\"/>"
                    "<PARAM id=\"preampType\" value=\"17\"/></Parameters>"));
    EXPECT_FLOAT_EQ (plain (*proc, "lcFreq"), 20.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "hcFreq"), 30000.0f);
    EXPECT_FLOAT_EQ (plain (*proc, "preampType"), 4.0f);
}

// Bytes from a settings file or a user's file: truncations, lying length fields, wrong magic,
// random bytes and deep nesting never crash, never change anything when rejected, and a valid
// state still loads afterwards.
TEST_F (StateTest, FuzzedBlocksAreHarmless)
{
    setPlain (*proc, "mid1Q", 3.3f);
    const auto good = saved (*proc);
    auto reference = std::make_unique<CorvaneProcessor>();
    setPlain (*reference, "mid1Q", 7.7f);
    const auto other = saved (*reference);

    std::mt19937 rng (1234);
    auto check = [&] (const juce::MemoryBlock& b)
    {
        const auto before = saved (*proc);
        load (*proc, b);
        const auto after = saved (*proc);
        // A block is either rejected (nothing changed) or loaded as a whole; in every case every
        // parameter value stays finite.
        for (auto* id : paramIds::all)
            EXPECT_TRUE (std::isfinite (plain (*proc, id))) << id;
        return after == before;
    };

    // Truncations of a valid block at every length.
    for (size_t n = 0; n < other.getSize(); n += 7)
        check (juce::MemoryBlock (other.getData(), n));

    // Lying length fields.
    for (std::int64_t len : {1LL, 5LL, 100LL, 0x7fffffffLL, 0xffffffffLL})
    {
        auto b = other;
        juce::ByteOrder::littleEndianInt (b.getData());
        static_cast<juce::uint32*> (b.getData())[1] = (juce::uint32)len;
        check (b);
    }

    // Random bytes, with and without the right magic.
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryBlock b ((size_t)(rng() % 600));
        for (size_t k = 0; k < b.getSize(); ++k)
            static_cast<char*> (b.getData())[k] = (char)rng();
        if (i % 2 == 0 && b.getSize() >= 8)
        {
            static_cast<juce::uint32*> (b.getData())[0] = 0x21324356;
            static_cast<juce::uint32*> (b.getData())[1] = (juce::uint32) (b.getSize() - 8);
        }
        EXPECT_TRUE (check (b)) << "random block " << i << " was accepted";
    }

    // Random byte flips inside a valid block.
    for (int i = 0; i < 300; ++i)
    {
        auto b = other;
        const auto at = 8 + rng() % (b.getSize() - 8);
        static_cast<char*> (b.getData())[at] = (char)rng();
        check (b);
    }

    // Deep nesting that would exhaust the parser's stack.
    std::string deep = "<Parameters>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    EXPECT_TRUE (check (blockFor (deep)));
    std::string deepQuoted = "<Parameters>";
    for (int i = 0; i < 200000; ++i)
        deepQuoted += "<a x=\"/>\">";
    EXPECT_TRUE (check (blockFor (deepQuoted)));

    load (*proc, good);
    EXPECT_NEAR (plain (*proc, "mid1Q"), 3.3f, 1e-5);
    load (*proc, other);
    EXPECT_NEAR (plain (*proc, "mid1Q"), 7.7f, 1e-5);
}

namespace
{
std::string repeat (std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

juce::MemoryBlock bytesBlock (std::initializer_list<int> bytes)
{
    juce::MemoryBlock b;
    for (int x : bytes)
        b.append (&x, 1); // little-endian: the low byte first
    return b;
}

/** Every parameter finite and within its range. */
void expectSound (CorvaneProcessor& p)
{
    for (auto* id : paramIds::all)
    {
        const float v = plain (p, id);
        const auto& range = p.apvts.getParameter (id)->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << id << " = " << v;
    }
}

/** The "value" attribute of every PARAM child of a saved block, by ID. */
std::map<juce::String, juce::String> savedValues (const juce::MemoryBlock& b)
{
    std::map<juce::String, juce::String> values;
    auto xml = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int)b.getSize());
    if (xml != nullptr)
        for (auto* child : xml->getChildIterator())
            values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");
    return values;
}

/** Runs fn on a thread with the given stack size. */
void runWithStack (std::size_t stackBytes, std::function<void()> fn)
{
    pthread_attr_t attr;
    pthread_attr_init (&attr);
    pthread_attr_setstacksize (&attr, stackBytes);
    pthread_t thread;
    auto entry = [] (void* f) -> void*
    {
        (*static_cast<std::function<void()>*> (f))();
        return nullptr;
    };
    ASSERT_EQ (pthread_create (&thread, &attr, entry, &fn), 0);
    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attr);
}
} // namespace

// Blocks found by fuzzing the state loader, each with the sound result: rejected with nothing
// changed, or loaded whole with every parameter finite and in range, the saved tree equal to
// the live values, and save -> load (into another processor) -> save giving the same bytes.
TEST_F (StateTest, HostileBlocksAreRejectedOrLoadedSoundly)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool loads;
        std::map<std::string, float> expected; // live values after the load
    };
    const auto deepQuote = "<R><a \"" + repeat ("<b>", 30000);
    const std::string overlong =
        "<Parameters><PARAM id=\"outputGain\" value=\"5\"/><X\xc0\xb2/></Parameters>";
    std::string manyAttributes = "<Parameters";
    for (int i = 0; i < 60000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";
    manyAttributes += "/>";

    std::vector<Case> cases;
    cases.push_back (
        {"processing instruction in an element (17 bytes)",
         bytesBlock ({0x56, 0x43, 0x32, 0x21, 9, 0, 0, 0, '<', 'a', '>', '<', '?', '?', '>', 'u', 0}),
         false,
         {}});
    cases.push_back (
        {"processing instruction in the root", blockFor ("<Parameters><?\?>x</Parameters>"), false, {}});
    cases.push_back (
        {"duplicated PARAM, NaN second: the first wins",
         blockFor (
             "<Parameters><PARAM id=\"harmonic2nd\" value=\"0.25\"/><PARAM id=\"harmonic2nd\" value=\"nan\"/>"
             "<PARAM id=\"lcQ\" value=\"2\"/><PARAM id=\"lcQ\" value=\"nan\"/></Parameters>"),
         true,
         {{"harmonic2nd", 0.25f}, {"lcQ", 2.0f}}});
    cases.push_back (
        {"duplicated PARAM, NaN first: the first wins, the current value stays",
         blockFor (
             "<Parameters><PARAM id=\"outputGain\" value=\"nan\"/><PARAM id=\"outputGain\" value=\"-6\"/>"
             "<PARAM id=\"preampGain\" value=\"inf\"/><PARAM id=\"preampGain\" value=\"3\"/></Parameters>"),
         true,
         {{"outputGain", 0.0f}, {"preampGain", 0.0f}}});
    cases.push_back (
        {"out-of-range values are saved as clamped",
         blockFor ("<Parameters><PARAM id=\"lcFreq\" value=\"5\"/><PARAM id=\"preampHQ\" value=\"7\"/>"
                   "<PARAM id=\"harmonic2nd\" value=\"-3\"/></Parameters>"),
         true,
         {{"lcFreq", 20.0f}, {"preampHQ", 1.0f}, {"harmonic2nd", 0.0f}}});
    cases.push_back (
        {"duplicated attribute",
         blockFor ("<Parameters><PARAM id=\"lowFreq\" value=\"abc\" value=\"0.0\"/></Parameters>"),
         false,
         {}});
    cases.push_back ({"log-range value",
                      blockFor ("<Parameters><PARAM id=\"lcFreq\" value=\"234.544922\"/></Parameters>"),
                      true,
                      {}});
    cases.push_back ({"numeric reference without ';' at the end",
                      bytesBlock ({0x56, 0x43, 0x32, 0x21, 7, 0, 0, 0, '<', 'a', '>', '&', '#', 'x', 0}),
                      false,
                      {}});
    cases.push_back ({"quote in a tag, then deep nesting", blockFor (deepQuote), false, {}});
    cases.push_back (
        {"deep nesting in the root", blockFor ("<Parameters>" + repeat ("<b>", 30000)), false, {}});
    cases.push_back ({"overlong UTF-8 in an unknown element", blockFor (overlong), false, {}});
    cases.push_back ({"unknown element: loaded, not kept",
                      blockFor ("<Parameters k=\"v\"><PARAM id=\"outputGain\" value=\"5\"/><X "
                                "a=\"1\"><Y/>text</X></Parameters>"),
                      true,
                      {{"outputGain", 5.0f}}});
    cases.push_back ({"60 000 attributes (under the size limit)", blockFor (manyAttributes), false, {}});
    cases.push_back ({"text over the size limit",
                      blockFor ("<Parameters>" + std::string (stateXml::maxTextBytes, ' ') + "</Parameters>"),
                      false,
                      {}});
    cases.push_back (
        {"1 GB length field over a short block", blockFor ("<Parameters/>", 1'000'000'000), true, {}});
    cases.push_back ({"a preference dense with &amp;",
                      blockFor ("<Parameters lookTable=\"" + repeat ("&amp;", 150000) + "\"/>"),
                      true,
                      {}});

    // States under the size limit whose save is over it, as the save escapes what the text held
    // literally: '"' as &quot;, a line feed as &#10;, a four-byte character as &#x1F39B;.
    const auto quotes = [] (std::size_t n)
    {
        return "<Parameters a='" + std::string (n, '"')
               + "'><PARAM id=\"outputGain\" value=\"-3.0\"/></Parameters>";
    };
    std::string lookRows;
    for (int i = 0; i < 100000; ++i)
        lookRows += "mid1Type,1,#a0b0c0\n";
    cases.push_back ({"180 000 quotes in a root attribute", blockFor (quotes (180000)), false, {}});
    cases.push_back ({"220 000 line feeds in a root attribute",
                      blockFor ("<Parameters a=\"" + std::string (220000, '\n') + "\"/>"),
                      false,
                      {}});
    cases.push_back ({"200 000 four-byte characters in a root attribute",
                      blockFor ("<Parameters a=\"" + repeat ("\xf0\x9f\x8e\x9b", 200000) + "\"/>"),
                      false,
                      {}});
    cases.push_back ({"a looks table of 100 000 rows",
                      blockFor ("<Parameters lookTable=\"" + lookRows + "\"/>"),
                      false,
                      {}});
    // The largest number of quotes whose save still fits loads; one more does not.
    {
        CorvaneProcessor probe;
        const auto empty = blockFor (quotes (0));
        ASSERT_TRUE (probe.restoreState (empty.getData(), (int)empty.getSize()));
        const auto room = stateXml::maxTextBytes - (saved (probe).getSize() - 9);
        cases.push_back ({"quotes whose save fills the limit",
                          blockFor (quotes (room / 6)),
                          true,
                          {{"outputGain", -3.0f}}});
        cases.push_back ({"one quote more", blockFor (quotes (room / 6 + 1)), false, {}});
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        proc = std::make_unique<CorvaneProcessor>();
        const auto before = saved (*proc);

        EXPECT_EQ (proc->restoreState (c.block.getData(), (int)c.block.getSize()), c.loads);
        expectSound (*proc);
        for (const auto& [id, value] : c.expected)
            EXPECT_FLOAT_EQ (plain (*proc, id.c_str()), value) << id;

        const auto first = saved (*proc);
        if (!c.loads)
        {
            EXPECT_EQ (first, before);
            continue;
        }

        // What is saved is what is live, and it loads back to the same bytes.
        const auto values = savedValues (first);
        EXPECT_EQ (values.size(), paramIds::all.size());
        for (auto* id : paramIds::all)
            EXPECT_EQ (values.at (id).getFloatValue(), plain (*proc, id)) << id;
        auto other = std::make_unique<CorvaneProcessor>();
        ASSERT_TRUE (other->restoreState (first.getData(), (int)first.getSize()));
        EXPECT_EQ (saved (*other), first);
        for (auto* id : paramIds::all)
            EXPECT_EQ (plain (*other, id), plain (*proc, id)) << id;
    }
}

// Preferences written after a load (the editor fills in its defaults and its size) can take a
// state past the loader's limits: the save leaves out root properties until it loads, the costliest
// in the saved text first, and keeps every parameter.
TEST_F (StateTest, SavesThatWouldNotLoadLeaveOutRootPropertiesUntilTheyLoad)
{
    setPlain (*proc, "outputGain", -4.5f);
    auto& root = proc->apvts.state;
    root.setProperty ("glow", "off", nullptr);
    root.setProperty ("lookTable", juce::String::repeatedString ("row\n", 100000), nullptr);
    root.setProperty ("spectrum", juce::String::repeatedString ("x", 900000), nullptr);
    auto other = std::make_unique<CorvaneProcessor>();
    auto block = saved (*proc);
    ASSERT_TRUE (other->restoreState (block.getData(), (int)block.getSize()));
    EXPECT_EQ (plain (*other, "outputGain"), -4.5f);
    EXPECT_FALSE (other->apvts.state.hasProperty ("spectrum"));
    EXPECT_EQ (other->apvts.state.getProperty ("lookTable").toString().length(), 400000);
    EXPECT_EQ (other->apvts.state.getProperty ("glow").toString(), "off");

    // More root properties than an element may carry, the costliest equally so: the last added go.
    root.removeAllProperties (nullptr);
    for (int i = 0; i < 300; ++i)
        root.setProperty ("p" + juce::String (i), i, nullptr);
    block = saved (*proc);
    other = std::make_unique<CorvaneProcessor>();
    ASSERT_TRUE (other->restoreState (block.getData(), (int)block.getSize()));
    EXPECT_EQ (other->apvts.state.getNumProperties(), (int)stateXml::maxAttributes);
    EXPECT_TRUE (other->apvts.state.hasProperty ("p0"));
    EXPECT_FALSE (other->apvts.state.hasProperty ("p299"));
    EXPECT_EQ (plain (*other, "outputGain"), -4.5f);
}

namespace
{
/** Collects what is written to the framework's logger while it lives. */
struct LogCapture : juce::Logger
{
    juce::StringArray lines;
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
};
} // namespace

// A save past the limits leaves out the root properties the program does not know before its
// preferences, within each kind the one that adds most to the saved text (name plus escaped
// value) first, keeps every parameter and says so through the logger.
TEST_F (StateTest, SavesPastTheLimitsLeaveOutForeignPropertiesFirstCostliestFirst)
{
    struct Property
    {
        std::string name;
        juce::String value;
    };
    auto foreign = [] (int count)
    {
        std::vector<Property> list;
        for (int i = 0; i < count; ++i)
            list.push_back ({("x" + juce::String (i).paddedLeft ('0', 3)).toStdString(), "1"});
        return list;
    };
    // What a first editor construction writes into a loaded state, and its size.
    const std::vector<Property> editorWrites{{"lookTrigger", "control"},    {"knobStyle", ""},
                                             {"faderStyle", "bar"},         {"glow", "on"},
                                             {"spectrum", "on,4096"},       {"consoleEditorWidth", "1062"},
                                             {"consoleEditorHeight", "792"}};
    auto join = [] (std::vector<Property> a, const std::vector<Property>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    const auto quotes = juce::String::repeatedString ("\"", 100); // 100 bytes, saves 600
    const auto accents =
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 120); // 240, saves 720
    const auto plainText = juce::String::repeatedString ("a", 300);              // 300, saves 300

    struct Case
    {
        const char* what;
        std::vector<Property> properties; // set in this order
        std::set<std::string> leftOut;
    };
    const Case cases[] = {
        {"the editor's writes after a load of 256 foreign attributes: the last foreign ones go",
         join (foreign (256), editorWrites),
         {"x249", "x250", "x251", "x252", "x253", "x254", "x255"}},
        {"escaped values cost their escaped length",
         join (join (foreign (252), {{"plain", plainText}, {"quoted", quotes}, {"accented", accents}}),
               {{"lookTable", juce::String::repeatedString ("\n", 100)},
                {"glow", "off"},
                {"meterFace", "scope"}}),
         {"accented", "quoted"}},
        {"a name counts with its value",
         join (foreign (255),
               {{std::string (200, 'n'), "1"}, {"short", juce::String::repeatedString ("b", 150)}}),
         {std::string (200, 'n')}},
        {"text past the limit: a foreign attribute goes before a longer preference",
         {{"spectrum", juce::String::repeatedString ("x", 600000)},
          {"extra", juce::String::repeatedString ("y", 500000)}},
         {"extra"}},
        {"text past the limit with preferences only: the costliest once escaped goes",
         {{"lookTable", juce::String::repeatedString ("a\n", 100000)}, // 200 000 bytes, saves 600 000
          {"spectrum", juce::String::repeatedString ("x", 500000)}},
         {"lookTable"}},
        {"within both limits nothing goes",
         join (join (foreign (244), editorWrites), {{"lookTable", quotes},
                                                    {"lookFaceplate", accents},
                                                    {"lookPlate", ""},
                                                    {"flatKnobs", "on"},
                                                    {"meterFace", "ppm"}}),
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        proc = std::make_unique<CorvaneProcessor>();
        setPlain (*proc, "outputGain", -4.5f);
        for (const auto& p : c.properties)
            proc->apvts.state.setProperty (juce::Identifier (p.name), p.value, nullptr);
        juce::MemoryBlock block;
        LogCapture log;
        proc->getStateInformation (block);

        auto other = std::make_unique<CorvaneProcessor>();
        ASSERT_TRUE (other->restoreState (block.getData(), (int)block.getSize()));
        EXPECT_EQ (plain (*other, "outputGain"), -4.5f);
        std::set<std::string> missing;
        for (const auto& p : c.properties)
        {
            const juce::Identifier id (p.name);
            if (!other->apvts.state.hasProperty (id))
                missing.insert (p.name);
            else
                EXPECT_EQ (other->apvts.state[id].toString(), p.value) << p.name;
        }
        EXPECT_EQ (missing, c.leftOut);
        EXPECT_EQ (log.lines.size(), c.leftOut.empty() ? 0 : 1);
        for (const auto& name : c.leftOut)
            EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (name)) << name;
    }
}

TEST_F (StateTest, UnknownChildrenAndAttributesAreNotSaved)
{
    load (*proc, blockFor ("<Parameters k=\"v\"><PARAM id=\"outputGain\" value=\"5\" extra=\"1\"/><X "
                           "a=\"1\"><Y/></X></Parameters>"));
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved (*proc).getData(), (int)saved (*proc).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("k"), "v");
    EXPECT_EQ (xml->getNumChildElements(), (int)paramIds::all.size());
    EXPECT_EQ (xml->getChildByName ("X"), nullptr);
    EXPECT_FALSE (xml->getChildByAttribute ("id", "outputGain")->hasAttribute ("extra"));
}

// Nesting far past the limit is rejected on a thread with a 1 MB stack, as a host's thread may
// have: the reader keeps no frame per level.
TEST_F (StateTest, DeepNestingIsRejectedOnASmallStack)
{
    const auto before = saved (*proc);
    const auto deep = blockFor ("<R><a \"" + repeat ("<b>", 100000));
    const auto deepRoot =
        blockFor ("<Parameters>" + repeat ("<b>", 100000) + repeat ("</b>", 100000) + "</Parameters>");
    bool loadedAny = true;
    runWithStack (1 << 20,
                  [&]
                  {
                      loadedAny = proc->restoreState (deep.getData(), (int)deep.getSize())
                                  || proc->restoreState (deepRoot.getData(), (int)deepRoot.getSize());
                  });
    EXPECT_FALSE (loadedAny);
    EXPECT_EQ (saved (*proc), before);
}

// Values anywhere in each range, loaded into one processor, save and reload into another to the
// same bytes; the logarithmic ranges would otherwise drift by a few float steps per cycle.
TEST_F (StateTest, SavedValuesReloadToTheSameBytes)
{
    std::mt19937 rng (77);
    auto other = std::make_unique<CorvaneProcessor>();
    for (int round = 0; round < 60; ++round)
    {
        std::string text = "<Parameters>";
        for (auto* id : paramIds::all)
        {
            const auto& range = proc->apvts.getParameter (id)->getNormalisableRange();
            const double v =
                range.start
                + (range.end - range.start) * std::uniform_real_distribution<double> (0.0, 1.0) (rng);
            text += "<PARAM id=\"" + std::string (id) + "\" value=\"" + juce::String (v, 9).toStdString()
                    + "\"/>";
        }
        load (*proc, blockFor (text + "</Parameters>"));
        const auto first = saved (*proc);
        load (*other, first);
        ASSERT_EQ (saved (*other), first) << text;
        for (auto* id : paramIds::all)
            ASSERT_EQ (plain (*other, id), plain (*proc, id)) << id;
    }
}

// settingFor: the value held after the setting is the one reported, loads back to itself, lies
// near the request, and is the request itself whenever setting a plain value can leave it.
TEST (StateValues, SettingsHoldValuesThatLoadBackExactly)
{
    auto proc = std::make_unique<CorvaneProcessor>();
    std::mt19937 rng (5);
    for (auto* id : paramIds::all)
    {
        SCOPED_TRACE (id);
        auto& p = *proc->apvts.getParameter (id);
        const auto& range = p.getNormalisableRange();
        auto cycle = [&p] (float v) { return p.convertFrom0to1 (p.convertTo0to1 (v)); };
        EXPECT_EQ (pluginState::settingFor (p, -1e30).value, range.start);
        EXPECT_EQ (pluginState::settingFor (p, 1e30).value, range.end);

        for (int i = 0; i < 4000; ++i)
        {
            const float x =
                range.start
                + (range.end - range.start) * std::uniform_real_distribution<float> (0.0f, 1.0f) (rng);
            const auto s = pluginState::settingFor (p, x);
            ASSERT_EQ (pluginState::heldValue (p, s.normalised), s.value) << x;
            ASSERT_EQ (pluginState::settingFor (p, s.value).value, s.value) << x;
            ASSERT_NEAR (s.value, cycle (x), 1e-5 * std::max (1.0f, std::abs (cycle (x)))) << x;

            // The value a knob leaves after being set to x is found exactly.
            const float knob = pluginState::heldValue (p, p.convertTo0to1 (x));
            ASSERT_EQ (pluginState::settingFor (p, knob).value, knob) << x;
        }
    }
}

TEST (StateValues, ParseNumber)
{
    struct Case
    {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {" \t-3e2\n", -300.0}, {"+2", 2.0},       {".5", 0.5},   {"5.", 5.0},
        {"0", 0.0},   {"1E-3", 1e-3},        {"", {}},          {" ", {}},     {"abc", {}},
        {"nan", {}},  {"inf", {}},           {"-infinity", {}}, {"1e400", {}}, {"0x10", {}},
        {"+-1", {}},  {"1 2", {}},           {"2,5", {}},       {"1.0f", {}},  {"+", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (pluginState::parseNumber (c.text), c.number);
    }
}
