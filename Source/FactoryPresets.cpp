#include "PluginProcessor.h"

juce::StringArray PluginProcessor::getFactoryPresets() { return {}; }

juce::PopupMenu PluginProcessor::getFactoryMenu() { return QVProcessor::getFactoryMenu(); }
