// The Standalone app starts whatever its own settings file (~/.config/Skrimble.settings) holds: a
// file in another form than the framework's writer gives it is set aside as Skrimble.settings.bad
// before the app reads it, and a good one is kept.
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "PluginProcessor.h"
#include "StandaloneSettingsFiles.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace standalone_settings;

namespace
{
std::string contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// A settings file as the framework writes it in the given form, holding the plug-in's state.
std::string writtenAs(const juce::File& scratch, const juce::MemoryBlock& state,
                      juce::PropertiesFile::StorageFormat format)
{
    EXPECT_TRUE(writeSettings(scratch, state, format));
    return contentOf(scratch);
}
} // namespace

TEST(Standalone, StartsWithDamagedSettingsSetAsideAndGoodOnesKept)
{
    const auto homes = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getNonexistentChildFile("skrimble-standalone-homes", "", false);
    ASSERT_TRUE(homes.createDirectory());
    const struct RemovedAtEnd
    {
        juce::File folder;
        ~RemovedAtEnd() { folder.deleteRecursively(); }
    } removeHomes{homes};
    const auto scratch = homes.getChildFile("scratch.settings");
    juce::MemoryBlock state;
    PluginProcessor().getStateInformation(state);

    const struct
    {
        const char* label;
        std::string bytes;
        bool good;
    } cases[] = {
        {"as the framework writes it", writtenAs(scratch, state, juce::PropertiesFile::storeAsXML), true},
        {"plug-in state of length -1", settingsText(value("filterState", "-1.abc")), false},
        {"plug-in state of two billion bytes", settingsText(value("filterState", "2000000000.x")), false},
        {"an instruction followed by text", settingsText(value("windowX", "120") + "  <?x?>a\r\n"), false},
        {"a device setup nested 100,000 deep", settingsText(xmlValue("audioSetup", deepDeviceSetup(100000))),
         false},
        {"the binary form", writtenAs(scratch, state, juce::PropertiesFile::storeAsBinary), false},
        {"the compressed binary form",
         writtenAs(scratch, state, juce::PropertiesFile::storeAsCompressedBinary), false},
    };

    // One home folder per case, every app at once on one virtual display.
    std::vector<juce::File> folders;
    auto command = juce::String("timeout 120 xvfb-run -a -s '-screen 0 1920x1700x24' sh '") +
                   SKRIMBLE_START_APPS_SCRIPT + "' '" + SKRIMBLE_STANDALONE_APP + "'";
    for (const auto& c : cases)
    {
        const auto home = homes.getChildFile(juce::String((int)folders.size()));
        const auto settings = home.getChildFile(".config/Skrimble.settings");
        ASSERT_TRUE(settings.getParentDirectory().createDirectory());
        ASSERT_TRUE(settings.replaceWithData(c.bytes.data(), c.bytes.size())) << c.label;
        folders.push_back(home);
        command << " '" << home.getFullPathName() << "'";
    }
    ASSERT_EQ(std::system(command.toRawUTF8()), 0) << command;

    for (size_t i = 0; i < folders.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& home = folders[i];
        const auto log = home.getChildFile("app.log").loadFileAsString().toStdString();
        EXPECT_TRUE(home.getChildFile("window").exists()) << c.label << ": the window never appeared\n"
                                                          << log;
        EXPECT_TRUE(home.getChildFile("running").exists()) << c.label << ": the app ended\n" << log;

        const auto settings = home.getChildFile(".config/Skrimble.settings");
        const auto aside = home.getChildFile(".config/Skrimble.settings.bad");
        // Compared without printing: some files are hundreds of kilobytes.
        if (c.good)
        {
            EXPECT_FALSE(aside.exists()) << c.label;
            EXPECT_TRUE(contentOf(settings) == c.bytes) << c.label << ": the file was not kept";
        }
        else
        {
            EXPECT_TRUE(contentOf(aside) == c.bytes) << c.label << ": the file was not set aside";
        }
    }
}
