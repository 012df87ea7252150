/*
 * Scrolls a label's text sideways while the pointer rests on it, when the text is wider than the
 * space inside the borders. paint measures the text and records whether it overflows. mouseEnter
 * starts the timer after a delay, and each tick advances progress along an easing curve. mouseExit
 * returns the text to its start. Overflow is known only after a paint.
 */
#include "QVScrollableLabel.h"

QVScrollableLabel::QVScrollableLabel() : juce::Label({}, {}) {}

float QVScrollableLabel::easedPosition(float p)
{
    constexpr float pi = 3.1415927f;
    return std::cos(pi * p - pi) * 0.5f + 0.5f;
}

int QVScrollableLabel::measureText(const juce::Font& font, const juce::String& text)
{
    return (int)std::ceil(font.getStringWidthFloat(text));
}

void QVScrollableLabel::setTextSlant(float slant)
{
    if (textSlant != slant)
    {
        textSlant = slant;
        repaint();
    }
}

void QVScrollableLabel::paint(juce::Graphics& g)
{
    const auto borders = getBorderSize();
    const auto labelFont = getFont();
    const auto text = getText();

    const int textWidth = measureText(labelFont, text);
    const int space = getWidth() - borders.getLeft() - borders.getRight();
    overflowing = textWidth > space;

    int x = borders.getLeft();
    int width = space;
    // Shifts the box left by the eased share of the overflow: text 300 wide in 200 of space at
    // position 0.5 gives x = left - 50 and width 300.
    if (overflowing && scrollPosition > 0.0f)
    {
        x = borders.getLeft() - (int)(scrollPosition * (float)(textWidth - space));
        width = textWidth;
    }

    g.setColour(findColour(juce::Label::backgroundColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerRadius);

    const juce::Rectangle<int> box(x, borders.getTop(), width,
                                   getHeight() - borders.getTop() - borders.getBottom());
    juce::Graphics::ScopedSaveState saved(g);
    // The shear moves each point by -slant·y, and the translation cancels this at the box's
    // vertical centre, so the text leans about its middle.
    if (textSlant != 0.0f)
        g.addTransform(juce::AffineTransform::shear(-textSlant, 0.0f)
                           .translated(textSlant * (float)box.getCentreY(), 0.0f));
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(labelFont);
    g.drawFittedText(text, box, getJustificationType(), 1, 1.0f);
}

void QVScrollableLabel::mouseEnter(const juce::MouseEvent&)
{
    if (!overflowing)
        return;
    // SafePointer makes the delayed call do nothing if the label has been deleted by then.
    juce::Component::SafePointer<QVScrollableLabel> self(this);
    juce::Timer::callAfterDelay(juce::jmax(1, startDelayMs),
                                [self]
                                {
                                    if (self != nullptr)
                                        self->startTimer(tickMs);
                                });
}

void QVScrollableLabel::timerCallback()
{
    // Stops once progress reaches 1 or the pointer has left.
    if (isPointerOver() && progress < 1.0f)
    {
        progress += step;
        scrollPosition = easedPosition(progress);
        repaint();
        return;
    }
    stopTimer();
}

void QVScrollableLabel::mouseExit(const juce::MouseEvent&)
{
    if (!overflowing)
        return;
    progress = 0.0f;
    scrollPosition = 0.0f;
    repaint();
}
