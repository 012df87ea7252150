#include "WindowTestUtils.h"
#include "QVScrollableLabel.h"

using windowtest::pump;

namespace
{
// A label the pointer rests on whenever the test says so (a real pointer needs a display).
struct HoveredLabel : QVScrollableLabel
{
    bool pointerOver = true;
    bool isPointerOver() const override { return pointerOver; }
};

juce::MouseEvent anyMouseEvent(juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, now, {}, now, 1, false);
}

// A text whose width in the label's font exceeds the label's space by about the given pixels.
void fillWider(QVScrollableLabel& label, int excess)
{
    label.setBounds(0, 0, 200, 40);
    juce::String text;
    while (QVScrollableLabel::measureText(label.getFont(), text) <
           200 - label.getBorderSize().getLeftAndRight() + excess)
        text << "w";
    label.setText(text, juce::dontSendNotification);
}

void paint(QVScrollableLabel& label)
{
    label.createComponentSnapshot(label.getLocalBounds());
}
} // namespace

TEST(ScrollableLabel, AFittingTextNeverScrolls)
{
    HoveredLabel label;
    label.setBounds(0, 0, 200, 40);
    label.setText("Short", juce::dontSendNotification);
    paint(label);
    EXPECT_FALSE(label.overflowing);
    label.mouseEnter(anyMouseEvent(label));
    pump(600);
    EXPECT_FALSE(label.isTimerRunning());
}

TEST(ScrollableLabel, ALongTextStartsAfterTheDelayEasesFor51TicksAndJumpsBackOnExit)
{
    HoveredLabel label;
    fillWider(label, 100);
    paint(label);
    ASSERT_TRUE(label.overflowing);

    label.mouseEnter(anyMouseEvent(label));
    pump(300);
    EXPECT_FALSE(label.isTimerRunning()) << "waits 500 ms";
    pump(400);
    ASSERT_TRUE(label.isTimerRunning());
    EXPECT_EQ(label.getTimerInterval(), 41);
    label.stopTimer();
    label.mouseExit(anyMouseEvent(label)); // back to the start for the count below
    EXPECT_EQ(label.progress, 0.0f);

    // Tick by tick: ease in and out, 51 steps in single precision, then the timer stops.
    int ticks = 0;
    label.startTimer(1000);
    while (label.isTimerRunning() && ticks < 100)
    {
        label.timerCallback();
        ++ticks;
    }
    EXPECT_EQ(ticks, 52) << "51 steps and the tick that stops";
    EXPECT_FLOAT_EQ(label.progress, 1.02f);
    EXPECT_NEAR(label.scrollPosition, 0.9990134f, 1e-6f);
    EXPECT_NEAR(QVScrollableLabel::easedPosition(0.5f), 0.5f, 1e-6f);

    label.mouseExit(anyMouseEvent(label));
    EXPECT_EQ(label.scrollPosition, 0.0f) << "leaving puts the text back at once";
}

TEST(ScrollableLabel, StopsWhenThePointerLeftAndADestroyedLabelIgnoresItsDelayedStart)
{
    HoveredLabel label;
    fillWider(label, 40);
    paint(label);
    label.mouseEnter(anyMouseEvent(label));
    label.pointerOver = false;
    label.mouseExit(anyMouseEvent(label));
    pump(600);
    label.timerCallback(); // the first tick finds the pointer gone
    EXPECT_FALSE(label.isTimerRunning());
    EXPECT_EQ(label.progress, 0.0f);

    auto doomed = std::make_unique<HoveredLabel>();
    fillWider(*doomed, 40);
    paint(*doomed);
    doomed->mouseEnter(anyMouseEvent(*doomed));
    doomed.reset();
    pump(600); // the delayed start finds no label and does nothing
}
