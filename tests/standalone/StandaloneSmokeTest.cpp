// The Standalone app under a virtual X display shows the tape machine, not a generic editor.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The wood of the machine's case: warm brown, a colour no generic control has.
bool isWood(juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    return r > 70 && r >= g && g > b && r - b > 45;
}

// The share of wood-coloured pixels inside the area.
double woodShare(const juce::Image& image, juce::Rectangle<int> area)
{
    long wood = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            wood += isWood(image.getPixelAt(x, y)) ? 1 : 0;
    return (double)wood / (double)juce::jmax(1, area.getWidth() * area.getHeight());
}

// The bounds of everything on the screen that is not black (the app's window).
juce::Rectangle<int> windowArea(const juce::Image& screen)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < screen.getHeight(); y += 2)
        for (int x = 0; x < screen.getWidth(); x += 2)
        {
            const auto c = screen.getPixelAt(x, y);
            if (c.getRed() + c.getGreen() + c.getBlue() > 0)
                area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
        }
    return area;
}
} // namespace

TEST(Standalone, ShowsTheTapeMachine)
{
    const auto shot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("skrimble-standalone", ".png");
    const auto command = juce::String("timeout 150 xvfb-run -a -s '-screen 0 1920x1700x24' sh '") +
                         SKRIMBLE_SHOW_APP_SCRIPT + "' '" + SKRIMBLE_STANDALONE_APP + "' '" +
                         shot.getFullPathName() + "'";
    ASSERT_EQ(std::system(command.toRawUTF8()), 0) << "the app's window never appeared: " << command;
    ASSERT_TRUE(shot.existsAsFile()) << "the window never settled on a picture";

    const auto screen = juce::ImageFileFormat::loadFrom(shot);
    shot.deleteFile();
    ASSERT_TRUE(screen.isValid());
    const auto window = windowArea(screen);
    ASSERT_GT(window.getWidth(), 200);

    // The machine's picture is framed in wood; a generic editor has none.
    const auto picture = juce::ImageFileFormat::loadFrom(
        juce::File(SKRIMBLE_SOURCE_DIR).getChildFile("Resources/images/BGskrimblemain.png"));
    const double expected = woodShare(picture, picture.getBounds());
    ASSERT_GT(expected, 0.05);
    EXPECT_GT(woodShare(screen, window), expected * 0.4) << "window " << window.toString().toStdString();
}
