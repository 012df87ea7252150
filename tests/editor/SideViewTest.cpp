// The side view's value labels: shown with the value and unit while a side parameter changes,
// hidden when its change gesture ends, changed only on the message thread; the buttons' fades.
#include "EditorFixture.h"

#include <thread>

using namespace editor_testing;

namespace
{
void hideAllLabels(PluginProcessor& processor)
{
    processor.parameters->replaceState(processor.parameters->copyState()); // ends a gesture on each
}
} // namespace

TEST_F(EditorTest, ValueLabelsShowTheValueWithItsUnitUntilTheGestureEnds)
{
    auto& labels = editor->sideView.valueLabels;
    hideAllLabels(*processor);
    struct Case
    {
        const char* id;
        float value;
        int slot;
        const char* text;
    };
    const Case cases[] = {
        {ParamIDs::speed, 0.17f, 0, "0.17 Hz"},      {ParamIDs::speed, 20.0f, 0, "20 Hz"},
        {ParamIDs::randFreq, 10.0f, 1, "10.0 Hz"},   {ParamIDs::randFreq, 21.9f, 1, "21.9 Hz"},
        {ParamIDs::randHold, 2000.0f, 2, "2000 ms"}, {ParamIDs::randDepth, 75.0f, 3, "75"},
        {ParamIDs::amRate, 0.03f, 4, "0.03 Hz"},     {ParamIDs::amDepth, 0.0f, 5, "0"},
    };
    for (const auto& c : cases)
    {
        auto& p = parameter(*processor, c.id);
        p.beginChangeGesture();
        p.setValueNotifyingHost(p.convertTo0to1(c.value));
        EXPECT_TRUE(labels[(size_t)c.slot].isVisible()) << c.id;
        EXPECT_EQ(labels[(size_t)c.slot].getText(), juce::String(c.text)) << c.id;
        p.endChangeGesture();
        EXPECT_FALSE(labels[(size_t)c.slot].isVisible()) << c.id;
        EXPECT_EQ(labels[(size_t)c.slot].getText(), "") << c.id;
    }

    // Other parameters leave the labels alone; a loaded state hides every label.
    setPlain(*processor, ParamIDs::amRate, 1.0f);
    setPlain(*processor, ParamIDs::stereo, 0.0f);
    setPlain(*processor, ParamIDs::chew, 3.0f);
    EXPECT_EQ(labels[4].getText(), "1 Hz");
    for (int slot : {0, 1, 2, 3, 5})
        EXPECT_FALSE(labels[(size_t)slot].isVisible());
    hideAllLabels(*processor);
    EXPECT_FALSE(labels[4].isVisible());
}

TEST_F(EditorTest, ValueLabelChangesFromOtherThreadsWaitForTheMessageThread)
{
    auto& label = editor->sideView.valueLabels[2];
    auto& hold = parameter(*processor, ParamIDs::randHold);
    hideAllLabels(*processor);

    std::thread automation([&] { hold.setValueNotifyingHost(hold.convertTo0to1(500.0f)); });
    automation.join();
    EXPECT_FALSE(label.isVisible());
    EXPECT_EQ(label.getText(), "");
    editor->sideView.applyPendingRequests();
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.getText(), "500 ms");

    // The latest request wins: a change then a gesture end leave the label hidden.
    std::thread gesture(
        [&]
        {
            hold.setValueNotifyingHost(hold.convertTo0to1(700.0f));
            hold.sendValueChangedMessageToListeners(hold.getValue());
            hold.endChangeGesture();
        });
    gesture.join();
    EXPECT_TRUE(label.isVisible());
    editor->sideView.applyPendingRequests();
    EXPECT_FALSE(label.isVisible());

    // A request from another thread that arrives before the editor closes changes nothing.
    {
        PluginEditor closing(*processor);
        std::thread late([&] { hold.setValueNotifyingHost(hold.convertTo0to1(900.0f)); });
        late.join();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(60);
}

TEST_F(EditorTest, ButtonsFadeTheirAlphaAndSendTheirHelpTexts)
{
    auto& side = editor->sideButton;
    auto& back = editor->sideView.backButton;
    for (juce::Button* button : {static_cast<juce::Button*>(&side), static_cast<juce::Button*>(&back)})
        button->setState(juce::Button::buttonNormal); // after the clicks of other tests
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    EXPECT_EQ(side.getAlpha(), 0.0f);
    EXPECT_NEAR(back.getAlpha(), 0.5f, 0.005f);
    EXPECT_EQ(side.getFadeMs(), 250);
    EXPECT_EQ(back.getFadeMs(), 37);

    HelpTextLog log(*processor);
    side.setState(juce::Button::buttonOver);
    back.setState(juce::Button::buttonOver);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    EXPECT_FLOAT_EQ(side.getAlpha(), 1.0f);
    EXPECT_NEAR(back.getAlpha(), 0.65f, 0.005f);

    side.setState(juce::Button::buttonNormal);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    EXPECT_FLOAT_EQ(side.getAlpha(), 0.0f);
    EXPECT_EQ(log.collect(), juce::StringArray({"Advanced Chew Controls", "Top View", ""}));
    back.setState(juce::Button::buttonNormal);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}
