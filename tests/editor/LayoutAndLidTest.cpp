// The editor's layout and stacking, its background at the shell's height, the lid's pieces and
// hit areas, and the side view's flag.
#include "EditorFixture.h"

using namespace editor_testing;

TEST_F(EditorTest, ChildrenHaveTheirFixedBoundsAndStacking)
{
    auto& e = *editor;
    using R = juce::Rectangle<int>;
    // Back to front.
    const std::pair<juce::Component*, R> layout[] = {
        {&e.chew, {112, 85, 140, 524}},       {&e.warp, {345, 85, 134, 524}},
        {&e.bend, {577, 89, 128, 533}},       {&e.input, {409, 1392, 68, 69}},
        {&e.output, {1117, 1390, 75, 72}},    {&e.speaker, {1010, 68, 136, 48}},
        {&e.magnetosis, {755, 318, 47, 65}},  {&e.play, {778, 1395, 166, 74}},
        {&e.stop, {642, 1399, 107, 70}},      {&e.phaseLight, {65, 1168, 72, 55}},
        {&e.glideLight, {723, 429, 109, 69}}, {&e.chewLight, {139, 688, 103, 39}},
        {&e.wrapLight, {366, 686, 101, 43}},  {&e.bendLight, {590, 688, 96, 39}},
        {&e.meter, {1352, 1393, 145, 63}},    {&e.leftReel, {952, 947, 81, 84}},
        {&e.rightReel, {1248, 948, 81, 82}},  {&e.lidOff, {3, 820, 1596, 401}},
        {&e.lidGuard, {3, 845, 798, 376}},    {&e.drive, {131, 851, 131, 112}},
        {&e.drops, {299, 851, 131, 112}},     {&e.azimuth, {481, 855, 106, 108}},
        {&e.bias, {649, 855, 106, 108}},      {&e.highPass, {114, 994, 163, 129}},
        {&e.tone, {305, 1011, 111, 117}},     {&e.lowPass, {456, 994, 161, 129}},
        {&e.mix, {639, 1010, 113, 115}},      {&e.phase, {79, 1115, 38, 54}},
        {&e.lidOn, {38, 778, 1525, 443}},     {&e.sideButton, {8, 76, 41, 571}},
        {&e.sideView, {0, 0, 1600, 1524}},
    };

    for (const int height : {1524, 1513})
    {
        e.setSize(1600, height);
        int previous = -1;
        for (const auto& [child, bounds] : layout)
        {
            const auto expected = child == &e.sideView ? R(0, 0, 1600, height) : bounds;
            EXPECT_EQ(child->getBounds(), expected) << child->getHelpText() << " at height " << height;
            const int z = e.getIndexOfChildComponent(child);
            EXPECT_GT(z, previous) << child->getBounds().toString();
            previous = z;
        }
    }
    EXPECT_EQ(e.getNumChildComponents(), (int)std::size(layout));
}

TEST_F(EditorTest, BackgroundIsDrawnCentredAndUnscaled)
{
    const auto background = EditorPictures::load(EditorPictures::background);
    const juce::Point<int> freeSpot(1300, 300); // on the speaker grille, no child there

    EXPECT_EQ(snapshot(*editor).getPixelAt(freeSpot.x, freeSpot.y),
              background.getPixelAt(freeSpot.x, freeSpot.y));

    // At the shell's height the picture sits 5.5 rows higher: each row shows half of two rows.
    editor->setSize(1600, 1513);
    const auto shown = snapshot(*editor).getPixelAt(freeSpot.x, freeSpot.y);
    const auto upper = background.getPixelAt(freeSpot.x, freeSpot.y + 5);
    const auto lower = background.getPixelAt(freeSpot.x, freeSpot.y + 6);
    EXPECT_NEAR(shown.getRed(), (upper.getRed() + lower.getRed()) / 2, 2);
    EXPECT_NEAR(shown.getGreen(), (upper.getGreen() + lower.getGreen()) / 2, 2);
    EXPECT_NEAR(shown.getBlue(), (upper.getBlue() + lower.getBlue()) / 2, 2);
}

TEST_F(EditorTest, LidPiecesFollowTheFlagOnTheTickAndTakeTheirClicks)
{
    auto& e = *editor;
    EXPECT_TRUE(e.lidOn.isVisible());
    EXPECT_FALSE(e.lidOff.isVisible());
    EXPECT_EQ(e.getComponentAt(290, 980), &e.lidOn);

    // A release on the closed lid opens it; the pieces change on the next tick.
    e.lidOn.mouseUp(mouseAt(e.lidOn, {300.0f, 200.0f}));
    EXPECT_TRUE(processor->lidState.load());
    EXPECT_TRUE(e.lidOn.isVisible());
    EXPECT_TRUE(isBlank(snapshot(e.lidOn)));
    e.timerCallback();
    EXPECT_FALSE(e.lidOn.isVisible());
    EXPECT_TRUE(e.lidOff.isVisible());
    EXPECT_TRUE(e.lidGuard.isVisible());

    // Open: the guard takes the clicks between the left knobs, the bar the rest.
    EXPECT_EQ(e.getComponentAt(290, 980), &e.lidGuard);
    EXPECT_EQ(e.getComponentAt(400, 830), &e.lidOff);
    EXPECT_EQ(e.getComponentAt(1100, 1100), &e.lidOff);
    EXPECT_EQ(e.getComponentAt(200, 900), &e.drive);

    e.lidOff.mouseUp(mouseAt(e.lidOff, {1097.0f, 280.0f}));
    EXPECT_FALSE(processor->lidState.load());
    e.timerCallback();
    EXPECT_TRUE(e.lidOn.isVisible());

    // A restored state that opens the lid shows within one tick.
    processor->lidState = true;
    e.timerCallback();
    EXPECT_TRUE(e.lidOff.isVisible());
}

TEST_F(EditorTest, SideButtonAndBackButtonOpenAndCloseTheSideViewAndStoreTheFlag)
{
    auto& e = *editor;
    e.sideButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(processor->sideOpen.load());
    EXPECT_TRUE(e.sideView.isVisible());

    e.sideView.backButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(processor->sideOpen.load());
    EXPECT_FALSE(e.sideView.isVisible());
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    EXPECT_EQ(QVProcessor::parseStateChunk(state.getData(), (int)state.getSize())
                  .getProperty("SIDEOPEN")
                  .toString(),
              "0");

    // A new editor opens on the view and lid the flags name, with every value label hidden.
    processor->sideOpen = true;
    processor->lidState = true;
    PluginEditor reopened(*processor);
    EXPECT_TRUE(reopened.sideView.isVisible());
    EXPECT_TRUE(reopened.lidOff.isVisible());
    EXPECT_FALSE(reopened.lidOn.isVisible());
    for (const auto& label : reopened.sideView.valueLabels)
        EXPECT_FALSE(label.isVisible());
}
