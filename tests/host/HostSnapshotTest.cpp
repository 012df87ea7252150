#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "HostRunner.h"

// The host tool's picture of the plug-in window.
namespace
{
using host_testing::runHost;

juce::File settingsFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quorvane/Skrimble/QVSkrimble.settings");
}

struct Shot
{
    host_testing::Run run;
    juce::Image image;
};

Shot snapshot(const juce::File& out, const juce::StringArray& options = {})
{
    juce::StringArray args{"snapshot", out.getFullPathName()};
    args.addArray(options);
    Shot shot{runHost(args), {}};
    shot.image = juce::ImageFileFormat::loadFrom(out);
    return shot;
}
} // namespace

TEST(HostSnapshot, DrawsTheWindowAtTheStoredOrGivenWidthWithoutStoringIt)
{
    const auto out = juce::File::createTempFile(".png");
    settingsFile().deleteFile();

    auto shot = snapshot(out);
    ASSERT_EQ(shot.run.exitCode, 0) << shot.run.output;
    const auto json = shot.run.json();
    EXPECT_EQ((int)json["width"], 640);
    EXPECT_EQ((int)json["height"], 664);
    EXPECT_GT((double)json["open_ms"], 0.0);
    ASSERT_TRUE(shot.image.isValid());
    EXPECT_EQ(shot.image.getBounds(), juce::Rectangle<int>(640, 664));
    EXPECT_EQ(shot.image.getPixelAt(4, 4).getPixelARGB().getNativeARGB(), 0xFF222222u)
        << "the header's colour";
    EXPECT_FALSE(settingsFile().exists()) << "a snapshot stores no size";

    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.5\"/></PROPERTIES>");
    const auto stored = settingsFile().loadFileAsString();
    shot = snapshot(out);
    EXPECT_EQ(shot.image.getBounds(), juce::Rectangle<int>(800, 830));
    shot = snapshot(out, {"--width", "1066", "--preset", "Default", "--set", "CHEW=10"});
    ASSERT_EQ(shot.run.exitCode, 0) << shot.run.output;
    EXPECT_EQ(shot.image.getBounds(), juce::Rectangle<int>(1066, 1106));
    EXPECT_EQ(settingsFile().loadFileAsString(), stored);

    settingsFile().deleteFile();
    out.deleteFile();
}

TEST(HostSnapshot, BadRequestsEndWithOneErrorLine)
{
    const auto out = juce::File::createTempFile(".png");
    for (const auto& args :
         {juce::StringArray{"snapshot"}, juce::StringArray{"snapshot", out.getFullPathName(), "--width", "0"},
          juce::StringArray{"snapshot", out.getFullPathName(), "--width", "wide"},
          juce::StringArray{"snapshot", out.getFullPathName(), "--preset", "No such preset"}})
    {
        const auto run = runHost(args);
        EXPECT_NE(run.exitCode, 0) << args.joinIntoString(" ");
        EXPECT_TRUE(run.output.startsWith("skrimble-host: ")) << run.output;
    }
    EXPECT_FALSE(out.existsAsFile() && out.getSize() > 0);
    out.deleteFile();
}
