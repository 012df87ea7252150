#pragma once
#include <JuceHeader.h>

class QVUpdateManager;

// The frame every shell dialog shares: a translucent overlay over the whole plug-in window, a
// centred rounded panel with the shell's logo as its title and a close button at its top right,
// and the look-and-feel of the buttons inside. A dialog is a child of the shell frame, sized to
// the frame's whole base area; it closes only through its close button.
class QVModal : public juce::Component, public juce::LookAndFeel_V4
{
public:
    enum QV_ButtonColour
    {
        outline = 0,
        light = 1,
        accent = 2
    };

    QVModal();
    ~QVModal() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    virtual double getImplicitWidth() = 0;
    virtual double getImplicitHeight() = 0;
    virtual double getImplicitFit() = 0;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Creates a text button with the colour scheme into the pointer, styled by this dialog and
    // added to it in front; the caller places it and sets its action.
    void initTextButton(std::unique_ptr<juce::TextButton>& button, const juce::String& text,
                        QV_ButtonColour scheme);

    // The panel's geometry for a dialog of the given size.
    struct Geometry
    {
        juce::Rectangle<int> panel;
        double unit = 0.0; // panel height × 0.044
        int unitPixels = 0;
        float fontSize = 18.0f;
    };
    static Geometry geometryFor(int width, int height);
    Geometry getGeometry() const { return geometryFor(getWidth(), getHeight()); }

    juce::Rectangle<int> getTitleBounds() const;
    juce::Rectangle<int> getInnerModalBounds() const;

    juce::Colour textColour{0xFFFAF3E3};
    juce::Colour panelColour{0xFF222222};
    juce::Colour popupBackgroundColour{0xFF222222};
    juce::Colour accentColour{0xFFFF8677};
    juce::Colour clearColour{0x00000000};
    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<juce::DropShadowEffect> shadow;
    juce::Image titleImage;

    static constexpr juce::uint32 overlayColour = 0x66000000;
    static constexpr juce::uint8 panelAlpha = 0xCC;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVModal)
};

// The about dialog: the product's name and version under its logo.
class QVAboutModal : public QVModal
{
public:
    QVAboutModal();
    ~QVAboutModal() override = default;

    void paint(juce::Graphics&) override;
    void resized() override { QVModal::resized(); }
    double getImplicitWidth() override { return getWidth() * 0.25; }
    double getImplicitHeight() override { return getHeight() * 0.65; }
    double getImplicitFit() override { return 0.5; }

    // The text line and the logo's box, from the dialog's size and font.
    static juce::String aboutText();
    juce::Rectangle<int> getLogoBounds(float fontHeight) const;
    int getTextBaseline(float fontHeight) const;

    juce::Image aboutLogo;
};

// The update dialog: the published and installed versions and an "Update Now" button that opens
// the downloads page. Hiding it marks the update as seen.
class QVUpdateModal : public QVModal
{
public:
    explicit QVUpdateModal(QVUpdateManager& manager);
    ~QVUpdateModal() override;

    void visibilityChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;
    double getImplicitWidth() override { return getWidth() * 0.25; }
    double getImplicitHeight() override { return getHeight() * 0.65; }
    double getImplicitFit() override { return 0.5; }

    juce::String getMessage() const;

    QVUpdateManager& updateManager;
    juce::Font font;
    std::unique_ptr<juce::TextButton> updateButton;
};
