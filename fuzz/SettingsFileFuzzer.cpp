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

// The properties file options of the shell's settings, saved only when asked to.
juce::PropertiesFile::Options optionsFor(bool save)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = !save;
    options.millisecondsBeforeSaving = -1;
    return options;
}

juce::String asText(const juce::StringPairArray& values)
{
    juce::String text;
    for (int i = 0; i < values.size(); ++i)
        text << values.getAllKeys()[i] << " = " << values.getAllValues()[i] << "\n";
    return text;
}

// The keys and values of both, compared as strings.
bool sameProperties(const juce::StringPairArray& first, const juce::StringPairArray& again)
{
    if (first.size() != again.size())
        return false;
    for (int i = 0; i < first.size(); ++i)
    {
        const auto& key = first.getAllKeys()[i];
        if (!again.containsKey(key) || again[key] != first.getAllValues()[i])
            return false;
    }
    return true;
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

    juce::PropertiesFile properties(file, optionsFor(false));
    if (!properties.isValidFile())
        fuzzing::fail("the framework cannot load a settings file the check accepts");
    const auto& values = properties.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
        properties.getDoubleValue(values.getAllKeys()[i]);

    const auto writtenBack = writtenBackFile();
    if (!writtenBack.deleteFile())
        fuzzing::fail("cannot remove the settings written back before");
    {
        juce::PropertiesFile saved(writtenBack, optionsFor(true));
        saved.addAllPropertiesFrom(properties);
        if (!saved.save())
            fuzzing::fail("cannot save the settings");
    }
    fuzzing::deliverPendingMessages();
    if (!QVSafeReading::isReadableSettingsFile(writtenBack))
        fuzzing::failRoundTrip("the check refuses the settings file the framework wrote", asText(values),
                               writtenBack.loadFileAsString());
    juce::PropertiesFile again(writtenBack, optionsFor(false));
    if (!again.isValidFile() || !sameProperties(values, again.getAllProperties()))
        fuzzing::failRoundTrip("the settings written back load to other keys or values", asText(values),
                               asText(again.getAllProperties()));
    return 0;
}
