// The tape engine's state: the bytes a host (or the plug-in) hands to the engine's
// setStateInformation, into an engine that lives for the whole run. Binary XML goes through the XML
// gate and the framework's reader as well, binary value trees through the tree check and its reader.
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
    fuzzing::persistentEngine().setStateInformation(data, (int)size);
    fuzzing::checkXmlGate(QVSafeReading::binaryXmlText(data, (int)size));
    fuzzing::checkValueTreeGate(data, size);
    fuzzing::deliverPendingMessages();
    return 0;
}
