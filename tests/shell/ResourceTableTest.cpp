/*
 * Checks the generated resource tables in BinaryData and ContainerBinaryData. It covers lookup by
 * generated name, the original file name for each entry, and the order of the entries. It also
 * checks that the embedded state blobs, icons and fonts decode from their bytes.
 */
#include <BinaryData.h>
#include <ContainerBinaryData.h>
#include "ShellTestUtils.h"
#include "QVSafeReading.h"

namespace
{
// Searches the generated names linearly and returns -1 when absent, so the order checks can
// compare positions.
int indexOfName(const char* name)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String(BinaryData::namedResourceList[i]) == name)
            return i;
    return -1;
}
} // namespace

TEST(ResourceTable, LooksUpByGeneratedNameOnly)
{
    int size = -1;
    const char* data = BinaryData::getNamedResource("Default_preset", size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1186);
    // The byte past the end is zero, which lets text resources be read as C strings, as the next
    // check does.
    EXPECT_EQ(data[size], 0) << "every resource is followed by a zero byte";
    EXPECT_TRUE(juce::String(data).startsWith("<?xml"));

    // Only the generated name finds the resource; the file name, an empty name and a lowercase
    // form all miss, and each miss sets size to 0.
    for (const char* missing : {"Default.preset", "", "default_preset"})
    {
        size = -1;
        EXPECT_EQ(BinaryData::getNamedResource(missing, size), nullptr) << missing;
        EXPECT_EQ(size, 0);
    }
    size = -1;
    EXPECT_EQ(BinaryData::getNamedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);

    // "et" and "fU" add the same to the hash: the name is not compared beyond its hash.
    EXPECT_EQ(BinaryData::getNamedResource("Default_presfU", size), data);
}

TEST(ResourceTable, OriginalFileNames)
{
    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("Youre_hired_preset"), "You're hired.preset");
    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("Bass__808_Maker_vellpreset"),
                 "Bass - 808 Maker.vellpreset");
    // This lookup compares the whole name, so the hash collision that found the data above finds
    // no file name here.
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename("Default_presfU"), nullptr);
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename(nullptr), nullptr);
    EXPECT_STREQ(ContainerBinaryData::getNamedResourceOriginalFilename("InterBold_ttf"), "Inter-Bold.ttf");
    // The container table also needs the full generated name, suffix included.
    EXPECT_EQ(ContainerBinaryData::getNamedResourceOriginalFilename("InterBold"), nullptr);
}

TEST(ResourceTable, EveryEntryIsReachableAndInTableOrder)
{
    // Every entry must be found with a nonzero size and with the file name at the same position in
    // originalFilenames.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        int size = 0;
        EXPECT_NE(BinaryData::getNamedResource(BinaryData::namedResourceList[i], size), nullptr);
        EXPECT_GT(size, 0);
        EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename(BinaryData::namedResourceList[i]),
                     BinaryData::originalFilenames[i]);
    }

    // Groups in order: tape-engine presets first, state blobs after them, factory presets later.
    EXPECT_EQ(indexOfName("Ulmaro_DisintegratedMemories_vellpreset"), 0);
    EXPECT_EQ(indexOfName("KDR_lofi_vellpreset"), 94);
    // These compare positions rather than fixing every index, so only the order of the groups is
    // pinned.
    EXPECT_LT(indexOfName("KDR_lofi_vellpreset"), indexOfName("vellSetting_xml"));
    EXPECT_LT(indexOfName("vellSetting4_xml"), indexOfName("Default_preset"));
    EXPECT_EQ(indexOfName("TONE_KNOBO_preset") - indexOfName("Default_preset"), 28);
    EXPECT_EQ(indexOfName("hyst_width_100_json"), 97);
}

TEST(ResourceTable, TapeStateBlobsUseTheStateChunkLayout)
{
    for (const char* name : {"vellSetting_xml", "vellSetting2_xml", "vellSetting3_xml", "vellSetting4_xml"})
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource(name, size);
        ASSERT_NE(data, nullptr) << name;
        // Each blob starts with the four-character tag.
        EXPECT_EQ(juce::String(data, 4), "VC2!");
        // The 4-byte little-endian length after the tag equals the resource size minus 9: the 8
        // bytes of tag and length, plus one final byte.
        EXPECT_EQ((int)juce::ByteOrder::littleEndianInt(data + 4), size - 9);
        // The blob must pass QVSafeReading's readability check at its maximum depth before JUCE
        // parses it.
        EXPECT_TRUE(QVSafeReading::isReadableXml(QVSafeReading::binaryXmlText(data, size),
                                                 QVSafeReading::maxXmlDepth));
        auto xml = juce::AudioProcessor::getXmlFromBinary(data, size);
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(xml->hasTagName("VST3PluginState"));
        juce::MemoryBlock block;
        // The IComponent element's text must decode, in JUCE's base64 form, to a non-empty
        // component state.
        EXPECT_TRUE(block.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText()));
        EXPECT_GT(block.getSize(), 0u);
    }
}

TEST(ResourceTable, ShellIconsDecodeAtTheirSizes)
{
    const struct
    {
        const char* name;
        int width, height;
    } icons[] = {{"QVFooterLogo_png", 84, 75},
                 {"QVHeaderLogo_png", 323, 75},
                 {"QVHeaderPresetBG_png", 750, 74},
                 {"QVHeaderUpdateNotification_png", 96, 75},
                 {"QVHeaderIconHeartOutline_png", 60, 56},
                 {"QVHeaderIconHeartSolid_png", 60, 56},
                 {"QVIconAbout_png", 75, 75},
                 {"QVIconManual_png", 66, 75},
                 {"QVIconUpdate_png", 90, 75},
                 {"QVIconArrowUp_png", 118, 90},
                 {"QVIconArrowDown_png", 118, 90},
                 {"QVIconX_png", 38, 38}};
    for (const auto& icon : icons)
    {
        int size = 0;
        const char* data = ContainerBinaryData::getNamedResource(icon.name, size);
        ASSERT_NE(data, nullptr) << icon.name;
        // A failed decode gives an invalid image of width and height 0, which the size checks then
        // catch.
        const auto image = juce::ImageFileFormat::loadFrom(data, (size_t)size);
        EXPECT_EQ(image.getWidth(), icon.width) << icon.name;
        EXPECT_EQ(image.getHeight(), icon.height) << icon.name;
    }
}

TEST(ResourceTable, FontsLoadAsInter)
{
    const struct
    {
        const char* data;
        int size;
        const char* style;
    } fonts[] = {
        {ContainerBinaryData::QVFontInterLight_otf, ContainerBinaryData::QVFontInterLight_otfSize, "Light"},
        {ContainerBinaryData::QVFontInterMedium_otf, ContainerBinaryData::QVFontInterMedium_otfSize,
         "Medium"},
        {ContainerBinaryData::InterBold_ttf, ContainerBinaryData::InterBold_ttfSize, "Bold"}};
    for (const auto& font : fonts)
    {
        // Each embedded font file must build a typeface named Inter with its own style.
        auto typeface = juce::Typeface::createSystemTypefaceFor(font.data, (size_t)font.size);
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), "Inter");
        EXPECT_EQ(typeface->getStyle(), font.style);
    }
}
