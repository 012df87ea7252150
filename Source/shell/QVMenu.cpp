/*
 * Builds and draws the shell's three-row drop-down menu and turns mouse input into row actions.
 * The constructor loads the icons and fills items in the order the Rows enum names. It also binds
 * two Values, one to the processor's update status and one to the update manager's running flag; a
 * change to either rewrites the update row through updateUpdateRow and repaints. mouseMove sets
 * the hovered row through rowAt, and mouseDown runs that row's onClick when the row is enabled.
 * open shows the panel and registers the global listener that hides it at a later press.
 */
#include "QVMenu.h"
#include "QVFonts.h"
#include "QVImages.h"
#include "QVProcessor.h"
#include <ContainerBinaryData.h>

namespace
{
// The panel fill is translucent; the row colour is drawn with one of the three alphas below.
const juce::Colour panelColour(0xCC222222);
const juce::Colour rowColour(0xFFFAF2E3);
// Row alpha per state: disabled rows are faintest, hovered rows brightest, and other rows in
// between.
constexpr juce::uint8 disabledAlpha = 0x40;
constexpr juce::uint8 hoveredAlpha = 0xBF;
constexpr juce::uint8 normalAlpha = 0x80;
} // namespace

QVMenu::QVMenu(QVProcessor& p)
    : processor(p), font(QVFonts::makeFont(QVFonts::interMedium(), (float)fontHeight)),
      updateIcon(
          QVImages::load(ContainerBinaryData::QVIconUpdate_png, ContainerBinaryData::QVIconUpdate_pngSize)),
      notificationIcon(QVImages::load(ContainerBinaryData::QVHeaderUpdateNotification_png,
                                      ContainerBinaryData::QVHeaderUpdateNotification_pngSize))
{
    // The listener starts with skipNextPress true; open sets it to false before registering it.
    globalListener = std::make_unique<GlobalMouseListener<QVMenu>>(this);

    // Index 0 must be the update row (updateRow). Its icon, label and enabled flag are overwritten
    // by updateUpdateRow at the end of the constructor.
    items.push_back({updateIcon, networkFailedText, {}, false});
    items.push_back(
        {QVImages::load(ContainerBinaryData::QVIconManual_png, ContainerBinaryData::QVIconManual_pngSize),
         "Manual",
         {},
         true});
    items.push_back(
        {QVImages::load(ContainerBinaryData::QVIconAbout_png, ContainerBinaryData::QVIconAbout_pngSize),
         "About",
         {},
         true});

    updateStatus.referTo(processor.updateStatus);
    updateStatus.addListener(this);
    // Without an update manager, checkRunning stays unbound and reads as false, so a missing
    // answer always shows as a network failure.
    if (processor.updateManager != nullptr)
    {
        checkRunning.referTo(processor.updateManager->running);
        checkRunning.addListener(this);
    }
    // Sets the update row once here, because the listeners fire only on later changes.
    valueChanged(updateStatus);
}

QVMenu::~QVMenu()
{
    updateStatus.removeListener(this);
    checkRunning.removeListener(this);
}

void QVMenu::open()
{
    setVisible(true);
    // Cleared here, so the first press that reaches the listener after registration closes the
    // menu.
    globalListener->skipNextPress = false;
    juce::Desktop::getInstance().addGlobalMouseListener(globalListener.get());
}

void QVMenu::updateUpdateRow()
{
    auto& row = items[updateRow];
    // The status is compared with updateAvailable and upToDate; any other value means no answer
    // yet.
    const int status = (int)updateStatus.getValue();
    if (status == updateAvailable)
    {
        row.label = updateNowText;
        row.icon = notificationIcon;
        row.enabled = true;
    }
    else if (status == upToDate)
    {
        row.label = upToDateText;
        row.icon = updateIcon;
        row.enabled = false;
    }
    else
    {
        // No answer yet: while the check still runs that is no failure.
        row.label = (bool)checkRunning.getValue() ? checkingText : networkFailedText;
        row.icon = updateIcon;
        row.enabled = false;
    }
}

