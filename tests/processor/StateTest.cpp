/*
 * Tests how the processor saves its state as a binary chunk and restores it. A chunk has four
 * magic bytes, a little-endian length, the XML text as UTF-8 and one zero byte. Helpers build such
 * chunks by hand around any text. They also give a processor several non-default values, a preset
 * name and both flags, restore bytes into it and render one silent block. Each case can then check
 * whether the tree changed, whether the preset path and flags survived, and whether the audio
 * stayed finite.
 */
#include "ProcessorFixture.h"
#include "ParamIDs.h"

#include <thread>

using namespace testing_support;

namespace
{
// Every test that inspects saved bytes, or feeds them back into setStateInformation, takes them
// from this one call.
juce::MemoryBlock saveState(PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

// A chunk around arbitrary text, with a chosen magic and length field.
juce::MemoryBlock chunk(const juce::String& xml, juce::uint32 magic = 0x21324356, int lengthAdjust = 0)
{
    // The block is always 9 bytes longer than the UTF-8 text. For example, 100 bytes of XML give
    // 109 bytes with a length field of 100, and lengthAdjust 1000 makes the field claim 1100.
    juce::MemoryOutputStream out;
    out.writeInt((int)magic);
    const auto utf8 = xml.toStdString();
    // The length counts bytes of the std::string, not characters, so text with multi-byte
    // characters is measured as the reader sees it.
    out.writeInt((int)utf8.size() + lengthAdjust);
    out.write(utf8.data(), utf8.size());
    // The terminating zero is not counted in the length field, which is why the written-form test
    // expects the field to equal size minus 9.
    out.writeByte(0);
    return out.getMemoryBlock();
}

// The tests compare this string before and after a restore to tell whether the restore replaced
// the tree at all.
juce::String stateXml(PluginProcessor& processor)
{
    return processor.parameters->copyState().toXmlString();
}

// A processor with every parameter away from its default and both flags set.
void makeDistinct(PluginProcessor& processor)
{
    // CHEW 12 differs from its default of 65. The malformed-chunk cases use this to tell a refused
    // chunk (CHEW still 12) from a restored one (CHEW 33).
    setPlain(processor, "CHEW", 12.0f);
    setPlain(processor, "SHIFT", -3.5f);
    setPlain(processor, "MAGNETOSIS", 1.0f);
    setPlain(processor, "LP", 5000.0f);
    setPlain(processor, "SPEED", 3.3f);
    setPlain(processor, "STEREO", 0.0f);
    setPlain(processor, "STOP", 1.0f);
    // The flags and the preset name live outside the parameters, so they are set directly; a
    // refused restore must leave these set values in place.
    processor.lidState = true;
    processor.sideOpen = true;
    processor.parameters->state.setProperty(StateIDs::presetName, "Mine", nullptr);
}

// Collects what one restore case checks. Each call builds its own throwaway processor, so cases
// cannot see each other's leftovers.
struct RestoreOutcome
{
    // True when the tree's XML text differs from the text taken just before the restore.
    bool stateChanged;
    bool pathAndFlagsKept;
    bool audioFinite;
    // CHEW's plain value right after the restore: 12 if the chunk was refused, otherwise whatever
    // the chunk set.
    float chew;
};

// Restores bytes into a processor with distinct values, a preset path and both flags set, then
// lets it process a block.
RestoreOutcome restoreIntoDistinctProcessor(const juce::MemoryBlock& bytes)
{
    PluginProcessor processor;
    makeDistinct(processor);
    processor.presetPath = "$FACTORY/Default.preset";
    // Taken after makeDistinct and the path assignment, so only changes made by the restore itself
    // count.
    const auto before = stateXml(processor);
    processor.setStateInformation(bytes.getData(), (int)bytes.getSize());

    RestoreOutcome outcome;
    outcome.stateChanged = stateXml(processor) != before;
    outcome.pathAndFlagsKept = processor.presetPath.toString() == "$FACTORY/Default.preset" &&
                               processor.lidState.load() && processor.sideOpen.load();
    outcome.chew = plain(processor, "CHEW");

    // prepareToPlay comes before processBlock, as a host calls them. Rendering silence afterwards
    // shows the restored or kept state still yields finite samples.
    processor.prepareToPlay(48000.0, 128);
    juce::AudioBuffer<float> audio(2, 128);
    audio.clear();
    juce::MidiBuffer midi;
    processor.processBlock(audio, midi);
    outcome.audioFinite = allFinite(audio);
    return outcome;
}
} // namespace

// Checks the exact bytes. The length field equals the size minus the 8 header bytes and the final
// zero, and the text is one line starting with the declaration. The root carries exactly seven
// attributes in a fixed order, and there is one PARAM per parameter, sorted by id.
TEST(StateChunk, WrittenChunkHasTheBinaryXmlForm)
{
    PluginProcessor processor;
    const auto blob = saveState(processor);
    const auto* bytes = static_cast<const char*>(blob.getData());
    // More than 9 bytes guarantees at least one byte of text between the header and the
    // terminator.
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(std::string(bytes, 4), "VC2!");
    EXPECT_EQ((size_t)juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    // Skips the 8 header bytes and leaves out the trailing zero.
    const auto text = juce::String::fromUTF8(bytes + 8, (int)blob.getSize() - 9);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters "));
    EXPECT_FALSE(text.containsChar('\n'));
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    const juce::StringArray expected{"presetName", "companyName", "pluginName", "version",
                                     "presetPath", "LIDSTATE",    "SIDEOPEN"};
    ASSERT_EQ(xml->getNumAttributes(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(xml->getAttributeName(i), expected[i]);
    EXPECT_EQ(xml->getStringAttribute("companyName"), "Quorvane");
    EXPECT_EQ(xml->getStringAttribute("pluginName"), "QVSkrimble");
    EXPECT_EQ(xml->getStringAttribute("LIDSTATE"), "0");

    // One PARAM per parameter, in ascending order of ID.
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
        ids.add(child->getStringAttribute("id"));
    auto sorted = ids;
    // sort(false) is case-sensitive, so the written ids must ascend in plain character order.
    sorted.sort(false);
    EXPECT_EQ(ids.size(), ParamIDs::count);
    EXPECT_EQ(ids, sorted);
    // 65 is CHEW's default, written with one decimal place.
    EXPECT_EQ(xml->getChildByAttribute("id", "CHEW")->getStringAttribute("value"), "65.0");
}

TEST(StateChunk, RoundTripBringsBackValuesNamePathAndFlags)
{
    PluginProcessor original;
    makeDistinct(original);
    original.presetPath = "$FACTORY/Default.preset";
    const auto blob = saveState(original);

    PluginProcessor restored;
    restored.setStateInformation(blob.getData(), (int)blob.getSize());
    for (const auto* id : ParamIDs::all)
        EXPECT_EQ(plain(restored, id), plain(original, id)) << id;
    EXPECT_EQ(restored.parameters->state.getProperty(StateIDs::presetName).toString(), "Mine");
    // The path travels in the chunk but, once restored, lives only in the processor's presetPath
    // and not in the tree.
    EXPECT_FALSE(restored.parameters->state.hasProperty(StateIDs::presetPath));
    EXPECT_EQ(restored.presetPath.toString(), "$FACTORY/Default.preset");
    EXPECT_TRUE(restored.lidState.load());
    EXPECT_TRUE(restored.sideOpen.load());
}

TEST(StateChunk, LenientReadsThatAreStillAccepted)
{
    const juce::String body = R"(<parameters presetName="x"><PARAM id="CHEW" value="33"/>)"
                              R"(<PARAM id="NOTAPARAM" value="7"/></parameters>)";
    PluginProcessor processor;
    makeDistinct(processor);
    // Lower-case root, a length field beyond the bytes, a missing parameter, an unknown child.
    const auto blob = chunk(body, 0x21324356, 1000);
    processor.setStateInformation(blob.getData(), (int)blob.getSize());
    // The chunk's value applies even though its length field overstates the bytes and its root is
    // lower case.
    EXPECT_EQ(plain(processor, "CHEW"), 33.0f);
    // makeDistinct set LP to 5000. A parameter the chunk omits returns to its default instead of
    // keeping its old value.
    EXPECT_EQ(plain(processor, "LP"), 14475.5f); // missing: default
    // The chunk has no presetPath attribute, so the restore clears the path.
    EXPECT_EQ(processor.presetPath.toString(), "");
    EXPECT_FALSE(processor.lidState.load()); // no flags in the chunk: false
    // The unknown child stays in the tree and is written back on the next save, so a restore and
    // save keep elements this code does not use.
    const auto saved = saveState(processor);
    EXPECT_TRUE(juce::String::fromUTF8((const char*)saved.getData() + 8, (int)saved.getSize() - 9)
                    .contains(R"(<PARAM id="NOTAPARAM" value="7"/>)"));
}

// Each broken chunk must leave the tree, the preset path and both flags as they were, and the
// processor must still render finite audio.
TEST(StateChunk, CorruptChunksChangeNothingAndTheProcessorStaysAlive)
{
    PluginProcessor reference;
    const auto good = saveState(reference);
    // Text of a valid chunk, reused to build the wrong-magic and truncated cases.
    const auto goodText = juce::String::fromUTF8((const char*)good.getData() + 8, (int)good.getSize() - 9);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The 8-byte header alone, with no text and no terminator.
    cases.push_back({"short", juce::MemoryBlock(good.getData(), 8)});
    cases.push_back({"wrong magic", chunk(goodText, 0x12345678)});
    {
        // Overwrites bytes 4 to 7, the length field, with zeros while the text stays in place.
        auto zeroLength = good;
        zeroLength.copyFrom("\0\0\0\0", 4, 4);
        cases.push_back({"zero length", zeroLength});
    }
    cases.push_back({"truncated xml", chunk(goodText.substring(0, goodText.length() / 2))});
    cases.push_back({"wrong root", chunk("<Settings><PARAM id=\"CHEW\" value=\"1\"/></Settings>")});
    cases.push_back({"not xml", chunk("hello, world")});
    // A fixed seed gives the same noise on each run, so a failing case can be repeated.
    juce::Random random(42);
    juce::MemoryBlock noise(300);
    random.fillBitsRandomly(noise.getData(), noise.getSize());
    cases.push_back({"noise", noise});

    for (const auto& c : cases)
    {
        const auto outcome = restoreIntoDistinctProcessor(c.bytes);
        EXPECT_FALSE(outcome.stateChanged) << c.name;
        EXPECT_TRUE(outcome.pathAndFlagsKept) << c.name;
        EXPECT_TRUE(outcome.audioFinite) << c.name;
    }
}

// Project files can be damaged or written by someone else. The framework's XML reader recurses once
// per level of nesting, loops or reads past the text on some malformed input and decodes binary
// attributes of any claimed size, so only text in the form a state is written in reaches it. A wide
// chunk is only large.
TEST(StateChunk, HostileChunksAreRefusedOrRestoredWithoutHarm)
{
    // Building inputs from repeated strings keeps 100,000 levels of nesting down to a few hundred
    // kilobytes of text.
    const auto repeated = [](const char* s, int times) { return juce::String::repeatedString(s, times); };
    const auto nested = [&](int depth) { return repeated("<a>", depth) + repeated("</a>", depth); };
    const juce::String param = R"(<PARAM id="CHEW" value="33"/>)";
    // Wraps content in the written form with one PARAM setting CHEW to 33. A restored case then
    // shows CHEW 33, and a refused one keeps makeDistinct's 12.
    const auto state = [&](const juce::String& inside)
    { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>" + param + inside + "</Parameters>"; };

    // restored says whether a case must replace the tree; the loop also ties the expected CHEW
    // value to it.
    const struct
    {
        const char* name;
        juce::String xml;
        bool restored;
    } cases[] = {
        {"nested 1,000 deep", state(nested(1000)), false},
        {"nested 100,000 deep", state(nested(100000)), false},
        {"nested 100,000 deep inside a PARAM",
         state(R"(<PARAM id="MIX" value="1">)" + nested(100000) + "</PARAM>"), false},
        {"closing tags hidden in a comment before deep nesting",
         state("<!--" + repeated("</a>", 100000) + "-->" + nested(100000)), false},
        {"a quote where a value belongs, before deep nesting", state(R"(<b c"><d>)" + nested(100000)), false},
        {"bytes that are not UTF-8",
         state(juce::String::fromUTF8("<PARAM id=\"MIX\" note=\"\xc3"
                                      "A\"/>")),
         false},
        {"document type declaration",
         R"(<?xml version="1.0"?><!DOCTYPE Parameters [<!ENTITY e "33">]>)"
         R"(<Parameters><PARAM id="CHEW" value="&e;"/></Parameters>)",
         false},
        {"an instruction closed at its opening, before deep nesting", "<?>?>" + state(nested(100000)), false},
        {"a comment closed at its opening, before deep nesting", "<!-->-->" + state(nested(100000)), false},
        {"an instruction followed by text inside an element", state("<?x?>a"), false},
        {"a reference cut short at the end", "<?>?><Parameters>&#x", false},
        {"a binary attribute of a negative size",
         R"(<Parameters base64:x="-1.abc">)" + param + "</Parameters>", false},
        {"a binary attribute of 2 GB", R"(<Parameters base64:x="2000000000.abc">)" + param + "</Parameters>",
         false},
        {"text before the root", "state" + state({}), false},
        {"text after the root", state({}) + "<a/>", false},
        {"a closing tag that does not match", state(R"(<PARAM id="MIX" value="1"></a>)"), false},
        {"a repeated attribute", state(R"(<PARAM id="MIX" value="1" value="2"/>)"), false},
        {"references to a surrogate, to no character and beyond Unicode",
         state(R"(<PARAM id="MIX" value="&#xD800;&#0;&#1114112;"/>)"), false},
        {"300,000 siblings", state(repeated("<a/>", 300000)), true},
        {"the usual nesting with comments, references, text and character data",
         state(R"(<!-- </PARAM><a> --><PARAM id='MIX' value="&#52;&#x30;&amp;&lt;&#xe9;"  >)"
               "\r\n  text &gt; <![CDATA[ <a> ]]><!-- -->" +
               juce::String(juce::CharPointer_UTF8("\xc3\xa9")) + "</PARAM >\r\n") +
             "<!-- end -->\n",
         true},
    };

    for (const auto& c : cases)
    {
        // Each case uses the default magic and an exact length, so only the XML text decides
        // whether it is refused.
        const auto outcome = restoreIntoDistinctProcessor(chunk(c.xml));
        EXPECT_EQ(outcome.stateChanged, c.restored) << c.name;
        EXPECT_EQ(outcome.chew, c.restored ? 33.0f : 12.0f) << c.name;
        EXPECT_TRUE(outcome.audioFinite) << c.name;
    }
}

// Values that are no finite number, or whose exponent would overflow the framework's number reader,
// give their parameters the default, in whichever child the parameter tree finds them.
TEST(StateChunk, UnreadableValuesBecomeDefaults)
{
    PluginProcessor processor;
    const juce::String body =
        R"(<Parameters><PARAM id="CHEW" value="nan"/><PARAM id="DRIVE" value="inf"/>)"
        R"(<PARAM id="LP" value="-inf"/><PARAM id="TONE" value="12.5"/>)"
        R"(<PARAM id="AZIMUTH" value="3e5555555555"/><PARAM id="MIX" value="4.5e+0001"/>)"
        R"(<Other id="HP" value="3.36E998931884766"/></Parameters>)";
    const auto blob = chunk(body);
    // AZIMUTH is first moved 10 away from its default, so the later check proves the unreadable
    // exponent reset it rather than leaving it alone.
    const auto defaultAzimuth = plain(processor, "AZIMUTH");
    setPlain(processor, "AZIMUTH", defaultAzimuth + 10.0f);
    processor.setStateInformation(blob.getData(), (int)blob.getSize());
    // nan, inf and -inf all land on the defaults: CHEW 65, DRIVE 69.23 and LP 14475.5.
    EXPECT_EQ(plain(processor, "CHEW"), 65.0f);
    EXPECT_NEAR(plain(processor, "DRIVE"), 69.23f, 1e-4f);
    EXPECT_EQ(plain(processor, "LP"), 14475.5f);
    EXPECT_EQ(plain(processor, "TONE"), 12.5f);
    EXPECT_EQ(plain(processor, "AZIMUTH"), defaultAzimuth);
    // An exponent written with a sign and leading zeros is still read: 4.5e+0001 gives 45.
    EXPECT_EQ(plain(processor, "MIX"), 45.0f);
    EXPECT_NEAR(plain(processor, "HP"), 122.3f, 1e-4f); // any child with a parameter's id counts
    for (const auto* id : ParamIDs::all)
        EXPECT_TRUE(std::isfinite(plain(processor, id))) << id;
}

TEST(StateChunk, ASavedStateRestoresToItselfWhateverTheChildrenAreCalled)
{
    // The parameter tree takes a value from the last child carrying the parameter's id, of any type.
    for (const juce::String body :
         {R"(<Parameters><X id="AMRATE" value="0. 3"/></Parameters>)",
          R"(<Parameters><X id="AMRATE" value="0.3"/></Parameters>)",
          R"(<Parameters><PARAM id="CHEW"/></Parameters>)",
          R"(<Parameters><PARAM id="CHEW" value="5"/><X id="CHEW" value="7"/><Y id="CHEW"/></Parameters>)"})
    {
        // For each body, the test restores it, saves, restores that save into a processor with
        // other values, and saves again. Matching parameters and equivalent trees show that a
        // saved state comes back unchanged.
        SCOPED_TRACE(body);
        PluginProcessor first;
        const auto blob = chunk(body);
        // Twice: the second restore finds every value already in place.
        for (int i = 0; i < 2; ++i)
            first.setStateInformation(blob.getData(), (int)blob.getSize());
        const auto saved = saveState(first);

        PluginProcessor second;
        makeDistinct(second);
        second.setStateInformation(saved.getData(), (int)saved.getSize());
        for (const auto* id : ParamIDs::all)
            EXPECT_EQ(plain(second, id), plain(first, id)) << id;
        // Turns each saved block back into a tree, so the two saves are compared as trees rather
        // than as text.
        const auto tree = [](const juce::MemoryBlock& b)
        { return QVProcessor::parseStateChunk(b.getData(), (int)b.getSize()); };
        EXPECT_TRUE(tree(saveState(second)).isEquivalentTo(tree(saved)))
            << tree(saveState(second)).toXmlString() << tree(saved).toXmlString();
    }
}

TEST(StateChunk, OnlySafePresetPathsAreRestored)
{
    // createTempFile only picks a name. createDirectory makes it a folder holding a real preset, a
    // folder named like a preset and a plain text file.
    const auto folder = juce::File::createTempFile("presets");
    ASSERT_TRUE(folder.createDirectory());
    const auto presetFile = folder.getChildFile("Mine.preset");
    ASSERT_TRUE(presetFile.replaceWithText("<Parameters/>"));
    ASSERT_TRUE(folder.getChildFile("Folder.preset").createDirectory());
    ASSERT_TRUE(folder.getChildFile("notes.txt").replaceWithText("x"));

    struct Case
    {
        juce::String path;
        bool kept;
    };
    // Kept here: an empty path, a factory path and an existing .preset file. Cleared: a missing
    // file, a folder, another extension, a factory path with parent steps, a relative path and a
    // plain system path.
    const Case cases[] = {
        {"", true},
        {"$FACTORY/Default.preset", true},
        {presetFile.getFullPathName(), true},
        {folder.getChildFile("Missing.preset").getFullPathName(), false},
        {folder.getChildFile("Folder.preset").getFullPathName(), false},
        {folder.getChildFile("notes.txt").getFullPathName(), false},
        {"$FACTORY/../../etc/passwd.preset", false},
        {"relative/Mine.preset", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases)
    {
        PluginProcessor source;
        source.presetPath = c.path;
        const auto blob = saveState(source);
        PluginProcessor processor;
        // "before" matches no case path, so a kept path must have come from the chunk, and a
        // cleared one shows as empty.
        processor.presetPath = "before";
        processor.setStateInformation(blob.getData(), (int)blob.getSize());
        EXPECT_EQ(processor.presetPath.toString(), c.kept ? c.path : juce::String()) << c.path;
    }
    // Removes the temporary folder and everything the test put in it.
    folder.deleteRecursively();
}

// Hosts also save from other threads (autosave workers): such a save reads the parameters and the
// preset path as they are and leaves the parameter tree, whose listeners belong to the message
// thread, alone.
TEST(StateChunk, SavingOnAnotherThreadLeavesTheParameterTreeAlone)
{
    struct ListenerCalls : juce::ValueTree::Listener
    {
        // Counts only notifications that arrive off the message thread; the worker's save must
        // cause none.
        std::atomic<int> offMessageThread{0};
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override
        {
            if (!juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;
        }
    };

    PluginProcessor processor;
    ListenerCalls calls;
    processor.parameters->state.addListener(&calls);
    makeDistinct(processor); // the new values are not in the tree yet
    processor.presetPath = "$FACTORY/Default.preset";

    juce::MemoryBlock fromWorker;
    // The save runs on a separate thread while the tree still lacks the new values. It must still
    // produce the same bytes as a save on this thread.
    std::thread worker([&] { processor.getStateInformation(fromWorker); });
    worker.join();
    processor.parameters->state.removeListener(&calls);
    EXPECT_EQ(calls.offMessageThread.load(), 0);
    // This save runs on the test thread after removeListener, so any tree change it makes is not
    // counted.
    EXPECT_EQ(fromWorker, saveState(processor));

    PluginProcessor restored;
    restored.setStateInformation(fromWorker.getData(), (int)fromWorker.getSize());
    for (const auto* id : ParamIDs::all)
        EXPECT_EQ(plain(restored, id), plain(processor, id)) << id;
    EXPECT_EQ(restored.parameters->state.getProperty(StateIDs::presetName).toString(), "Mine");
    EXPECT_EQ(restored.presetPath.toString(), "$FACTORY/Default.preset");
}

// Replacing the tree as a whole makes many changes (the parameter tree adds every PARAM the new
// state lacks, one at a time); the copy that host saves are made from is refreshed once for it.
TEST(StateChunk, ARestoreOrPresetLoadRefreshesTheSaveCopyOnce)
{
    PluginProcessor processor;
    const struct
    {
        const char* name;
        std::function<void()> replace;
        const char* presetName;
    } steps[] = {
        {"a chunk without PARAM elements",
         [&]
         {
             // A root with a name and no PARAM children leaves the parameter tree to add each
             // missing PARAM.
             const auto blob = chunk(R"(<Parameters presetName="Bare"/>)");
             processor.setStateInformation(blob.getData(), (int)blob.getSize());
         },
         "Bare"},
        {"a chunk with 10,000 unknown elements",
         [&]
         {
             const auto blob = chunk(R"(<Parameters presetName="Wide">)" +
                                     juce::String::repeatedString("<a/>", 10000) + "</Parameters>");
             processor.setStateInformation(blob.getData(), (int)blob.getSize());
         },
         "Wide"},
        {"a factory preset", [&] { ASSERT_TRUE(processor.presetManager->loadFactoryPreset(0)); }, "Default"},
    };

    for (const auto& step : steps)
    {
        // The refresh count tells how often the save copy was rebuilt. Across one replacement it
        // must rise by exactly 1, even with 10,000 unknown children.
        const int before = processor.getStateSnapshot().getRefreshCount();
        step.replace();
        EXPECT_EQ(processor.getStateSnapshot().getRefreshCount() - before, 1) << step.name;

        // The refresh came after the replacement: a save holds the new tree, every PARAM included.
        const auto saved = saveState(processor);
        // The framework's binary XML reader accepts the saved block, so its layout matches what
        // the reader expects.
        const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
        ASSERT_NE(xml, nullptr) << step.name;
        EXPECT_EQ(xml->getStringAttribute(StateIDs::presetName), step.presetName) << step.name;
        for (const auto* id : ParamIDs::all)
            EXPECT_NE(xml->getChildByAttribute(StateIDs::paramId, id), nullptr) << step.name << " " << id;
    }
}
