/*
 * Checks the plugin window's frame, using a WindowFixture whose shell folder starts empty. The
 * window opens at a stored scale or at the default scale, and each resize writes the new ratio to
 * the settings file straight away. The frame always lays out in base pixels of 1600 by 1661, and a
 * transform shrinks it to the window's size. Further tests cover the frame's child order, the
 * popup colours set on the default look-and-feel, the header's update badge, the footer's hint
 * line, the moving of marked editor children and the hover fade of image buttons.
 */
#include "WindowTestUtils.h"
#include "QVFonts.h"

using windowtest::pump;
using windowtest::WindowFixture;

namespace
{
// "sizeRatio" as the settings file on disk holds it (not as the open settings object caches it).
juce::String storedRatio(const WindowFixture& f)
{
    // Parses the file on disk, so the test sees what a resize has already written; a missing or
    // unreadable file yields an empty string.
    const auto xml = juce::parseXML(f.settingsFile());
    if (xml == nullptr)
        return {};
    for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == "sizeRatio")
            return value->getStringAttribute("val");
    return {};
}

// Puts the size at the origin, so comparisons ignore where the window sits.
juce::Rectangle<int> sizeOf(const juce::Component& c)
{
    return {c.getWidth(), c.getHeight()};
}
} // namespace

TEST(Window, OpensAtTheStoredScaleAndStoresEveryResizeAtOnce)
{
    WindowFixture f;
    {
        // The default scale is 0.4 of the base frame: 1600*0.4 = 640, and 1661*0.4 = 664.4
        // truncates to 664. The shell keeps its base bounds and only its transform shrinks it.
        auto window = f.open();
        EXPECT_EQ(sizeOf(*window), juce::Rectangle<int>(640, 664));
        EXPECT_EQ(window->shellComponent.getBounds(), juce::Rectangle<int>(0, 0, 1600, 1661));
        EXPECT_EQ(window->shellComponent.getTransform(), juce::AffineTransform::scale(0.4f));

        auto* limits = window->getConstrainer();
        // The limits keep the aspect 1600/1661: the minimum width 320 is 0.2 of 1600, and the
        // maximum width 1066 is just under two thirds of it.
        EXPECT_EQ(limits->getMinimumWidth(), 320);
        EXPECT_EQ(limits->getMinimumHeight(), 415);
        EXPECT_EQ(limits->getMaximumWidth(), 1066);
        EXPECT_EQ(limits->getMaximumHeight(), 1107);
        EXPECT_DOUBLE_EQ(limits->getFixedAspectRatio(), 1600.0 / 1661.0);
        EXPECT_TRUE(window->isResizable());

        // 800 / 1600 = 0.5, so the stored ratio becomes "0.5" and the transform follows it.
        window->setSize(800, 830);
        EXPECT_EQ(storedRatio(f), "0.5") << "written to the file at the resize, not later";
        EXPECT_EQ(window->shellComponent.getTransform(), juce::AffineTransform::scale(0.5f));
    }
    // The new window reads the ratio back from the file: 1661*0.5 = 830.5 gives 830.
    auto again = f.open();
    EXPECT_EQ(sizeOf(*again), juce::Rectangle<int>(800, 830));
}

TEST(Window, AStoredScaleThatIsNoNumberOrOutOfRangeNeverMakesAGiantOrBrokenWindow)
{
    // Non-numbers and infinities fall back to 0.4, which gives 640 by 664. Ratios that are too
    // small stop at the minimum height: 415*1600/1661 ≈ 399.8, so the width is 399. Ratios that
    // are too large stop at the width 1066: 1066*1661/1600 ≈ 1106.6, so the height is 1106.
    const struct
    {
        const char* stored;
        juce::Rectangle<int> size;
    } cases[] = {
        {"nan", {640, 664}}, {"inf", {640, 664}},     {"-inf", {640, 664}}, {"-1", {399, 415}},
        {"0", {399, 415}},   {"1e308", {1066, 1106}}, {"5", {1066, 1106}},  {"0.5", {800, 830}},
        {"0.1", {399, 415}}, {"0.66", {1056, 1096}},
    };
    for (const auto& c : cases)
    {
        WindowFixture f;
        f.writeSettings({{"sizeRatio", c.stored}});
        auto window = f.open();
        EXPECT_EQ(sizeOf(*window), c.size) << "stored " << c.stored;
    }

    // 0.3 lies inside the limits and passes through unchanged.
    EXPECT_DOUBLE_EQ(
        QVAudioProcessorEditor::openingRatio(std::numeric_limits<double>::quiet_NaN(), 1600, 1661), 0.4);
    EXPECT_DOUBLE_EQ(QVAudioProcessorEditor::openingRatio(0.3, 1600, 1661), 0.3);
}

