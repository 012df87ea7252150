/*
 * Tests the modal dialogs: the panel geometry formula, where the parts of the about and update
 * dialogs sit at the base window size, and when the update dialog appears and what its buttons do.
 * Window tests build a WindowFixture, may write settings and feed an update answer (version and
 * status) before opening the window, and call pump after clicks or late answers before checking
 * state.
 */
#include "WindowTestUtils.h"

using windowtest::pump;
using windowtest::WindowFixture;

namespace
{
juce::Rectangle<int> rect(int x, int y, int w, int h)
{
    return {x, y, w, h};
}
} // namespace

TEST(Dialogs, PanelGeometryFollowsTheDialogSize)
{
    // In every case the font size is the panel height over 25, e.g. 711 / 25 = 28.44. Landscape
    // panels are 1.5 times as wide as they are high. At 2000 x 800 half the height would be 400,
    // but the panel stays at 450. At 4000 x 2400 it would be 1200, but it stays at 900.
    const struct
    {
        int width, height;
        juce::Rectangle<int> panel;
        float fontSize;
    } cases[] = {
        {1600, 1661, rect(267, 475, 1066, 711), 28.44f}, // portrait: two thirds of the width
        {2000, 1000, rect(625, 250, 750, 500), 20.0f},   // landscape: half the height
        {2000, 800, rect(662, 175, 675, 450), 18.0f},    // landscape at the smallest panel
        {4000, 2400, rect(1325, 750, 1350, 900), 36.0f}, // landscape at the largest panel
    };
    for (const auto& c : cases)
    {
        const auto geometry = QVModal::geometryFor(c.width, c.height);
        EXPECT_EQ(geometry.panel, c.panel) << c.width << " x " << c.height;
        EXPECT_NEAR(geometry.fontSize, c.fontSize, 1e-4f) << c.width << " x " << c.height;
    }
}

TEST(Dialogs, AtBaseSizeTitleCloseButtonInnerAreaAndContentSitWhereDrawn)
{
    WindowFixture f;
    auto window = f.open();
    auto& about = *window->shellComponent.aboutModal;
    auto& update = *window->shellComponent.updateModal;

    EXPECT_NEAR(about.getGeometry().unit, 31.284, 1e-9);
    EXPECT_EQ(about.getTitleBounds(), rect(0, 537, 1600, 86));
    EXPECT_EQ(about.getInnerModalBounds(), rect(329, 623, 942, 501));
    EXPECT_EQ(about.closeButton->getBounds(), rect(1271, 506, 31, 31));
    EXPECT_EQ(about.getTextBaseline(28.44f), 1011);
    EXPECT_EQ(about.getLogoBounds(28.44f), rect(486, 679, 628, 248));
    EXPECT_EQ(QVAboutModal::aboutText(), "Skrimble v1.0.0");
    EXPECT_EQ(update.updateButton->getBounds(), rect(701, 926, 199, 71));
    EXPECT_EQ(update.updateButton->getButtonText(), "Update Now");
    EXPECT_EQ(update.updateButton->findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xFFA6A297));

    // Shown and hidden by the frame; the close button is the only way out.
    window->shellComponent.menu->items[QVMenu::aboutRow].onClick();
    EXPECT_TRUE(about.isVisible());
    about.closeButton->triggerClick();
    pump();
    EXPECT_FALSE(about.isVisible());
}

TEST(Dialogs, UpdateNowOpensTheDownloadsPageAndClosingMarksTheUpdateSeen)
{
    WindowFixture f;
    // With the flag set and an answer of status 2 for a newer version, the dialog is visible as
    // soon as the window opens.
    f.writeSettings({{"notification_menu_show", "1"}});
    f.receiveUpdate("1.0.1", 2);
    auto window = f.open();
    auto& update = *window->shellComponent.updateModal;
    ASSERT_TRUE(update.isVisible());
    EXPECT_EQ(update.getMessage(), "An update is available!\n\nLatest version: 1.0.1\nYour version: 1.0.0");

    update.updateButton->triggerClick();
    pump();
    EXPECT_EQ(windowtest::openedPages(), juce::StringArray{QVBrowser::downloadsAddress});
    // Update Now opens the downloads address once and leaves the dialog open.
    EXPECT_TRUE(update.isVisible());

    update.closeButton->triggerClick();
    pump();
    EXPECT_FALSE(update.isVisible());
    // Reads the file back with the processor's own storage options. Closing must have written the
    // flag as false, and the default of true would expose a missing key.
    juce::PropertiesFile::Options options = f.processor->settings.getStorageParameters();
    juce::PropertiesFile onDisk(f.settingsFile(), options);
    EXPECT_TRUE(onDisk.containsKey("notification_menu_show"));
    EXPECT_FALSE(onDisk.getBoolValue("notification_menu_show", true));
}

TEST(Dialogs, TheUpdateDialogAnnouncesOnlyAnUpdateThisSessionFound)
{
    // The dialog appears only when the stored flag is "1", the status is 2 and the version is not
    // empty. Every other row stays hidden.
    const struct
    {
        const char* stored; // "notification_menu_show", nullptr for none
        const char* version;
        int status;
        bool shown;
    } cases[] = {
        {"1", "1.0.1", 2, true},      {"1", "", 0, false}, // the flag of an earlier session, no answer yet
        {"1", "1.0.0", 1, false},                          // up to date
        {"1", "", 2, false},                               // never with an empty version
        {"0", "1.0.1", 2, false},                          // seen already
        {nullptr, "1.0.1", 2, false},
    };
    for (const auto& c : cases)
    {
        WindowFixture f;
        // A null flag writes no settings at all.
        if (c.stored != nullptr)
            f.writeSettings({{"notification_menu_show", c.stored}});
        f.receiveUpdate(c.version, c.status);
        auto window = f.open();
        EXPECT_EQ(window->shellComponent.updateModal->isVisible(), c.shown)
            << "flag " << (c.stored != nullptr ? c.stored : "none") << ", status " << c.status;
    }

    // An answer that arrives while the window is open is announced too.
    WindowFixture f;
    f.writeSettings({{"notification_menu_show", "1"}});
    auto window = f.open();
    EXPECT_FALSE(window->shellComponent.updateModal->isVisible());
    f.receiveUpdate("1.0.1", 2);
    pump();
    EXPECT_TRUE(window->shellComponent.updateModal->isVisible());
    EXPECT_TRUE(window->shellComponent.header.updateBadge->isVisible());
}
