/*
 * Checks the host tool's snapshot command, which draws the plug-in window into a PNG file and
 * prints a JSON line with its size and opening time. The width comes from the stored settings or
 * from --width, and the settings file must never change. Bad requests must end with the tool's
 * error line. The --view and --lid options must change only the expected parts of the picture.
 * Every snapshot goes through one helper that runs the tool and loads the image it wrote.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "HostRunner.h"

// The host tool's picture of the plug-in window.
namespace
{
using host_testing::runHost;

// The settings file the tool reads; the tests delete or write it to set the stored window size.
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

// Runs "snapshot <out>" with the extra options and loads the image; when the tool writes nothing,
// the image stays invalid and the callers' size checks fail.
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
    // Without a settings file the window has its default size, 640 × 664.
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

    // With sizeRatio 0.5 stored the picture is 800 × 830, the same 664 / 640 height ratio as the
    // default.
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.5\"/></PROPERTIES>");
    const auto stored = settingsFile().loadFileAsString();
    shot = snapshot(out);
    EXPECT_EQ(shot.image.getBounds(), juce::Rectangle<int>(800, 830));
    // The given width overrides the stored size: 1066 × 664 / 640 = 1105.98, drawn as 1106 rows.
    // The settings file must still hold the text written above.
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
    // Passes when either no file is left or the file is empty.
    EXPECT_FALSE(out.existsAsFile() && out.getSize() > 0);
    out.deleteFile();
}

TEST(HostSnapshot, OpensTheViewAndTheLidAsked)
{
    const auto out = juce::File::createTempFile(".png");
    auto take = [&out](const juce::StringArray& options)
    {
        // Every picture is 800 × 830, so the fixed rectangles below fall on the same parts of the
        // window in all four.
        juce::StringArray args{"--width", "800"};
        args.addArray(options);
        auto shot = snapshot(out, args);
        EXPECT_EQ(shot.run.exitCode, 0) << shot.run.output;
        EXPECT_EQ(shot.image.getBounds(), juce::Rectangle<int>(800, 830));
        return shot.image;
    };
    // Share of the pixels in the area that differ between two pictures.
    auto differing = [](const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return (double)count / (double)(area.getWidth() * area.getHeight());
    };

    const auto mainClosed = take({});
    const auto mainOpen = take({"--lid", "open"});
    const auto side = take({"--view", "side"});
    // Two --lid options, closed then open; the side picture must match the one taken without --lid
    // at every pixel.
    const auto sideLidOpen = take({"--view", "side", "--lid", "closed", "--lid", "open"});
    ASSERT_TRUE(mainClosed.isValid() && mainOpen.isValid() && side.isValid() && sideLidOpen.isValid());

    // At half size the lower panel lies about 450 to 650 rows down, the faders above it.
    const juce::Rectangle<int> lowerPanel(40, 470, 720, 160), faders(40, 100, 300, 200);
    // Opening the lid must change more than half of the lower panel and none of the faders; the
    // side view must change more than half of the fader area.
    EXPECT_GT(differing(mainClosed, mainOpen, lowerPanel), 0.5);
    EXPECT_EQ(differing(mainClosed, mainOpen, faders), 0.0);
    EXPECT_GT(differing(mainClosed, side, faders), 0.5);
    EXPECT_EQ(differing(side, sideLidOpen, side.getBounds()), 0.0) << "the side view covers the lid";

    // Unknown values for --view and --lid must fail with the tool's error prefix.
    for (const auto& args : {juce::StringArray{"--view", "sideways"}, juce::StringArray{"--lid", "ajar"}})
    {
        juce::StringArray all{"snapshot", out.getFullPathName()};
        all.addArray(args);
        const auto run = runHost(all);
        EXPECT_NE(run.exitCode, 0) << args.joinIntoString(" ");
        EXPECT_TRUE(run.output.startsWith("skrimble-host: ")) << run.output;
    }
    out.deleteFile();
}
