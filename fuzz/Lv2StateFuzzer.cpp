// An LV2 state string: decoded as the patched LV2 wrapper decodes it and handed to a processor that
// lives for the whole run. Only text in the exact form JUCE's encoder writes is accepted, so an
// accepted text must be what the encoder makes of the decoded bytes.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "QVFormatStates.h"

#include <algorithm>
#include <climits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::persistentProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryBlock block;
    if (!QVFormatStates::decodeLv2StateString(data, size, block))
    {
        if (block.getSize() != 0)
            fuzzing::fail("a refused LV2 state string left bytes behind");
        return 0;
    }

    // The text ends at the first zero byte or at the end of the bytes.
    const auto* chars = reinterpret_cast<const char*>(data);
    const auto text = juce::String(chars, (size_t)(std::find(chars, chars + size, '\0') - chars));
    if (block.toBase64Encoding() != text)
        fuzzing::fail("an accepted LV2 state string is not what the encoder writes", text);

    if (block.getSize() <= (size_t)INT_MAX)
        fuzzing::persistentProcessor().setStateInformation(block.getData(), (int)block.getSize());
    fuzzing::deliverPendingMessages();
    return 0;
}