TEST(Frame, LaysOutHeaderEditorFooterMenuAndDialogsInBasePixels)
{
    WindowFixture f;
    auto window = f.open();
    auto& frame = window->shellComponent;
    // The bands stack to the full base height: header 0 to 89, editor 89 to 1602 (89 + 1513),
    // footer 1602 to 1661 (1602 + 59).
    EXPECT_EQ(frame.header.getBounds(), juce::Rectangle<int>(0, 0, 1600, 89));
    EXPECT_EQ(frame.productEditor->getBounds(), juce::Rectangle<int>(0, 89, 1600, 1513));
    EXPECT_EQ(frame.footer.getBounds(), juce::Rectangle<int>(0, 1602, 1600, 59));
    // The menu starts at y 75, inside the 89-pixel header band, so the header covers its top 14
    // pixels.
    EXPECT_EQ(frame.menu->getBounds(), juce::Rectangle<int>(0, 75, 367, 300));
    EXPECT_EQ(frame.aboutModal->getBounds(), juce::Rectangle<int>(0, 0, 1600, 1661));
    EXPECT_EQ(frame.updateModal->getBounds(), juce::Rectangle<int>(0, 0, 1600, 1661));

    // Back to front: footer, product editor, menu, header, about dialog, update dialog; the
    // header hides the menu's top strip.
    const juce::Array<juce::Component*> order{&frame.footer,          frame.productEditor.get(),
                                              frame.menu.get(),       &frame.header,
                                              frame.aboutModal.get(), frame.updateModal.get()};
    // A child's index is its z-order position, with index 0 at the back.
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(frame.getIndexOfChildComponent(order[i]), i);
    EXPECT_FALSE(frame.menu->isVisible());
    EXPECT_FALSE(frame.aboutModal->isVisible());
    EXPECT_FALSE(frame.updateModal->isVisible());

    // The header styles the default look-and-feel for every popup menu; the dialogs leave Inter
    // Medium as the default typeface.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    // These colours are read from the global default look-and-feel, not from the frame's own.
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xFF222222));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::textColourId), juce::Colour(0xFFBCBCBC));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId),
              juce::Colour(0xFF111111));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xFFFFFFFF));
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(juce::Font(20.0f)), QVFonts::interMedium());
}

TEST(Header, PlacesLogoPanelAndBadgeAndFollowsTheUpdateStatus)
{
    WindowFixture f;
    auto window = f.open();
    auto& header = window->shellComponent.header;
    // The panel is centred in the 1600-wide header: (1600 - 618) / 2 = 491.
    EXPECT_EQ(header.logo->getBounds(), juce::Rectangle<int>(29, 16, 266, 65));
    EXPECT_EQ(header.presetPanel->getBounds(), juce::Rectangle<int>(491, 14, 618, 61));
    EXPECT_FALSE(header.updateBadge->isVisible());

    // Status 2 is the status the menu treats as an available update; the pump lets the header see
    // it.
    f.receiveUpdate("1.0.1", 2);
    pump();
    EXPECT_TRUE(header.updateBadge->isVisible());
    EXPECT_EQ(header.updateBadge->getBounds(), juce::Rectangle<int>(314, 12, 46, 61));
    EXPECT_EQ(header.presetPanel->getBounds(), juce::Rectangle<int>(491, 14, 618, 61))
        << "the panel stays centred";

    f.processor->updateStatus = 1;
    pump();
    EXPECT_FALSE(header.updateBadge->isVisible());
}

