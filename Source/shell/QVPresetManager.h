#pragma once
#include <JuceHeader.h>
#include "QVFactoryPresets.h"

// Lists, loads and saves presets for the processor's parameter tree.
class QVPresetManager
{
public:
    QVPresetManager(juce::AudioProcessorValueTreeState& parameters, juce::Value& processorPresetPath,
                    juce::File shellFolder);

    int refreshPresets(const juce::File& folder, juce::PopupMenu& menu, int startId);
    void loadFavouritePresets();

    QVFactoryPresets factory;
    juce::Array<juce::File> userPresets;
    juce::PopupMenu userMenu;
    juce::AudioProcessorValueTreeState& parameters;
    juce::Value presetPath;
    juce::Value presetName;
    juce::File userFolder;
    juce::File shellFolder;
    juce::StringArray favourites;
};
