// The tape engine's state: the bytes a host (or the plug-in) hands to the engine's
// setStateInformation, into an engine that lives for the whole run. Binary XML goes through the XML
// gate and the framework's reader as well, binary value trees through the tree check and its reader.
// What the engine's own writer then writes must read again, into parameters reset to their
// defaults, to the same parameter values and tree. (The engine writes no state of its own today, so
// there is nothing to read back yet.)
#include "FuzzSupport.h"
#include "QVSafeReading.h"
#include "VivaRoriProcessor.h"

#include <climits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::persistentEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    auto& engine = fuzzing::persistentEngine();
    engine.setStateInformation(data, (int)size);
    fuzzing::checkXmlGate(QVSafeReading::binaryXmlText(data, (int)size));
    fuzzing::checkValueTreeGate(data, size);

    juce::MemoryBlock written;
    engine.getStateInformation(written);
    if (written.getSize() > 0)
    {
        const auto values = fuzzing::parameterValues(engine);
        const auto tree = engine.getVTS().copyState();
        fuzzing::resetParameters(engine);
        engine.setStateInformation(written.getData(), (int)written.getSize());
        fuzzing::checkParameterValues(engine, values, "the engine state written back restores other values");
        fuzzing::checkSameTree(tree, engine.getVTS().copyState(),
                               "the engine state written back reads as another tree");
    }
    fuzzing::deliverPendingMessages();
    return 0;
}
