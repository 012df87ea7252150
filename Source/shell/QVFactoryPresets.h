#pragma once
#include <JuceHeader.h>

// Holds the factory presets the product supplies at start-up.
class QVFactoryPresets
{
public:
    juce::StringArray names;
    juce::PopupMenu menu;
    juce::StringArray presets;

    juce::ValueTree getFactoryPreset(int index) const;
    juce::String getFactoryPresetName(int index) const;
};
