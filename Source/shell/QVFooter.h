#pragma once
#include <JuceHeader.h>

// The strip below the product editor: the hint label with the help text of the widget under the
// mouse, and a small logo at the right.
class QVFooter : public juce::Component
{
public:
    QVFooter();

    void paint(juce::Graphics&) override;
    void resized() override;

    static constexpr const char* childId = "FOOTERID";
    static constexpr juce::uint32 backgroundColour = 0xFF222222;
    static constexpr juce::uint32 hintColour = 0xFFFAF3E3;
    static constexpr float kerning = 0.15f;
    // The hint font's height as a share of the footer's height (19/33).
    static constexpr float hintHeightRatio = 0.57575756f;

    juce::Image logoImage;
    std::unique_ptr<juce::ImageComponent> logoComponent;
    std::unique_ptr<juce::Label> hintLabel;
    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVFooter)
};
