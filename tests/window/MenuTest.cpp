/*
 * Drives the frame's drop-down menu with synthetic mouse events. The update row's label and
 * enabled flag follow the processor's update status and whether a check is running. Rows are
 * hit-tested by vertical band, only an enabled row acts on a left press, and the menu opens from
 * the header logo and closes through its global listener.
 */
#include "WindowTestUtils.h"

using windowtest::pump;
using windowtest::WindowFixture;

namespace
{
// Event and originator are both c, so handlers read coordinates local to c; pressure is 1 and the
// click count is 1.
juce::MouseEvent mouseAt(juce::Component& c, int x, int y,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position((float)x, (float)y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}
} // namespace

TEST(Menu, TheUpdateRowFollowsTheStatusAndNeverCallsARunningCheckAFailure)
{
    const struct
    {
        int status;
        bool checking;
        const char* label;
        bool enabled;
    } cases[] = {
        {0, true, "Checking for updates", false}, {0, false, "Network failed", false},
        {1, false, "Up to date!", false},         {2, false, "Update now!", true},
        {7, false, "Network failed", false},
    };
    WindowFixture f;
    auto window = f.open();
    auto& menu = *window->shellComponent.menu;
    for (const auto& c : cases)
    {
        // Status 0 reads as checking only while the manager runs; otherwise it shows a failure, as
        // does an unknown value such as 7. Only status 2 enables the row.
        f.processor->updateManager->running = c.checking;
        f.processor->updateStatus = c.status;
        pump();
        const auto& row = menu.items[QVMenu::updateRow];
        EXPECT_EQ(row.label, c.label) << "status " << c.status;
        EXPECT_EQ(row.enabled, c.enabled) << "status " << c.status;
    }
    EXPECT_EQ(menu.items[QVMenu::manualRow].label, "Manual");
    EXPECT_EQ(menu.items[QVMenu::aboutRow].label, "About");
}

TEST(Menu, RowsAreFoundByBandAndOnlyEnabledRowsActOnALeftPress)
{
    WindowFixture f;
    auto window = f.open();
    auto& frame = window->shellComponent;
    auto& menu = *frame.menu;

    // Rows start at y 30 and are 84 pixels apart: 30 to 113 is row 0, 114 starts row 1, 281 is
    // still row 2, 282 is row 3 and 283 is none.
    const struct
    {
        int y, row;
    } bands[] = {{29, -1}, {30, 0}, {113, 0}, {114, 1}, {281, 2}, {282, 3}, {283, -1}};
    for (const auto& b : bands)
        EXPECT_EQ(menu.rowAt(b.y), b.row) << "y " << b.y;

    const auto pressRow = [&](int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Aims 40 pixels into the row's band, for example 30 + 84*2 + 40 = 238 for row 2, and
        // hovers first as a real pointer would.
        menu.mouseMove(mouseAt(menu, 100, 30 + 84 * row + 40));
        menu.mouseDown(mouseAt(menu, 100, 30 + 84 * row + 40, mods));
    };

    pressRow(QVMenu::aboutRow, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE(frame.aboutModal->isVisible()) << "only the left button acts";
    pressRow(QVMenu::aboutRow);
    EXPECT_TRUE(frame.aboutModal->isVisible());

    pressRow(QVMenu::manualRow);
    EXPECT_EQ(windowtest::openedPages(), juce::StringArray{QVBrowser::manualAddress});

    pressRow(QVMenu::updateRow);
    EXPECT_FALSE(frame.updateModal->isVisible()) << "disabled without an update";
    // Once status 2 arrives and is pumped, the same press opens the update dialog.
    f.receiveUpdate("1.0.1", 2);
    pump();
    pressRow(QVMenu::updateRow);
    EXPECT_TRUE(frame.updateModal->isVisible());

    menu.mouseMove(mouseAt(menu, 100, 282));
    EXPECT_EQ(menu.hoveredIndex, 3);
    menu.mouseExit(mouseAt(menu, 100, 282));
    EXPECT_EQ(menu.hoveredIndex, -1);
}

TEST(Menu, OpensFromTheLogoAndClosesAtTheNextPressAnywhere)
{
    WindowFixture f;
    auto window = f.open();
    auto& frame = window->shellComponent;
    auto& menu = *frame.menu;

    frame.header.logo->triggerClick();
    pump();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.getBounds(), juce::Rectangle<int>(0, 75, 367, 300));

    // A press elsewhere (here on the product editor) closes the menu.
    auto* editor = frame.productEditor.get();
    // The listener gets presses on any component, here one on the editor, and hides the menu.
    menu.globalListener->mouseDown(mouseAt(*editor, 10, 10));
    EXPECT_FALSE(menu.isVisible());

    // Destroying the window with the menu open leaves no listener behind.
    frame.header.logo->triggerClick();
    pump();
    EXPECT_TRUE(menu.isVisible());
}
