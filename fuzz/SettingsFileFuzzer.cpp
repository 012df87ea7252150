// The shell settings file: each input is written to a settings file of the fuzzer's own and judged
// as the processor judges its file at start-up. What the check accepts, the framework's properties
// file then loads, and every value must read as a number without a sanitizer report. The properties
// loaded are then saved by the framework's writer to a second file, which the check must accept and
// which must load to the same keys and values.
#include "FuzzSupport.h"
#include "QVSafeReading.h"

namespace
{
juce::File settingsFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("SkrimbleFuzz");
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile("QVSkrimble.settings");
}

juce::File writtenBackFile()
{
    return settingsFolder().getChildFile("QVSkrimble written back.settings");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialise();
    if (!settingsFolder().createDirectory())
        fuzzing::fail("cannot make the settings folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = settingsFile();
    if (!file.replaceWithData(data, size))
        fuzzing::fail("cannot write the settings file");
    if (!QVSafeReading::isReadableSettingsFile(file))
        return 0;

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = true;
    juce::PropertiesFile properties(file, options);
    if (!properties.isValidFile())
        fuzzing::fail("the framework cannot load a settings file the check accepts");
    const auto& values = properties.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
        properties.getDoubleValue(values.getAllKeys()[i]);

    fuzzing::checkPropertiesRoundTrip(properties, writtenBackFile(), QVSafeReading::isReadableSettingsFile);
    return 0;
}
