#include "QVPresetManager.h"

QVPresetManager::QVPresetManager(juce::AudioProcessorValueTreeState& p, juce::Value& processorPresetPath,
                                 juce::File folder)
    : parameters(p), userFolder(folder.getChildFile("Presets").getChildFile("User")), shellFolder(folder)
{
    presetName.referTo(parameters.state.getPropertyAsValue("presetName", nullptr));
    presetPath.referTo(processorPresetPath);
}

int QVPresetManager::refreshPresets(const juce::File&, juce::PopupMenu&, int startId) { return startId; }

void QVPresetManager::loadFavouritePresets() {}
