/*
 * Checks QVFormatStates against byte layouts built here. splitVst3State cuts a VST3 component
 * state into the plug-in's bytes and an optional private tree, which readVst3PrivateTree then
 * turns into a juce::ValueTree. decodeLv2StateString and isLv2StateString must accept the text
 * juce::MemoryBlock::toBase64Encoding writes and refuse every other form. The helpers assemble the
 * VST3 chunk one piece at a time, so each refused case differs from a good one in a single field.
 * Each call gets a std::vector copy of exactly the input's length, and the LV2 calls run under an
 * allocation counter that limits when memory may be taken.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "HostileBytes.h"
#include "QVFormatStates.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{
juce::MemoryBlock bytesOf(const std::string& s)
{
    return juce::MemoryBlock(s.data(), s.size());
}

// Compares contents; juce::MemoryBlock's own comparison hands memcmp null pointers when empty.
bool sameBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() &&
           (a.getSize() == 0 || std::memcmp(a.getData(), b.getData(), a.getSize()) == 0);
}

// Serialises the tree in JUCE's binary ValueTree form, the form the private part of the chunk
// carries.
juce::MemoryBlock treeBytes(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

// Builds the private tree the tests look for, holding one Bypass property.
juce::MemoryBlock bypassTree(bool bypassed)
{
    juce::ValueTree tree("JUCEPrivateData");
    tree.setProperty("Bypass", bypassed, nullptr);
    return treeBytes(tree);
}

// A component state as JUCE's VST3 wrapper writes it (JuceVST3Component::getStateInformation),
// with the private size field given explicitly when it should lie.
juce::MemoryBlock wrapperState(const juce::MemoryBlock& plugin, const juce::MemoryBlock& privateTree,
                               std::optional<juce::uint64> privateSizeField = {}, juce::int64 marker = 0)
{
    // Lays out the plug-in bytes, an 8-byte marker, the tree, an 8-byte size field and the
    // 15-character identifier. Everything added around the plug-in's bytes besides the tree is
    // therefore 8 + 8 + 15 = 31 bytes.
    juce::MemoryOutputStream out;
    out.write(plugin.getData(), plugin.getSize());
    out.writeInt64(marker);
    out.write(privateTree.getData(), privateTree.getSize());
    // By default the field holds the tree's true length; a given value lets a case make it lie,
    // and 2^64-1 goes out as all one bits through the signed write.
    out.writeInt64((juce::int64)privateSizeField.value_or(privateTree.getSize()));
    // The identifier is written as its characters with no terminating zero, so the chunk ends
    // exactly with it.
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

// Plug-in bytes that the splitter must pass through untouched; their length is the expected
// pluginSize in most cases.
const juce::MemoryBlock pluginState =
    bytesOf("VC2!<Parameters><PARAM id=\"MIX\" value=\"40\"/></Parameters>");
} // namespace

TEST(FormatStates, Vst3StatesSplitIntoTheirPartsOrAreRefusedWhole)
{
    const auto written = wrapperState(pluginState, bypassTree(true));
    const auto trailerOnly = wrapperState({}, bypassTree(false));
    // With 31 bytes of marker, size field and identifier, a tree can be at most chunkSize - 31
    // bytes, so the case using chunkSize - 31 + 1 is exactly one byte too many.
    const auto chunkSize = (juce::uint64)written.getSize();
    // treeSize + 8 still fits inside the chunk because the plug-in's bytes come before the tree,
    // so a bounds check alone does not refuse that case.
    const auto treeSize = (juce::uint64)bypassTree(true).getSize();

    // "state then JUCEPrivateDat" is 25 bytes and lacks the identifier's last letter, so all 25
    // count as the plug-in's. In "private tree only" the plug-in part is empty and the tree starts
    // after the 8-byte marker.
    const struct
    {
        const char* label;
        juce::MemoryBlock state;
        bool accepted;
        int pluginSize;             // when accepted
        std::optional<bool> bypass; // the private tree's value, when there is one
    } cases[] = {
        {"written by the wrapper", written, true, (int)pluginState.getSize(), true},
        {"no private tree (the plug-in's own bypass)", wrapperState(pluginState, {}), true,
         (int)pluginState.getSize(), std::nullopt},
        {"private tree only", trailerOnly, true, 0, false},
        {"no identifier: all the plug-in's", pluginState, true, (int)pluginState.getSize(), std::nullopt},
        {"identifier cut short", bytesOf("state then JUCEPrivateDat"), true, 25, std::nullopt},
        {"empty", {}, true, 0, std::nullopt},
        {"private size larger than the chunk", wrapperState(pluginState, bypassTree(true), chunkSize + 1000),
         false, 0, std::nullopt},
        {"private size one byte more than the chunk holds",
         wrapperState(pluginState, bypassTree(true), chunkSize - 31 + 1), false, 0, std::nullopt},
        {"private size within the chunk but not the tree's",
         wrapperState(pluginState, bypassTree(true), treeSize + 8), false, 0, std::nullopt},
        {"private size 2^64-1", wrapperState(pluginState, bypassTree(true), ~(juce::uint64)0), false, 0,
         std::nullopt},
        {"chunk shorter than the trailer", bytesOf("\0\0\0\0\0\0\0\0JUCEPrivateData"s), false, 0,
         std::nullopt},
        {"identifier alone", bytesOf("JUCEPrivateData"), false, 0, std::nullopt},
        {"marker before the private tree not zero", wrapperState(pluginState, bypassTree(true), {}, 1), false,
         0, std::nullopt},
        {"private tree nested 100,000 deep",
         wrapperState(pluginState, hostile_bytes::nestedValueTree(100000)), false, 0, std::nullopt},
        {"private tree with a count beyond its bytes",
         wrapperState(pluginState, bytesOf("JUCEPrivateData\0\x01\x7f"s)), false, 0, std::nullopt},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A copy of exactly the state's size, so that reading past it is caught (AddressSanitizer).
        const std::vector<char> state((const char*)c.state.getData(),
                                      (const char*)c.state.getData() + c.state.getSize());
        QVFormatStates::Vst3StateParts parts;
        // A sentinel of -7 shows that a refusal resets pluginSize to 0 rather than leaving the old
        // value.
        parts.pluginSize = -7;
        ASSERT_EQ(QVFormatStates::splitVst3State(state.data(), (int)state.size(), parts), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(parts.pluginSize, 0);
            EXPECT_EQ(parts.privateData, nullptr);
            continue;
        }
        EXPECT_EQ(parts.pluginSize, c.pluginSize);
        // A private pointer must appear exactly when the case expects a Bypass value. A chunk
        // without the identifier or without a tree yields plug-in bytes only.
        ASSERT_EQ(parts.privateData != nullptr, c.bypass.has_value());
        if (!c.bypass)
            continue;
        // The tree must start right after the plug-in's bytes and the 8-byte marker; for the
        // private-tree-only chunk that is offset 0 + 8 = 8.
        EXPECT_EQ(parts.privateData, state.data() + c.pluginSize + 8);
        // Reading the span back checks that it holds the whole tree the wrapper wrote, not just a
        // plausible start.
        const auto tree = QVFormatStates::readVst3PrivateTree(parts.privateData, parts.privateSize);
        ASSERT_TRUE(tree.isValid());
        EXPECT_EQ((bool)tree.getProperty("Bypass"), *c.bypass);
    }
}

// The reader refuses a stream nested 100,000 deep, a null pointer and a negative size, and reads
// the ordinary tree.
TEST(FormatStates, Vst3PrivateTreeIsReadOnlyWhenSafe)
{
    const auto deep = hostile_bytes::nestedValueTree(100000);
    EXPECT_FALSE(QVFormatStates::readVst3PrivateTree(deep.getData(), (int)deep.getSize()).isValid());
    EXPECT_FALSE(QVFormatStates::readVst3PrivateTree(nullptr, 0).isValid());
    const auto tree = bypassTree(true);
    EXPECT_FALSE(QVFormatStates::readVst3PrivateTree(tree.getData(), -1).isValid());
    EXPECT_TRUE(QVFormatStates::readVst3PrivateTree(tree.getData(), (int)tree.getSize()).isValid());
}

TEST(FormatStates, Lv2StateStringsRoundTripWhatTheWriterGives)
{
    // A fixed seed gives the same bytes, and so the same failures, on each run.
    juce::Random random(11);
    // Sizes 0 to 7 cover every remainder of the byte count against 6-bit characters more than
    // once; 100 and 1001 add longer texts.
    for (const int size : {0, 1, 2, 3, 4, 5, 6, 7, 100, 1001})
    {
        SCOPED_TRACE(size);
        juce::MemoryBlock original((size_t)size);
        for (int i = 0; i < size; ++i)
            original[i] = (char)random.nextInt(256);
        const auto text = original.toBase64Encoding().toStdString();

        // As the LV2 wrapper stores it (with its terminating zero), and cut exactly at its end.
        for (const auto withZero : {true, false})
        {
            // With the zero, the input ends as the wrapper stores it. Without it, the last
            // character is the last byte the decoder may touch.
            const std::vector<char> bytes(text.c_str(), text.c_str() + text.size() + (withZero ? 1 : 0));
            juce::MemoryBlock decoded;
            {
                ScopedAllocationCounter allocations;
                ASSERT_TRUE(QVFormatStates::decodeLv2StateString(bytes.data(), bytes.size(), decoded));
                // Only the output block may be allocated, so the decoder cannot build a temporary
                // copy of the text.
                EXPECT_LE(allocations.getCount(), 1) << "only the block itself";
            }
            EXPECT_TRUE(QVFormatStates::isLv2StateString(bytes.data(), bytes.size()));
            EXPECT_TRUE(sameBytes(decoded, original));
        }
    }

    // The text ends at the first zero byte; what follows is not read as text.
    juce::MemoryBlock decoded;
    // The given size covers the junk after the zero, so this checks that the decoder stops at the
    // zero, not at the size.
    const auto zeroThenJunk = "2.AAC\0junk"s;
    ASSERT_TRUE(QVFormatStates::decodeLv2StateString(zeroThenJunk.data(), zeroThenJunk.size(), decoded));
    juce::MemoryBlock expected;
    ASSERT_TRUE(expected.fromBase64Encoding("2.AAC"));
    EXPECT_TRUE(sameBytes(decoded, expected));
}

TEST(FormatStates, Lv2StateStringsOfAnyOtherFormAreRefusedWithoutAllocating)
{
    // At 6 bits per character, one byte needs two characters and two bytes need three, so "2.AA"
    // and "1.AAA" fail. The length must be plain decimal digits with no sign, leading zero or
    // overflow, followed by the dot.
    const struct
    {
        const char* label;
        std::string text;
    } cases[] = {
        {"negative length", "-1.abc"s},
        {"plus sign", "+1.AB"s},
        {"two billion bytes from one character", "2000000000.x"s},
        {"length above INT_MAX", "2147483648.AA"s},
        {"length beyond 64 bits", "99999999999999999999999.AB"s},
        {"length the text cannot hold", "5.AB"s},
        {"one character too few", "2.AA"s},
        {"one character too many", "1.AAA"s},
        {"character outside the alphabet", "2.A-A"s},
        {"non-ASCII character", "2.A\xc3"s},
        {"unused bits set", "1.A+"s},
        {"leading zero", "01.AA"s},
        {"no digits", ".AA"s},
        {"no dot", "AA"s},
        {"digits only", "12"s},
        {"empty", ""s},
        {"only a zero byte", "\0"s},
        {"zero byte inside the characters", "2.A\0A"s},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::vector<char> bytes(c.text.begin(), c.text.end());
        // Starting with 16 zeroed bytes lets the test see that a refusal empties the block.
        juce::MemoryBlock block(16, true);
        {
            ScopedAllocationCounter allocations;
            EXPECT_FALSE(QVFormatStates::decodeLv2StateString(bytes.data(), bytes.size(), block));
            EXPECT_FALSE(QVFormatStates::isLv2StateString(bytes.data(), bytes.size()));
            // With no allocation allowed, each form must be refused from the bytes alone, before
            // any output is sized. "2000000000.x" would otherwise ask for two billion bytes.
            EXPECT_EQ(allocations.getCount(), 0);
        }
        EXPECT_EQ(block.getSize(), 0u);
    }
    juce::MemoryBlock block;
    // A null pointer is refused even when a nonzero size claims bytes behind it.
    EXPECT_FALSE(QVFormatStates::decodeLv2StateString(nullptr, 4, block));
}
