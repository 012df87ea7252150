#include "QVFactoryPresets.h"

juce::ValueTree QVFactoryPresets::getFactoryPreset(int index) const
{
    if (!juce::isPositiveAndBelow(index, presets.size()))
        return {};
    if (auto xml = juce::parseXML(presets[index]))
        return juce::ValueTree::fromXml(*xml);
    return {};
}

juce::String QVFactoryPresets::getFactoryPresetName(int index) const
{
    return getFactoryPreset(index).getProperty("presetName").toString();
}
