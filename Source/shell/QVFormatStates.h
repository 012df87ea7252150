#pragma once
// Included into the framework's VST3, LV2 and Standalone wrapper code as well as the shared code:
// only the framework modules it needs, no project-wide header.
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// The states hosts hand the plug-in through the framework's VST3 and LV2 wrappers, and the settings
// file the Standalone app keeps the plug-in's state in, checked before the wrapper or the plug-in
// reads them. The wrappers (patched copies of the framework's, see cmake/JucePluginWrappers.cmake)
// call these.
namespace QVFormatStates
{
struct Vst3StateParts
{
    int pluginSize = 0;                // bytes from the start that are the processor's own state
    const void* privateData = nullptr; // JUCE's private trailer tree, or null when there is none
    int privateSize = 0;
};

// Splits a VST3 component state as JUCE's wrapper lays it out:
// [plug-in state][int64 0][private tree][int64 private size]["JUCEPrivateData"].
// Without the identifier at the end, the whole state is the plug-in's. False when the identifier
// is there but the size does not fit the bytes (checked before any arithmetic), when the eight
// bytes before the private tree are not the zero the wrapper writes, or when the private tree is
// refused by QVSafeReading::isReadableValueTreeData: the whole state is then refused.
bool splitVst3State(const void* data, int sizeInBytes, Vst3StateParts& parts);

// The private tree, read only through QVSafeReading::readValueTreeData; invalid when refused.
juce::ValueTree readVst3PrivateTree(const void* data, int sizeInBytes);

// Decodes an LV2 state string exactly as juce::MemoryBlock::toBase64Encoding writes it: decimal
// length N without leading zeros, '.', then (N * 8 + 5) / 6 characters of its alphabet (the bits
// of the last one beyond the N bytes zero), ending at the first zero byte or at sizeInBytes.
// False, leaving block empty and allocating nothing, for anything else: a sign, a length the text
// cannot hold, a wrong character count, other characters, a length above INT_MAX. Never throws.
bool decodeLv2StateString(const void* data, size_t sizeInBytes, juce::MemoryBlock& block);

// Whether decodeLv2StateString would decode the text, without decoding it or allocating.
bool isLv2StateString(const void* data, size_t sizeInBytes);

// Called by the Standalone app before the framework opens its settings file (the properties file
// that holds the audio device setup, the plug-in's state and the window position): a file that
// QVSafeReading::isReadableStandaloneSettingsFile refuses is moved to "<name>.bad", replacing an
// older one, so the app starts with default settings instead of reading it.
void setAsideUnreadableStandaloneSettings(const juce::File& file);
} // namespace QVFormatStates
