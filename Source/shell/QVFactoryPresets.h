#pragma once
#include <JuceHeader.h>

// Holds the factory presets the product supplies at start-up: their XML texts, their names
// (index for index) and the factory part of the preset menu (item id = index + 1).
class QVFactoryPresets
{
public:
    juce::StringArray names;
    juce::PopupMenu menu;
    juce::StringArray presets;

    // The preset at the index as a tree; invalid for an index out of range or a text that
    // does not parse.
    juce::ValueTree getFactoryPreset(int index) const;
    // The "presetName" of that tree; empty when it is invalid or has none.
    juce::String getFactoryPresetName(int index) const;

    // The name part of a factory path: the text without its first 9 and last 7 characters
    // (empty when shorter); the prefix and extension themselves are not checked.
    static juce::String getFactoryName(const juce::String& path);
    // Whether the name part of the path is a factory preset's name.
    bool isFactoryLoaded(const juce::String& path) const;
    // The index of the name part among the factory names, -1 if none.
    int getFactoryIndex(const juce::String& path) const;

    // "$FACTORY" + "/" + name + ".preset".
    static juce::String getFactoryPath(const juce::String& name);
    // Whether the path begins with "$FACTORY".
    static bool hasFactoryPrefix(const juce::String& path);
    // A factory path in full: a loaded factory name behind the "$FACTORY" prefix.
    bool isFactoryPath(const juce::String& path) const
    {
        return isFactoryLoaded(path) && hasFactoryPrefix(path);
    }
};
