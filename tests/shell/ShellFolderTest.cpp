#include "ShellTestUtils.h"
#include "QVUpdateManager.h"

TEST(ShellFolder, StartUpCreatesTheUserFolderAndUsesTheSettingsFile)
{
    const auto expected = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("Quorvane")
                              .getChildFile("Skrimble");
    EXPECT_EQ(QVProcessor::location, expected);

    PluginProcessor processor;
    EXPECT_TRUE(expected.getChildFile("Presets").getChildFile("User").isDirectory());
    EXPECT_EQ(processor.presetPath.toString(), "");
    EXPECT_EQ(processor.parameters->state.getProperty("presetName").toString(), "");
    EXPECT_EQ((int)processor.updateStatus.getValue(), (int)noAnswer);

    auto* settings = processor.settings.getCommonSettings(true);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getFile(), expected.getChildFile("QVSkrimble.settings"));
    EXPECT_EQ(settings->getDoubleValue("sizeRatio", 0.4), 0.4);
    settings->setValue("sizeRatio", 0.55);
    EXPECT_FALSE(settings->containsKey("SizeRatio")) << "keys keep their case";
    processor.updateManager->setSeen();
    EXPECT_EQ(settings->getValue(QVUpdateManager::notificationKey), "0");

    const auto xml = juce::parseXML(settings->getFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
    EXPECT_NE(xml->getChildByAttribute("name", "sizeRatio"), nullptr);
    settings->getFile().deleteFile();
}

TEST(ShellFolder, UpdateAddressHonoursTheEnvironment)
{
    const auto previous = juce::SystemStats::getEnvironmentVariable("SKRIMBLE_UPDATE_URL", "off");
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);
    EXPECT_EQ(QVProcessor::getUpdateAddress(), "");
    setenv("SKRIMBLE_UPDATE_URL", "http://127.0.0.1:9/SKRIMBLEcurrentVersion.json", 1);
    EXPECT_EQ(QVProcessor::getUpdateAddress(), "http://127.0.0.1:9/SKRIMBLEcurrentVersion.json");
    setenv("SKRIMBLE_UPDATE_URL", previous.toRawUTF8(), 1);
}
