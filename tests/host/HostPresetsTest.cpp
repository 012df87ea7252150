/*
 * Runs the host tool's preset commands. It must list the factory presets by index, followed by the
 * user preset files, and load a factory preset by name and a user preset by path. It must also
 * report an unknown name or an unreadable file as an error with a non-zero exit.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "HostRunner.h"

// The host tool's preset options on the linked-in processor.
namespace
{
using host_testing::runHost;

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quorvane/Skrimble/Presets/User");
}
} // namespace

TEST(HostPresets, ListsFactoryThenUserPresetsAndLoadsThem)
{
    // The preset is written into the user folder the tool searches, so the listing must show it as
    // "user", a tab and its full path.
    const auto file = userPresetFolder().getChildFile("Host test.preset");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Parameters presetName=\"Host test\">\n"
        "  <PARAM id=\"CHEW\" value=\"12.0\"/>\n</Parameters>\n"));

    const auto list = runHost({"presets"});
    ASSERT_EQ(list.exitCode, 0) << list.output;
    const auto lines = juce::StringArray::fromLines(list.output.trim());
    // At least 29 factory lines, indexes 0 to 28, plus the user line.
    ASSERT_GE(lines.size(), 30);
    EXPECT_EQ(lines[0], "0\tDefault");
    EXPECT_EQ(lines[28], "28\tYou're hired");
    EXPECT_TRUE(lines.contains("user\t" + file.getFullPathName()));

    EXPECT_EQ(runHost({"info", "--preset", "You're hired"}).exitCode, 0);
    EXPECT_EQ(runHost({"info", "--preset-file", file.getFullPathName()}).exitCode, 0);
    file.deleteFile();
}

TEST(HostPresets, UnknownOrBrokenPresetsAreClearErrors)
{
    const auto unknown = runHost({"info", "--preset", "No such preset"});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.output.contains("unknown factory preset \"No such preset\"")) << unknown.output;

    // This file lies outside the user preset folder and is loaded only by its path.
    const auto broken = userPresetFolder().getParentDirectory().getChildFile("broken.preset");
    ASSERT_TRUE(broken.replaceWithText("not a preset"));
    const auto result = runHost({"info", "--preset-file", broken.getFullPathName()});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains("Unable to load preset")) << result.output;
    broken.deleteFile();
}
