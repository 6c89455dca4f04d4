#include <CorvaneProcessor.h>
#include <PluginState.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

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

TEST (StateText, NestingScanner)
{
    struct Case
    {
        const char* text;
        int maxDepth;
        bool safe;
    };
    const Case cases[] = {
        {"<a><b/></a>", 1, true},
        {"<a><b/><c></c></a>", 2, true},
        {"<a><b><c/></b></a>", 1, false},
        {"<a><b><c/></b></a>", 2, true},
        {"<a x='>' y=\"/>\"><b></b></a>", 1, false},
        {"<a><!-- <b><c> --></a>", 1, true},
        {"<a><![CDATA[<b><c>]]></a>", 1, true},
        {"<?xml version=\"1.0\"?><a/>", 1, true},
        {"<!DOCTYPE a><a/>", 8, false},
        {"", 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (pluginState::isTextSafeToParse (c.text, std::strlen (c.text), c.maxDepth), c.safe);
    }
}
