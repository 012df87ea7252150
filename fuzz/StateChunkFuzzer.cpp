// The host state chunk: the bytes a host hands to setStateInformation, into a processor that lives
// for the whole run. The XML text inside goes through the gate and the framework's reader as well.
// A chunk the processor takes is written back and read again to the same values and state.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "QVSafeReading.h"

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
    auto& processor = fuzzing::persistentProcessor();
    processor.setStateInformation(data, (int)size);
    if (QVProcessor::parseStateChunk(data, (int)size).isValid())
        fuzzing::checkStateRoundTrip(processor);
    fuzzing::checkXmlGate(QVSafeReading::binaryXmlText(data, (int)size));
    fuzzing::deliverPendingMessages();
    return 0;
}
