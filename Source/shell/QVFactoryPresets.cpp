/*
 * Finds factory presets by index or by path. A path is matched only through its name part, which
 * is cut out using the fixed prefix and extension lengths. The names and presets arrays are
 * expected to line up index for index.
 */
#include "QVFactoryPresets.h"
#include "QVSafeReading.h"
#include "QVStateIDs.h"

namespace
{
const juce::String factoryPrefix(StateIDs::factoryPrefix);
const juce::String extension(StateIDs::presetExtension);
} // namespace

juce::ValueTree QVFactoryPresets::getFactoryPreset(int index) const
{
    if (!juce::isPositiveAndBelow(index, presets.size()))
        return {};
    return QVSafeReading::parsePresetText(presets[index]);
}

juce::String QVFactoryPresets::getFactoryPresetName(int index) const
{
    return getFactoryPreset(index).getProperty(StateIDs::presetName).toString();
}

juce::String QVFactoryPresets::getFactoryName(const juce::String& path)
{
    // The extra character is the "/" that getFactoryPath puts after the prefix.
    const int prefixLength = factoryPrefix.length() + 1;
    if (path.length() < prefixLength + extension.length())
        return {};
    // For "$FACTORY/Warm.preset" (20 characters) this is substring(9, 13), which gives "Warm".
    return path.substring(prefixLength, path.length() - extension.length());
}

bool QVFactoryPresets::isFactoryLoaded(const juce::String& path) const
{
    return names.contains(getFactoryName(path));
}

int QVFactoryPresets::getFactoryIndex(const juce::String& path) const
{
    return names.indexOf(getFactoryName(path));
}

juce::String QVFactoryPresets::getFactoryPath(const juce::String& name)
{
    return factoryPrefix + "/" + name + extension;
}

bool QVFactoryPresets::hasFactoryPrefix(const juce::String& path)
{
    return path.startsWith(factoryPrefix);
}
