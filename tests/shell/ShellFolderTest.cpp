/*
 * Checks the product's shell folder: its static location under the user application data folder,
 * what a freshly built PluginProcessor creates and starts with, and how its common settings file
 * is named, stored as XML and kept. A second test plants damaged settings files and expects each
 * one set aside as QVSkrimble.settings.bad, with the settings falling back to their defaults. A
 * third shows that the update address follows the SKRIMBLE_UPDATE_URL variable.
 */
#include "ShellTestUtils.h"
#include "QVUpdateManager.h"

TEST(ShellFolder, StartUpCreatesTheUserFolderAndUsesTheSettingsFile)
{
    const auto expected = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("Quorvane")
                              .getChildFile("Skrimble");
    // QVProcessor::location is static, so it is compared before any processor exists.
    EXPECT_EQ(QVProcessor::location, expected);

    PluginProcessor processor;
    // Building the processor is enough to create the Presets/User folder, and the fresh processor
    // has no preset path or name and no update answer yet.
    EXPECT_TRUE(expected.getChildFile("Presets").getChildFile("User").isDirectory());
    EXPECT_EQ(processor.presetPath.toString(), "");
    EXPECT_EQ(processor.parameters->state.getProperty("presetName").toString(), "");
    EXPECT_EQ((int)processor.updateStatus.getValue(), (int)noAnswer);

    auto* settings = processor.settings.getCommonSettings(true);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getFile(), expected.getChildFile("QVSkrimble.settings"));
    // The fallback 0.4 comes back because no sizeRatio is stored yet.
    EXPECT_EQ(settings->getDoubleValue("sizeRatio", 0.4), 0.4);
    settings->setValue("sizeRatio", 0.55);
    EXPECT_FALSE(settings->containsKey("SizeRatio")) << "keys keep their case";
    processor.updateManager->setSeen();
    // setSeen writes into the same settings object, storing the notification key as "0".
    EXPECT_EQ(settings->getValue(QVUpdateManager::notificationKey), "0");

    // Reading the file from disk rather than the object shows both values already saved, in XML
    // with a PROPERTIES root.
    const auto xml = juce::parseXML(settings->getFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
    EXPECT_NE(xml->getChildByAttribute("name", "sizeRatio"), nullptr);
    // Deleted so that later tests and runs start without a stored file.
    settings->getFile().deleteFile();
}

// The framework reads the settings file with its XML reader (or as binary or compressed data) when
// it is first opened; a file in another form than its writer's is kept aside and the settings start
// empty.
TEST(ShellFolder, DamagedSettingsFilesAreKeptAsideAndTheSettingsStartEmpty)
{
    const auto file = QVProcessor::location.getChildFile("QVSkrimble.settings");
    const auto aside = file.getSiblingFile("QVSkrimble.settings.bad");
    const auto written = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                         "\n\n<PROPERTIES>\n  <VALUE name=\"sizeRatio\" val=\"0.7\"/>\n</PROPERTIES>\n";
    const struct
    {
        const char* name;
        std::string bytes;
        double sizeRatio;
    } cases[] = {
        {"as the framework writes it", written, 0.7},
        {"an instruction followed by text",
         R"(<PROPERTIES><VALUE name="sizeRatio" val="0.7"/><?x?>a</PROPERTIES>)", 0.4},
        {"nested 100,000 deep", "<PROPERTIES>" + juce::String::repeatedString("<a>", 100000).toStdString(),
         0.4},
        {"a value holding XML", R"(<PROPERTIES><VALUE name="sizeRatio" val="0.7"><a/></VALUE></PROPERTIES>)",
         0.4},
        // The writer tries every value as XML before saving it; this one would keep its reader busy.
        {"a text the writer would try as XML",
         R"(<PROPERTIES><VALUE name="sizeRatio" val="0.7"/><VALUE name="a" val="&lt;a&gt;&lt;?x?&gt;b&lt;/a&gt;"/></PROPERTIES>)",
         0.4},
        {"binary properties", std::string("PROP\xff\xff\xff\x7f", 8), 0.4},
        {"bytes that are not UTF-8",
         R"(<PROPERTIES><VALUE name="sizeRatio" val="0.7)"
         "\xff"
         R"("/></PROPERTIES>)",
         0.4},
    };

    for (const auto& c : cases)
    {
        // Cleared first so that the check after the block sees only this case's aside file.
        aside.deleteFile();
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size())) << c.name;
        {
            // The processor is destroyed at the end of this block, before the folder is examined.
            PluginProcessor processor;
            auto* settings = processor.settings.getCommonSettings(true);
            ASSERT_NE(settings, nullptr) << c.name;
            EXPECT_EQ(settings->getDoubleValue("sizeRatio", 0.4), c.sizeRatio) << c.name;
        }
        // Cases expecting the 0.4 fallback are the damaged ones; the first case loads 0.7 and must
        // leave no aside file.
        const bool keptAside = c.sizeRatio == 0.4;
        EXPECT_EQ(aside.existsAsFile(), keptAside) << c.name;
        if (keptAside)
            EXPECT_EQ(aside.getSize(), (juce::int64)c.bytes.size()) << c.name;
    }
    file.deleteFile();
    aside.deleteFile();
}

TEST(ShellFolder, UpdateAddressHonoursTheEnvironment)
{
    // An unset variable reads as "off", which the restore below then sets explicitly; both give an
    // empty address.
    const auto previous = juce::SystemStats::getEnvironmentVariable("SKRIMBLE_UPDATE_URL", "off");
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);
    // "off" turns the check off, so the address is empty.
    EXPECT_EQ(QVProcessor::getUpdateAddress(), "");
    setenv("SKRIMBLE_UPDATE_URL", "http://127.0.0.1:9/SKRIMBLEcurrentVersion.json", 1);
    // Any other value is used as it stands.
    EXPECT_EQ(QVProcessor::getUpdateAddress(), "http://127.0.0.1:9/SKRIMBLEcurrentVersion.json");
    setenv("SKRIMBLE_UPDATE_URL", previous.toRawUTF8(), 1);
}
