#pragma once
#include <JuceHeader.h>
#include "QVComponent.h"

class QVProcessor;

// The window the host shows: the shell frame at one uniform scale. Its base size is the product
// editor's width by 1.09 times its height; the scale is stored as "sizeRatio" in the shell
// settings on every resize and comes back at the next opening.
class QVAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    QVAudioProcessorEditor(QVProcessor& processor, juce::AudioProcessorEditor& productEditor);
    ~QVAudioProcessorEditor() override;

    void resized() override;

    static constexpr const char* sizeRatioKey = "sizeRatio";
    static constexpr double defaultRatio = 0.4;
    static constexpr double heightRatio = 1.09;

    // The scale the window opens at for a stored ratio: the default for a value that is no finite
    // number, anything else kept within the size limits.
    static double openingRatio(double stored, int baseWidth, int baseHeight);
    // The size limits for a base size: minimum base / 5 × base / 4, maximum two thirds of it.
    static juce::Rectangle<int> minimumSize(int baseWidth, int baseHeight);
    static juce::Rectangle<int> maximumSize(int baseWidth, int baseHeight);

    int baseWidth;
    int baseHeight;
    QVComponent shellComponent;
    juce::ApplicationProperties* settings;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVAudioProcessorEditor)
};
