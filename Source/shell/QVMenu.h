#pragma once
#include <JuceHeader.h>

class QVProcessor;

// Closes its owner (hides it and stops listening) at the next mouse press anywhere in the
// application, once the press that opened it has passed.
template <typename Owner> class GlobalMouseListener : public juce::MouseListener
{
public:
    explicit GlobalMouseListener(Owner* o) : owner(o) {}
    ~GlobalMouseListener() override { juce::Desktop::getInstance().removeGlobalMouseListener(this); }

    void mouseDown(const juce::MouseEvent&) override
    {
        if (skipNextPress)
        {
            skipNextPress = false;
            return;
        }
        owner->setVisible(false);
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    }

    Owner* owner;
    bool skipNextPress = true;
};

// The shell's drop-down menu under the header's logo: the update row (following the update
// status), "Manual" and "About". A child panel of the frame, not a popup window; it closes at the
// next mouse press anywhere, after a press on an enabled row has run that row's action.
class QVMenu : public juce::Component, public juce::Value::Listener
{
public:
    struct MenuItemInfo
    {
        juce::Image icon;
        juce::String label;
        std::function<void()> onClick;
        bool enabled = true;
    };

    explicit QVMenu(QVProcessor& processor);
    ~QVMenu() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override {}
    void valueChanged(juce::Value&) override;

    // Shows the menu and starts listening for the press that closes it.
    void open();
    // The row band under a y position in the menu, −1 for none.
    int rowAt(int y) const;
    // Sets the update row from the update status and whether the check still runs.
    void updateUpdateRow();

    // Draws one row into its content rectangle.
    void _paintButton(juce::Graphics&, juce::Rectangle<int> area, MenuItemInfo& item, bool hovered);

    enum Rows
    {
        updateRow = 0,
        manualRow = 1,
        aboutRow = 2
    };

    static constexpr const char* updateNowText = "Update now!";
    static constexpr const char* upToDateText = "Up to date!";
    static constexpr const char* networkFailedText = "Network failed";
    static constexpr const char* checkingText = "Checking for updates";

    std::vector<MenuItemInfo> items;
    std::unique_ptr<GlobalMouseListener<QVMenu>> globalListener;
    int hoveredIndex = -1;
    QVProcessor& processor;
    juce::Value updateStatus;
    juce::Value checkRunning;

    double scale = 1.2;
    double insetX = 16 * scale;
    double insetY = 14 * scale;
    double rowInsetX = 20 * scale;
    double rowInsetY = 18 * scale;
    double rowHeight = 70 * scale;
    double fontHeight = 30 * scale;
    double menuWidth = 306 * scale;
    double menuHeight = 2 * insetY + 3 * rowHeight;
    double menuOverlap = 12 * scale;
    juce::Font font;

private:
    juce::Image updateIcon;
    juce::Image notificationIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVMenu)
};
