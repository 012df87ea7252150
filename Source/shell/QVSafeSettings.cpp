// The settings files the framework's properties file (juce_PropertiesFile.cpp) reads: the shell's
// own, and the one the Standalone app keeps its audio device setup and the plug-in's state in.
#include "QVFormatStates.h"
#include "QVSafeReading.h"

#include <set>
#include <string_view>

namespace QVSafeReading
{
namespace
{
// Parses the text of a settings file as the framework's properties file writes it in XML form,
// through parseXml: a "PROPERTIES" root without attributes holding only "VALUE" elements, each
// with a "name" and a "val" and nothing inside or, where xmlValues allows it, with a "name" and
// exactly one element in place of the "val" (the writer stores a value whose text parses as XML so).
// No "val" holds a "<": the writer would have stored text that parses as XML as an element, and
// before saving it hands every value to the framework's XML reader. Null for anything else.
std::unique_ptr<juce::XmlElement> parseSettingsText(const juce::String& text, bool xmlValues)
{
    auto root = parseXml(text, maxXmlDepth);
    if (root == nullptr || root->getTagName() != "PROPERTIES" || root->getNumAttributes() != 0)
        return {};
    for (auto* value : root->getChildIterator())
    {
        if (value->getTagName() != "VALUE" || !value->hasAttribute("name"))
            return {};
        const auto* inside = value->getFirstChildElement();
        const bool asText = value->getNumAttributes() == 2 && value->hasAttribute("val") &&
                            inside == nullptr && !value->getStringAttribute("val").containsChar('<');
        const bool asXml = xmlValues && value->getNumAttributes() == 1 && value->getNumChildElements() == 1 &&
                           !inside->isTextElement();
        if (!asText && !asXml)
            return {};
    }
    return root;
}

// The whole text of a settings file in UTF-8, as the writer gives it (a byte-order mark, which the
// framework's reader skips, allowed). UTF-16, which readTextFile takes, is refused: the framework's
// reader keeps only the first 8 KB of such a file and does not join its surrogate pairs.
bool readUtf8SettingsText(const juce::File& file, juce::String& text)
{
    text.clear();
    juce::MemoryBlock bytes;
    if (!isRegularFile(file) || file.getSize() > maxSettingsBytes || !file.loadFileAsData(bytes) ||
        (juce::int64)bytes.getSize() > maxSettingsBytes)
        return false;
    const auto* start = static_cast<const unsigned char*>(bytes.getData());
    if (bytes.getSize() >= 2 &&
        ((start[0] == 0xff && start[1] == 0xfe) || (start[0] == 0xfe && start[1] == 0xff)))
        return false;
    return decodeText(bytes.getData(), bytes.getSize(), text);
}

// The framework's reader first reads only the first 8 KB of the file to see whether the root is
// the one it wants (XmlDocument::getDocumentElementIfTagMatches): the root must start well within
// them, after nothing but the XML declaration and whitespace, as the writer leaves it.
bool rootStartsEarly(const juce::String& text)
{
    constexpr size_t latestStart = 4096;
    constexpr const char* space = " \t\r\n";
    const std::string_view t(text.toRawUTF8(), text.getNumBytesAsUTF8());
    auto start = t.find_first_not_of(space);
    if (start != std::string_view::npos && t.compare(start, 5, "<?xml") == 0)
    {
        const auto declarationEnd = t.find("?>", start);
        start = declarationEnd == std::string_view::npos ? declarationEnd
                                                         : t.find_first_not_of(space, declarationEnd + 2);
    }
    return start < latestStart && t.compare(start, 11, "<PROPERTIES") == 0;
}

// An integer as juce::String writes one (a minus the only sign, no leading zero) from lowest to
// highest. The framework's reader negates what it read, which overflows for the lowest int.
bool isIntText(const juce::String& text, juce::int64 lowest, juce::int64 highest)
{
    if (text.length() > 11 || !text.containsOnly("-0123456789"))
        return false;
    const auto value = text.getLargeIntValue();
    return juce::String(value) == text && value >= lowest && value <= highest;
}

// A positive number with an optional fraction, as the XML writer gives a sample rate.
bool isPositiveDecimalText(const juce::String& text)
{
    const auto point = text.indexOfChar('.');
    const auto whole = point < 0 ? text : text.substring(0, point);
    const auto fraction = point < 0 ? juce::String("0") : text.substring(point + 1);
    return text.length() <= 32 && whole.isNotEmpty() && fraction.isNotEmpty() &&
           whole.containsOnly("0123456789") && fraction.containsOnly("0123456789") &&
           text.getDoubleValue() > 0.0;
}

// A channel mask as juce::BigInteger::toString (2) writes it. The framework's parser shifts the
// whole number for every digit, so a long one would take it minutes.
bool isChannelMaskText(const juce::String& text)
{
    constexpr int mostChannels = 1024;
    return text.isNotEmpty() && text.length() <= mostChannels && text.containsOnly("01");
}

// The audio device setup as juce::AudioDeviceManager::createStateXml gives it (updateXml in
// juce_AudioDeviceManager.cpp): "DEVICESETUP" with the device type and the output and input device
// names, the sample rate, the buffer size and the two channel masks when a device was open, the
// default MIDI output's name and identifier together when there is one, and a "MIDIINPUT" element
// with a name and an identifier for each enabled MIDI input. The manager keeps the setup it read and
// writes it back as it is when it cannot open the device, so what it reads has the same form.
bool isDeviceSetup(const juce::XmlElement& setup)
{
    if (setup.getTagName() != "DEVICESETUP")
        return false;
    for (const auto* required : {"deviceType", "audioOutputDeviceName", "audioInputDeviceName"})
        if (!setup.hasAttribute(required))
            return false;
    if (setup.hasAttribute("defaultMidiOutput") != setup.hasAttribute("defaultMidiOutputDevice"))
        return false;

    for (int i = 0; i < setup.getNumAttributes(); ++i)
    {
        const auto name = setup.getAttributeName(i);
        const auto value = setup.getAttributeValue(i);
        bool readable = true;
        if (name == "audioDeviceRate")
            readable = isPositiveDecimalText(value);
        else if (name == "audioDeviceBufferSize")
            readable = isIntText(value, 1, 65536);
        else if (name == "audioDeviceInChans" || name == "audioDeviceOutChans")
            readable = isChannelMaskText(value);
        else if (name != "deviceType" && name != "audioOutputDeviceName" && name != "audioInputDeviceName" &&
                 name != "defaultMidiOutput" && name != "defaultMidiOutputDevice")
            readable = false;
        if (!readable)
            return false;
    }

    for (auto* input : setup.getChildIterator())
        if (input->getTagName() != "MIDIINPUT" || input->getNumAttributes() != 2 ||
            !input->hasAttribute("name") || !input->hasAttribute("identifier") ||
            input->getFirstChildElement() != nullptr)
            return false;
    return true;
}

// Whether one VALUE of the Standalone app's settings is a value its holder and window write
// (juce_StandaloneFilterWindow.h) in the form they write it.
bool isStandaloneValue(const juce::String& name, const juce::XmlElement& value)
{
    const auto* xml = value.getFirstChildElement();
    const auto text = value.getStringAttribute("val");
    if (name == "audioSetup") // a manager that never opened a device gives no setup: an empty text
        return xml != nullptr ? isDeviceSetup(*xml) : text.isEmpty();
    if (xml != nullptr)
        return false;
    if (name == "filterState") // juce::MemoryBlock::toBase64Encoding of the plug-in's state
        return QVFormatStates::isLv2StateString(text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (name == "shouldMuteInput") // a bool
        return text == "0" || text == "1";
    if (name == "windowX" || name == "windowY") // the window's position: X11 positions are 16-bit
        return isIntText(text, -32768, 32767);
    if (name == "lastStateFile") // the full path of the last state file chosen
        return text.startsWithChar('/');
    return false;
}
} // namespace

bool isReadableSettingsFile(const juce::File& file)
{
    if (!file.exists())
        return true;
    juce::String text;
    if (!readTextFile(file, maxSettingsBytes, text))
        return false;
    const auto root = parseSettingsText(text, false);
    if (root == nullptr)
        return false;
    for (auto* value : root->getChildIterator())
        if (!isSafeNumberText(value->getStringAttribute("val")))
            return false;
    return true;
}

bool isReadableStandaloneSettingsFile(const juce::File& file)
{
    if (!file.exists())
        return true;
    juce::String text;
    if (!readUtf8SettingsText(file, text))
        return false;
    const auto root = parseSettingsText(text, true);
    if (root == nullptr || !rootStartsEarly(text))
        return false;
    std::set<juce::String> names;
    for (auto* value : root->getChildIterator())
    {
        const auto name = value->getStringAttribute("name");
        if (!names.insert(name).second || !isStandaloneValue(name, *value))
            return false;
    }
    return true;
}

void setAsideUnreadableFile(const juce::File& file, bool (*isReadable)(const juce::File&))
{
    if (file.existsAsFile() && !isReadable(file))
        file.moveFileTo(file.getSiblingFile(file.getFileName() + ".bad"));
}
} // namespace QVSafeReading