void QVMenu::valueChanged(juce::Value&)
{
    updateUpdateRow();
    repaint();
}

int QVMenu::rowAt(int y) const
{
    // Rows start below the rounded top overlap plus the vertical inset. At scale 1.2, 14.4 and
    // 16.8 truncate to 14 and 16, which gives 30 pixels.
    const int rowsTop = (int)menuOverlap + (int)insetY;
    const int band = (int)rowHeight;
    const int a = y - rowsTop;
    // With 84-pixel rows, y = 120 gives a = 90 and row 1. The test admits a up to 252, so y = 282
    // gives index 3, which mouseDown's range check rejects.
    if (a < 0 || a > (int)items.size() * band)
        return -1;
    return (int)(a / (double)rowHeight);
}

void QVMenu::mouseMove(const juce::MouseEvent& e)
{
    const int index = rowAt(e.getPosition().y);
    // Repaints only when the hovered row changes, not on every move.
    if (index != hoveredIndex)
    {
        hoveredIndex = index;
        repaint();
    }
}

void QVMenu::mouseExit(const juce::MouseEvent&)
{
    if (hoveredIndex != -1)
    {
        hoveredIndex = -1;
        repaint();
    }
}

void QVMenu::mouseDown(const juce::MouseEvent& e)
{
    // Only left presses run an action.
    if (!e.mods.isLeftButtonDown())
        return;
    // hoveredIndex is -1 off the rows and can equal items.size() at the bottom edge; the check
    // rejects both.
    if (juce::isPositiveAndBelow(hoveredIndex, (int)items.size()))
    {
        auto& item = items[(size_t)hoveredIndex];
        if (item.enabled && item.onClick)
            item.onClick();
    }
}

void QVMenu::paint(juce::Graphics& g)
{
    g.setColour(panelColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), (float)menuOverlap);

    auto area = getLocalBounds();
    // Each trim is capped by the size that remains, so a very small menu never yields a negative
    // rectangle.
    area.removeFromTop(juce::jmin(area.getHeight(), (int)menuOverlap));
    area = area.withTrimmedLeft(juce::jmin(area.getWidth(), (int)insetX));
    area = area.withTrimmedRight(juce::jmin(area.getWidth(), (int)insetX));
    area = area.withTrimmedTop(juce::jmin(area.getHeight(), (int)insetY));
    area = area.withTrimmedBottom(juce::jmin(area.getHeight(), (int)insetY));

    // Rows are stacked in items order, each rowHeight tall, which matches the banding in rowAt.
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto band = area.removeFromTop(juce::jmin(area.getHeight(), (int)rowHeight));
        // Insets are capped at half the band, so the content rectangle never turns inside out.
        band.reduce(juce::jmin(band.getWidth() / 2, (int)rowInsetX),
                    juce::jmin(band.getHeight() / 2, (int)rowInsetY));
        _paintButton(g, band, items[i], hoveredIndex == (int)i);
    }
}

void QVMenu::_paintButton(juce::Graphics& g, juce::Rectangle<int> r, MenuItemInfo& item, bool hovered)
{
    // A disabled row keeps the faint alpha even under the mouse.
    const auto alpha = !item.enabled ? disabledAlpha : (hovered ? hoveredAlpha : normalAlpha);
    g.setColour(rowColour.withAlpha(alpha));

    // The icon gets a slot at the left that is s wide, where s is the smaller of the row's width
    // and height; the text starts after that slot plus rowInsetX.
    const int s = juce::jmin(r.getWidth(), r.getHeight());
    if (QVImages::isDrawable(item.icon))
        g.drawImage(item.icon, juce::Rectangle<int>(r.getX(), r.getY(), s, r.getHeight()).toFloat(),
                    juce::RectanglePlacement::centred, false);

    g.setFont(font);
    auto textArea = r.withTrimmedLeft(s);
    // The gap is capped by the width left after the icon.
    textArea = textArea.withTrimmedLeft(juce::jmin(r.getWidth() - s, (int)rowInsetX));
    g.drawText(item.label, textArea, juce::Justification::verticallyCentred, true);
}