TEST(Footer, ShowsTheHelpTextOfTheHoveredWidgetOnOneUnsqueezedLine)
{
    WindowFixture f;
    auto window = f.open();
    auto& footer = window->shellComponent.footer;
    // The hint label runs from x 24 to the footer logo at 1453 (24 + 1429), and the logo ends at
    // 1576.
    EXPECT_EQ(footer.logoComponent->getBounds(), juce::Rectangle<int>(1453, 2, 123, 55));
    EXPECT_EQ(footer.hintLabel->getBounds(), juce::Rectangle<int>(24, 2, 1429, 55));
    EXPECT_NEAR(footer.hintLabel->getFont().getHeight(), 33.969696f, 1e-4f);
    EXPECT_EQ(footer.hintLabel->getMinimumHorizontalScale(), 1.0f);

    // Widgets send their help text to the processor, which passes it on to the frame.
    f.processor->actionListenerCallback("Chew: how much the tape is chewed");
    pump();
    EXPECT_EQ(footer.hintLabel->getText(), "Chew: how much the tape is chewed");
    f.processor->actionListenerCallback({});
    pump();
    EXPECT_EQ(footer.hintLabel->getText(), "");
}

TEST(Frame, MovesMarkedEditorChildrenIntoHeaderAndFooter)
{
    WindowFixture f;
    // Created with new because the window takes the editor.
    auto* editor = new windowtest::TestProductEditor(*f.processor);
    juce::Component first, second, plain, bottom;
    // Two children share the header id, which shows that every match moves; the child with no id
    // stays with the editor.
    first.setComponentID("HEADERID");
    second.setComponentID("HEADERID");
    bottom.setComponentID("FOOTERID");
    for (auto* child : {&first, &second, &plain, &bottom})
        editor->addChildComponent(child);

    {
        auto window = f.openWith(editor);
        auto& frame = window->shellComponent;
        EXPECT_EQ(first.getParentComponent(), &frame.header);
        EXPECT_EQ(second.getParentComponent(), &frame.header);
        EXPECT_EQ(bottom.getParentComponent(), &frame.footer);
        EXPECT_EQ(plain.getParentComponent(), editor);
        EXPECT_TRUE(first.isVisible() && second.isVisible() && bottom.isVisible());
        // Header children fill the space right of the panel, from 491 + 618 = 1109 and 491 wide.
        // Footer children span from 400 to the footer logo at 1453.
        EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(1109, 0, 491, 89));
        EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(1109, 0, 491, 89));
        EXPECT_EQ(bottom.getBounds(), juce::Rectangle<int>(400, 0, 1053, 59));

        // The frame owns the product editor from here on.
        first.getParentComponent()->removeChildComponent(&first);
        second.getParentComponent()->removeChildComponent(&second);
        bottom.getParentComponent()->removeChildComponent(&bottom);
        editor->removeChildComponent(&plain);
    }
}

TEST(HoverFade, ImageButtonsGlideToTheOpacityOfTheirState)
{
    WindowFixture f;
    auto window = f.open();
    // The two buttons fade in opposite directions: the logo rests at 0.8 and goes full on hover or
    // press, while the arrow rests full and dims to 0.8 on hover.
    auto& logo = *window->shellComponent.header.logo;
    auto& arrow = window->shellComponent.header.presetPanel->arrowUp;
    const struct
    {
        juce::Button* button;
        juce::Button::ButtonState state;
        float alpha;
    } steps[] = {
        {&logo, juce::Button::buttonOver, 1.0f},    {&logo, juce::Button::buttonNormal, 0.8f},
        {&logo, juce::Button::buttonDown, 1.0f},    {&arrow, juce::Button::buttonOver, 0.8f},
        {&arrow, juce::Button::buttonNormal, 1.0f},
    };
    for (const auto& step : steps)
    {
        step.button->setState(step.state);
        // 400 ms outlasts the glide, so each step checks the settled alpha.
        pump(400); // the glide takes 250 ms
        EXPECT_FLOAT_EQ(step.button->getAlpha(), step.alpha) << "state " << (int)step.state;
    }
}
