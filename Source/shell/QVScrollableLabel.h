#pragma once
#include <JuceHeader.h>

// A one-line label whose text, when wider than the label, is cut with an ellipsis at rest and
// slides left (eased) while the mouse rests on it, so that its end can be read. Leaving the label
// puts the text back at its start at once.
class QVScrollableLabel : public juce::Label, public juce::Timer
{
public:
    QVScrollableLabel();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void timerCallback() override;

    // Slant of the drawn text (x shift per pixel of height above the baseline); 0 draws upright.
    // The embedded typefaces have no italic face, so an italic look is drawn this way.
    void setTextSlant(float slant);

    float progress = 0.0f;
    float scrollPosition = 0.0f;
    int startDelayMs = 500;
    bool overflowing = false;

    static constexpr int tickMs = 41;
    static constexpr float step = 0.02f;
    static constexpr float cornerRadius = 4.0f;

    // The eased position of a linear progress: 0 at 0, 1 at 1, slow at both ends.
    static float easedPosition(float progress);
    // The text's width in the font, rounded up to a whole pixel.
    static int measureText(const juce::Font& font, const juce::String& text);

protected:
    // Whether the pointer rests on this label itself (not a child).
    virtual bool isPointerOver() const { return isMouseOver(false); }

private:
    float textSlant = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVScrollableLabel)
};
