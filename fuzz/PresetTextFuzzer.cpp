// A preset file's bytes: decoded to text as the preset reader decodes a file, then parsed as a
// preset. The text goes through the XML gate and the framework's reader as well.
#include "FuzzSupport.h"
#include "QVSafeReading.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t)QVSafeReading::maxPresetBytes)
        return 0;
    juce::String text;
    if (!QVSafeReading::decodeText(data, size, text))
        return 0;
    QVSafeReading::parsePresetText(text);
    fuzzing::checkXmlGate(text);
    return 0;
}
