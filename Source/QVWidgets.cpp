/*
 * Hover help for knobs and toggles: each widget adds its one listener on construction, removes it
 * on destruction, sends its help text on mouse enter and an empty text on exit.
 */
#include "QVWidgets.h"

QVSliderWidget::QVSliderWidget(juce::AudioProcessorValueTreeState&, juce::ActionListener& listenerToUse,
                               juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox)
    : juce::Slider(style, textBox), listener(&listenerToUse)
{
    addActionListener(listener);
    // The cursor is hidden while dragging, and a default-constructed cursor restores the normal
    // one afterwards.
    onDragStart = [this] { setMouseCursor(juce::MouseCursor::NoCursor); };
    onDragEnd = [this] { setMouseCursor(juce::MouseCursor()); };
    setMouseDragSensitivity(dragPixelsForFullRange);
    // A click keeps the value, and only drag movement changes it.
    setSliderSnapsToMousePosition(false);
}

QVSliderWidget::~QVSliderWidget()
{
    removeActionListener(listener);
}

void QVSliderWidget::mouseEnter(const juce::MouseEvent&)
{
    sendActionMessage(getHelpText());
}

void QVSliderWidget::mouseExit(const juce::MouseEvent&)
{
    sendActionMessage({});
}

QVButtonWidget::QVButtonWidget(juce::ActionListener& listenerToUse) : listener(&listenerToUse)
{
    addActionListener(listener);
}

QVButtonWidget::~QVButtonWidget()
{
    removeActionListener(listener);
}

void QVButtonWidget::mouseEnter(const juce::MouseEvent&)
{
    sendActionMessage(getHelpText());
}

void QVButtonWidget::mouseExit(const juce::MouseEvent&)
{
    sendActionMessage({});
}
