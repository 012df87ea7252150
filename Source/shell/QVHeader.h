#pragma once
#include <JuceHeader.h>
#include "QVHoverFade.h"
#include "QVPresetPanel.h"

class QVProcessor;

// The header's logo: a button that opens the shell's drop-down menu, fading with its state.
class QVLogo : public juce::ImageButton
{
public:
    explicit QVLogo(const juce::String& name);

    // The rounded popup background of the logo's own look-and-feel (which no menu uses).
    struct PopupMenuLookAndFeel : juce::LookAndFeel_V4
    {
        PopupMenuLookAndFeel();
        void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    };

    PopupMenuLookAndFeel popupLookAndFeel;
    juce::Image logoImage;
    QVHoverFade fade{0.8f, 1.0f, 1.0f};
};

// The strip above the product editor: logo (opens the menu), preset panel in the middle and,
// while an update is available, the update badge right of the logo. Its constructor also styles
// the default look-and-feel that every popup menu of the plug-in uses.
class QVHeader : public juce::Component, public juce::Value::Listener
{
public:
    explicit QVHeader(QVProcessor& processor);
    ~QVHeader() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void valueChanged(juce::Value&) override;

    // Colours and typeface of the default look-and-feel (process-wide).
    static void styleDefaultLookAndFeel();

    static constexpr const char* childId = "HEADERID";
    static constexpr juce::uint32 backgroundColour = 0xFF222222;

    juce::Value updateStatus;
    juce::Image updateImage;
    std::unique_ptr<QVLogo> logo;
    std::unique_ptr<QVPresetPanel> presetPanel;
    std::unique_ptr<juce::ImageButton> updateBadge;
    QVProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVHeader)
};
