// A VST3 component state: split as the patched VST3 wrapper splits it (the plug-in's part, JUCE's
// private trailer), the private tree read as the wrapper reads it and the plug-in's part handed to
// a processor that lives for the whole run.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "QVFormatStates.h"

#include <climits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::persistentProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    QVFormatStates::Vst3StateParts parts;
    if (!QVFormatStates::splitVst3State(data, (int)size, parts))
        return 0;

    // Both parts lie inside the bytes, the plug-in's first.
    const auto* end = data + size;
    const auto* privateData = static_cast<const uint8_t*>(parts.privateData);
    if (parts.pluginSize < 0 || (size_t)parts.pluginSize > size)
        fuzzing::fail("the plug-in's part of a VST3 state is larger than the state");
    if (privateData != nullptr && (privateData < data + parts.pluginSize || parts.privateSize < 0 ||
                                   privateData > end || parts.privateSize > end - privateData))
        fuzzing::fail("the private part of a VST3 state lies outside the state or overlaps the plug-in's");

    if (privateData != nullptr)
    {
        QVFormatStates::readVst3PrivateTree(privateData, parts.privateSize);
        fuzzing::checkValueTreeGate(privateData, (size_t)parts.privateSize);
    }
    if (parts.pluginSize > 0)
        fuzzing::persistentProcessor().setStateInformation(data, parts.pluginSize);
    fuzzing::deliverPendingMessages();
    return 0;
}
