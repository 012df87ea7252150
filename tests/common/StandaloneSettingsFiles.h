#pragma once
#include <JuceHeader.h>

#include <string>

// The Standalone app's own settings file as the framework's standalone holder and window write it
// (juce_StandaloneFilterWindow.h), and pieces of damaged ones, shared by the tests of its reader
// and of the app and by the fuzz targets' seeds.
namespace standalone_settings
{
// A device setup of the form juce::AudioDeviceManager::createStateXml gives (updateXml in
// juce_AudioDeviceManager.cpp) for an open device whose channels were chosen, with an enabled MIDI
// input and a default MIDI output.
inline std::unique_ptr<juce::XmlElement> deviceSetup()
{
    auto setup = std::make_unique<juce::XmlElement>("DEVICESETUP");
    setup->setAttribute("deviceType", "ALSA");
    setup->setAttribute("audioOutputDeviceName", "Built-in Audio \"Analog\" Stereo");
    setup->setAttribute("audioInputDeviceName", "USB Audio & MIDI");
    setup->setAttribute("audioDeviceRate", 48000.0);
    setup->setAttribute("audioDeviceBufferSize", 256);
    juce::BigInteger channels;
    channels.setRange(0, 2, true);
    setup->setAttribute("audioDeviceInChans", channels.toString(2));
    setup->setAttribute("audioDeviceOutChans", channels.toString(2));
    auto* input = setup->createNewChildElement("MIDIINPUT");
    input->setAttribute("name", "Keystation 49 MIDI 1");
    input->setAttribute("identifier", "hw:2,0,0");
    setup->setAttribute("defaultMidiOutput", "Midi Through Port-0");
    setup->setAttribute("defaultMidiOutputDevice", "hw:0,0,0");
    return setup;
}

// Writes, through juce::PropertiesFile in the given form, every value the app keeps, as the holder
// (savePluginState, saveAudioDeviceState, setLastFile) and the window (its position) store them.
inline bool writeSettings(const juce::File& file, const juce::MemoryBlock& pluginState,
                          juce::PropertiesFile::StorageFormat format = juce::PropertiesFile::storeAsXML)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = format;
    juce::PropertiesFile properties(file, options);
    properties.setValue("filterState", pluginState.toBase64Encoding());
    properties.setValue("audioSetup", deviceSetup().get());
    properties.setValue("shouldMuteInput", true);
    properties.setValue("lastStateFile", "/home/someone/Skrimble states/warm.state");
    properties.setValue("windowX", 120);
    properties.setValue("windowY", -24);
    return properties.save();
}

// A settings file in the writer's layout holding the given VALUE elements.
inline std::string settingsText(const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n" + values +
           "</PROPERTIES>\r\n";
}

// One VALUE element with its text as "val" (given as it appears in the file).
inline std::string value(const std::string& name, const std::string& val)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + val + "\"/>\r\n";
}

// One VALUE element holding XML, as the writer stores the device setup.
inline std::string xmlValue(const std::string& name, const std::string& xml)
{
    return "  <VALUE name=\"" + name + "\">\r\n    " + xml + "\r\n  </VALUE>\r\n";
}

// A device setup nested the given number of levels deeper: the framework's XML reader recurses
// once per level.
inline std::string deepDeviceSetup(int depth)
{
    return "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\">" +
           juce::String::repeatedString("<a>", depth).toStdString() +
           juce::String::repeatedString("</a>", depth).toStdString() + "</DEVICESETUP>";
}
} // namespace standalone_settings
