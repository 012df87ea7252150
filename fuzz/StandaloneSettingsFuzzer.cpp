// The Standalone app's own settings file: each input is written to a settings file of the fuzzer's
// own and judged as the app judges its file before the framework opens it. What the check accepts,
// the framework's properties file loads, and every value reads as the app's holder and window read
// it without a sanitizer report: the plug-in's state through the framework's base64 reader (to the
// bytes the check's decoder gives), the device setup through its XML reader, the numbers through its
// number readers. The values then go through the framework's writer into a second file, which the
// check must accept again, and which must load to the same values.
#include "FuzzSupport.h"
#include "QVFormatStates.h"
#include "QVSafeReading.h"

#include <cstring>

namespace
{
juce::File folder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("SkrimbleFuzz");
}

// The options of the app's settings (StandaloneFilterApp), never saved on their own.
juce::PropertiesFile::Options loadOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = true;
    return options;
}

// Reads every value as the holder (reloadPluginState, reloadAudioDeviceState), the device manager
// (initialiseFromXML) and the window (its position, limited to a display's area) read them.
void readAsTheAppDoes(const juce::PropertiesFile& settings)
{
    if (settings.containsKey("filterState"))
    {
        const auto text = settings.getValue("filterState");
        juce::MemoryBlock state, decoded;
        if (!state.fromBase64Encoding(text))
            fuzzing::fail("the framework's base64 reader refuses a plug-in state the check accepts", text);
        // Compared by hand: juce::MemoryBlock's comparison hands memcmp null pointers when empty.
        if (!QVFormatStates::decodeLv2StateString(text.toRawUTF8(), text.getNumBytesAsUTF8(), decoded) ||
            decoded.getSize() != state.getSize() ||
            (state.getSize() > 0 && std::memcmp(decoded.getData(), state.getData(), state.getSize()) != 0))
            fuzzing::fail("the check's decoder and the framework's read a plug-in state differently", text);
    }

    if (const auto setup = settings.getXmlValue("audioSetup"))
    {
        if (!setup->hasTagName("DEVICESETUP"))
            fuzzing::fail("the device setup reads as another element", settings.getValue("audioSetup"));
        setup->getIntAttribute("audioDeviceBufferSize", 512);
        setup->getDoubleAttribute("audioDeviceRate", 44100.0);
        juce::BigInteger channels;
        channels.parseString(setup->getStringAttribute("audioDeviceInChans", "11"), 2);
        channels.parseString(setup->getStringAttribute("audioDeviceOutChans", "11"), 2);
    }
    else if (settings.getValue("audioSetup").isNotEmpty())
    {
        fuzzing::fail("the framework's XML reader refuses a device setup the check accepts",
                      settings.getValue("audioSetup"));
    }

    settings.getBoolValue("shouldMuteInput", true);
    const auto x = settings.getIntValue("windowX", -100);
    const auto y = settings.getIntValue("windowY", -100);
    const juce::Rectangle<int> window(x, y, 4096, 4096);
    const juce::Rectangle<int> display(-4096, -4096, 16384, 16384);
    (void)juce::jlimit(display.getX(), juce::jmax(display.getX(), display.getRight() - window.getWidth()), x);
    (void)display.getIntersection(window);
    (void)juce::File(settings.getValue("lastStateFile"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialise();
    if (!folder().createDirectory())
        fuzzing::fail("cannot make the settings folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = folder().getChildFile("Skrimble.settings");
    if (!file.replaceWithData(data, size))
        fuzzing::fail("cannot write the settings file");
    if (!QVSafeReading::isReadableStandaloneSettingsFile(file))
        return 0;

    juce::PropertiesFile settings(file, loadOptions());
    if (!settings.isValidFile())
        fuzzing::fail("the framework cannot load a settings file the check accepts");
    readAsTheAppDoes(settings);

    fuzzing::checkPropertiesRoundTrip(settings, folder().getChildFile("Skrimble-written.settings"),
                                      QVSafeReading::isReadableStandaloneSettingsFile);
    fuzzing::deliverPendingMessages();
    return 0;
}
