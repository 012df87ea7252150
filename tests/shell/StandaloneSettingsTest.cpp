// The Standalone app's own settings file is given to the framework only in the form its writer
// gives it; anything else is set aside before the app opens it.
#include "ShellTestUtils.h"
#include "StandaloneSettingsFiles.h"
#include "QVFormatStates.h"
#include "QVSafeReading.h"

#include <string>

using namespace standalone_settings;

namespace
{
// The serialised state of a default processor, handed to writeSettings so that written files hold
// real plug-in state.
juce::MemoryBlock pluginState()
{
    PluginProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

bool isReadable(const juce::File& file)
{
    return QVSafeReading::isReadableStandaloneSettingsFile(file);
}

std::string contentOf(const juce::File& file)
{
    // Loaded as raw bytes rather than text, so binary, compressed and UTF-16 content compares byte
    // for byte.
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// A device setup with the attributes the manager always writes, and the given ones and content.
std::string setupWith(const std::string& attributes, const std::string& inside = "")
{
    // Attributes follow a single space only when given, and empty content gives a self-closing
    // element: setupWith("") ends in audioInputDeviceName="In"/>, while setupWith("", "text") ends
    // in >text</DEVICESETUP>.
    return "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out\" audioInputDeviceName=\"In\"" +
           (attributes.empty() ? "" : " " + attributes) +
           (inside.empty() ? "/>" : ">" + inside + "</DEVICESETUP>");
}

// The text as UTF-16 (little-endian, with its byte-order mark).
std::string utf16Of(const std::string& text)
{
    // FF FE is the little-endian byte-order mark.
    std::string bytes = "\xff\xfe";
    // Each byte is followed by a zero byte, which matches UTF-16LE only for ASCII characters: 'A'
    // becomes 41 00.
    for (const auto c : text)
        bytes += {c, '\0'};
    return bytes;
}
} // namespace

TEST(StandaloneSettings, FilesAsTheFrameworkWritesThemAreReadable)
{
    shelltest::TempFolder folder;
    const auto file = folder.getFile().getChildFile("Skrimble.settings");
    // The file does not exist yet at this point.
    EXPECT_TRUE(isReadable(file)) << "a missing file loads as empty";

    // Asserted because every later check in this test reads this file.
    ASSERT_TRUE(writeSettings(file, pluginState()));
    const auto written = juce::parseXML(file);
    ASSERT_NE(written, nullptr);
    // Parsing the written file shows that the audioSetup VALUE holds a DEVICESETUP child element
    // rather than escaped text.
    ASSERT_NE(written->getChildByAttribute("name", "audioSetup")->getChildByName("DEVICESETUP"), nullptr)
        << "the writer stores the device setup as an element";
    EXPECT_TRUE(isReadable(file));

    // A manager that never opened a device gives no setup; "Reset to default state" removes the
    // plug-in's state.
    {
        // A PropertiesFile with default options on the same file edits it the way the app would
        // and saves it back.
        juce::PropertiesFile properties(file, {});
        // A null element stands for the setup of a manager that never opened a device.
        properties.setValue("audioSetup", (const juce::XmlElement*)nullptr);
        properties.removeValue("filterState");
        ASSERT_TRUE(properties.save());
    }
    // The file stays readable after both edits.
    EXPECT_TRUE(isReadable(file));
}

TEST(StandaloneSettings, EveryOtherFormIsRefused)
{
    shelltest::TempFolder folder;
    const auto file = folder.getFile().getChildFile("Skrimble.settings");
    const auto state = pluginState();
    // writeSettings is also asked for both binary forms so that their exact bytes can be planted
    // as cases below.
    ASSERT_TRUE(writeSettings(file, state, juce::PropertiesFile::storeAsBinary));
    const auto binary = contentOf(file);
    ASSERT_TRUE(writeSettings(file, state, juce::PropertiesFile::storeAsCompressedBinary));
    const auto compressed = contentOf(file);
    // The compressed file must carry the "CPRP" header, so the case under test really holds that
    // form.
    ASSERT_EQ(compressed.substr(0, 4), "CPRP");

    // A hand-built file in the writer's layout, holding a window position and a bare device setup;
    // the first two cases show that it, and the same text behind a UTF-8 byte-order mark, are
    // readable.
    const auto handWritten = settingsText(value("windowX", "120") + xmlValue("audioSetup", setupWith("")));
    const struct
    {
        const char* label;
        std::string bytes;
        // Whether isReadable must accept these bytes.
        bool readable;
    } cases[] = {
        {"the writer's layout written by hand", handWritten, true},
        {"with a byte-order mark", "\xef\xbb\xbf" + handWritten, true},
        {"every attribute of a device setup",
         settingsText(
             xmlValue("audioSetup", setupWith("audioDeviceRate=\"44100.5\" audioDeviceBufferSize=\"64\" "
                                              "audioDeviceInChans=\"0\" audioDeviceOutChans=\"1101\"",
                                              "<MIDIINPUT name=\"a\" identifier=\"b\"/>"))),
         true},

        {"the binary form", binary, false},
        {"the compressed binary form", compressed, false},
        {"UTF-16", utf16Of(handWritten), false},
        {"plug-in state of length -1", settingsText(value("filterState", "-1.abc")), false},
        {"plug-in state of two billion bytes", settingsText(value("filterState", "2000000000.x")), false},
        {"an instruction followed by text", settingsText(value("windowX", "120") + "  <?x?>a\r\n"), false},
        {"a device setup nested 100,000 deep", settingsText(xmlValue("audioSetup", deepDeviceSetup(100000))),
         false},
        {"an overflowing sample rate",
         settingsText(xmlValue("audioSetup", setupWith("audioDeviceRate=\"1e99999\""))), false},
        {"a sample rate that is no number",
         settingsText(xmlValue("audioSetup", setupWith("audioDeviceRate=\"fast\""))), false},
        {"a buffer size beyond an int",
         settingsText(xmlValue("audioSetup", setupWith("audioDeviceBufferSize=\"99999999999\""))), false},
        {"a buffer size of two billion samples",
         settingsText(xmlValue("audioSetup", setupWith("audioDeviceBufferSize=\"2000000000\""))), false},
        {"a channel mask of 100,000 digits",
         settingsText(
             xmlValue("audioSetup", setupWith("audioDeviceOutChans=\"" + std::string(100000, '1') + "\""))),
         false},
        {"a setup attribute the manager does not write",
         settingsText(xmlValue("audioSetup", setupWith("audioDeviceName=\"x\""))), false},
        {"a MIDI input holding an element",
         settingsText(xmlValue("audioSetup",
                               setupWith("", "<MIDIINPUT name=\"a\" identifier=\"b\"><a/></MIDIINPUT>"))),
         false},
        {"text inside the device setup", settingsText(xmlValue("audioSetup", setupWith("", "text"))), false},
        {"another element as the device setup", settingsText(xmlValue("audioSetup", "<SETUP/>")), false},
        {"a position the reader negates past an int", settingsText(value("windowX", "-2147483648")), false},
        {"a position with an overflowing exponent", settingsText(value("windowY", "1e99999")), false},
        {"a position beyond the screen's coordinates", settingsText(value("windowX", "2147483000")), false},
        {"a mute flag that is no bool", settingsText(value("shouldMuteInput", "true")), false},
        {"a text the writer would try as XML",
         settingsText(value("lastStateFile", "/&lt;a&gt;&lt;?x?&gt;b&lt;/a&gt;")), false},
        {"a relative state file path", settingsText(value("lastStateFile", "states/warm.state")), false},
        {"XML for a value that is text", settingsText(xmlValue("windowX", "<a/>")), false},
        {"a value with both a text and an element",
         settingsText("  <VALUE name=\"audioSetup\" val=\"\">" + setupWith("") + "</VALUE>\r\n"), false},
        {"a name the app does not write", settingsText(value("sizeRatio", "0.5")), false},
        {"a name twice", settingsText(value("windowX", "1") + value("windowX", "2")), false},
        {"the root after 8 KB of comment",
         "<!--" + std::string(8192, 'c') + "-->" + handWritten.substr(handWritten.find("<PROPERTIES")),
         false},
        {"another root", "<SETTINGS>" + value("windowX", "1") + "</SETTINGS>", false},
    };

    // Every case overwrites the same file, so each check sees only that case's bytes.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size())) << c.label;
        EXPECT_EQ(isReadable(file), c.readable) << c.label;
    }
}

TEST(StandaloneSettings, UnreadableFilesAreSetAsideReplacingAnOlderOne)
{
    shelltest::TempFolder folder;
    const auto file = folder.getFile().getChildFile("Skrimble.settings");
    const auto aside = folder.getFile().getChildFile("Skrimble.settings.bad");
    // An older aside file with known text shows that setting a file aside replaces it.
    ASSERT_TRUE(aside.replaceWithText("older"));

    const auto damaged = settingsText(value("filterState", "-1.abc"));
    ASSERT_TRUE(file.replaceWithData(damaged.data(), damaged.size()));
    // An unreadable file is moved: it no longer exists, and the aside file holds its exact bytes
    // instead of "older".
    QVFormatStates::setAsideUnreadableStandaloneSettings(file);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(contentOf(aside), damaged);

    // A file as the framework writes it must pass through untouched.
    ASSERT_TRUE(writeSettings(file, pluginState()));
    const auto written = contentOf(file);
    QVFormatStates::setAsideUnreadableStandaloneSettings(file);
    // Neither the readable file nor the earlier aside file changes.
    EXPECT_EQ(contentOf(file), written);
    EXPECT_EQ(contentOf(aside), damaged);
}
