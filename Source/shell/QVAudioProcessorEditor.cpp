/*
 * Sizes the host window as one uniform scale of a fixed base size. The constructor sets the
 * constrainer's aspect ratio and limits from the base, then opens at the stored ratio as
 * openingRatio clamps it. resized stores each new ratio and scales the shell, which is always laid
 * out at the base size.
 */
#include "QVAudioProcessorEditor.h"
#include "QVProcessor.h"

juce::Rectangle<int> QVAudioProcessorEditor::minimumSize(int w, int h)
{
    // E.g. a base of 1000 × 800 gives a minimum of 200 × 200 and a maximum of 666 × 533.
    return {w / 5, h / 4};
}

juce::Rectangle<int> QVAudioProcessorEditor::maximumSize(int w, int h)
{
    return {(2 * w) / 3, (2 * h) / 3};
}

double QVAudioProcessorEditor::openingRatio(double stored, int w, int h)
{
    // A stored value that is not a finite number, or a base that is not positive, gives the
    // default.
    if (!std::isfinite(stored) || w <= 0 || h <= 0)
        return defaultRatio;
    // The smallest and largest scales whose sizes meet both limits of each kind.
    const auto minimum = minimumSize(w, h);
    const auto maximum = maximumSize(w, h);
    // For 1000 × 800, lowest is max(0.2, 0.25) = 0.25 and highest is min(0.666, 0.66625) = 0.666;
    // a stored 0.1 opens at 0.25.
    const double lowest = juce::jmax(minimum.getWidth() / (double)w, minimum.getHeight() / (double)h);
    const double highest = juce::jmin(maximum.getWidth() / (double)w, maximum.getHeight() / (double)h);
    // The inner jmax keeps the upper bound from falling below the lower one.
    return juce::jlimit(lowest, juce::jmax(lowest, highest), stored);
}

QVAudioProcessorEditor::QVAudioProcessorEditor(QVProcessor& processor,
                                               juce::AudioProcessorEditor& productEditor)
    : juce::AudioProcessorEditor(processor), baseWidth(productEditor.getWidth()),
      baseHeight((int)(productEditor.getHeight() * heightRatio)), shellComponent(processor, productEditor),
      settings(&processor.settings)
{
    addAndMakeVisible(shellComponent);

    auto* bounds = getConstrainer();
    bounds->setFixedAspectRatio(baseWidth / (double)baseHeight);
    const auto minimum = minimumSize(baseWidth, baseHeight);
    const auto maximum = maximumSize(baseWidth, baseHeight);
    bounds->setSizeLimits(minimum.getWidth(), minimum.getHeight(), maximum.getWidth(), maximum.getHeight());

    double ratio = defaultRatio;
    if (auto* file = settings->getCommonSettings(true))
        ratio = file->getDoubleValue(sizeRatioKey, defaultRatio);
    ratio = openingRatio(ratio, baseWidth, baseHeight);

    setResizable(true, true);
    setSize((int)(baseWidth * ratio), (int)(baseHeight * ratio));
}

QVAudioProcessorEditor::~QVAudioProcessorEditor()
{
    settings->saveIfNeeded();
    juce::PopupMenu::dismissAllActiveMenus();
}

void QVAudioProcessorEditor::resized()
{
    // Guards the division below.
    if (getWidth() <= 0 || baseWidth <= 0)
        return;
    const float ratio = (float)getWidth() / (float)baseWidth;
    if (auto* file = settings->getCommonSettings(true))
    {
        file->setValue(sizeRatioKey, (double)ratio);
        settings->saveIfNeeded();
    }
    shellComponent.setTransform(juce::AffineTransform::scale(ratio));
    shellComponent.setBounds(0, 0, baseWidth, baseHeight);
}
