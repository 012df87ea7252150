#include "EngineTestUtils.h"

#include "velldsp_plugin_utils/GlobalPluginSettings.h"

#include <chrono>
#include <filesystem>

using namespace EngineTest;
using velldsp::GlobalPluginSettings;

namespace
{
juce::File configFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

/** {"plugin_settings":null} as UTF-16 little-endian after the byte-order mark FF FE. */
juce::MemoryBlock defaultFileBytes()
{
    juce::MemoryBlock bytes;
    bytes.append("\xff\xfe", 2);
    for (const auto c : std::string("{\"plugin_settings\":null}"))
    {
        const char unit[2] = {c, 0};
        bytes.append(unit, 2);
    }
    return bytes;
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

/** A settings file of the tests' own, away from the engine's. */
struct SettingsFile : ::testing::Test
{
    static constexpr const char* relativePath = "SkrimbleTests/settings/.test_settings.json";
    const juce::File file = configFolder().getChildFile(relativePath);
    const juce::File movedAside = file.getSiblingFile(file.getFileName() + ".bak");

    void SetUp() override { file.getParentDirectory().deleteRecursively(); }
    void TearDown() override { file.getParentDirectory().deleteRecursively(); }

    void write(const std::string& bytes) const
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData(bytes.data(), bytes.size());
    }

    /** Sets the file's modification time to the given milliseconds past one whole second of the past. */
    void setModificationTime(int milliseconds) const
    {
        std::filesystem::last_write_time(file.getFullPathName().toStdString(),
                                         pastSecond + std::chrono::milliseconds(milliseconds));
    }

    const std::filesystem::file_time_type pastSecond = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
};
} // namespace

// The first engine of the process writes the default file (creating its folders); a later engine
// neither reads nor rewrites it while the first one lives.
TEST(GlobalSettings, TheFirstEngineWritesTheDefaultFileOnce)
{
    const auto file = configFolder().getChildFile(settingsFilePath);
    configFolder().getChildFile("TarnwickDSP").deleteRecursively();

    auto first = std::make_unique<VivaroriModelAudioProcessor>();
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(contentOf(file), defaultFileBytes());

    file.replaceWithText("not json");
    auto second = std::make_unique<VivaroriModelAudioProcessor>();
    EXPECT_EQ(file.loadFileAsString(), "not json");
}

// A file written by an editor is taken over without being rewritten; later changes fire only the
// setting that changed, and a setting keeps its type and its value when the file drops it.
TEST_F(SettingsFile, ReloadsFireOnlyWhatChangedAndKeepTypes)
{
    write("\xef\xbb\xbf{\"plugin_settings\": {\"a\": 1}}");
    const auto before = contentOf(file);

    GlobalPluginSettings settings;
    int aChanges = 0, bChanges = 0;
    settings.addSettingListener("a", [&](std::string_view name) { aChanges += name == "a" ? 1 : 100; });
    settings.addSettingListener("b", [&](std::string_view) { ++bChanges; });
    settings.initialise(relativePath, 60000);
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(settings.getSetting("a"), 1);
    EXPECT_EQ(aChanges, 0);

    struct Step
    {
        const char* settingsText;
        int aChanges, bChanges;
        GlobalPluginSettings::json a, b;
    };
    const Step steps[] = {
        {R"({"a": 2})", 1, 0, 2, nullptr},   {R"({"a": "two"})", 1, 0, 2, nullptr},
        {R"({"b": 3})", 1, 0, 2, 3},         {R"({"a": 2.0, "b": 3})", 1, 0, 2, 3},
        {R"({"a": 5, "b": 4})", 2, 1, 5, 4}, {R"(7)", 2, 1, 5, 4},
    };
    for (const auto& step : steps)
    {
        write(std::string("{\"plugin_settings\": ") + step.settingsText + "}");
        ASSERT_TRUE(settings.loadSettingsFromFile()) << step.settingsText;
        EXPECT_EQ(aChanges, step.aChanges) << step.settingsText;
        EXPECT_EQ(bChanges, step.bChanges) << step.settingsText;
        EXPECT_EQ(settings.getSetting("a"), step.a) << step.settingsText;
        EXPECT_EQ(settings.getSetting("b"), step.b) << step.settingsText;
    }

    // The file as the settings are written: UTF-16 with a surrogate pair for a character beyond the
    // basic plane.
    const juce::String wide(juce::CharPointer_UTF8("{\"plugin_settings\": {\"c\": \"\xf0\x9f\x8e\xb5\"}}"));
    std::string bytes = "\xff\xfe";
    for (const auto* unit = wide.toUTF16().getAddress(); *unit != 0; ++unit)
        bytes += std::string{(char)(*unit & 0xff), (char)(*unit >> 8)};
    write(bytes);
    ASSERT_TRUE(settings.loadSettingsFromFile());
    EXPECT_EQ(settings.getSetting("c"), "\xf0\x9f\x8e\xb5");
}

// A file that cannot be taken over is moved aside and replaced by the default file; a folder at
// the file's path is left alone and nothing is written.
TEST_F(SettingsFile, BadFilesAreMovedAsideAndFoldersKept)
{
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    const std::string huge = R"({"plugin_settings":null,"pad":")" + std::string(1 << 20, 'x') + "\"}";
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"plugin_settings\": "},
        {"no member", "{}"},
        {"not an object", "[1, 2]"},
        {"too deep", R"({"plugin_settings":)" + deep + "}"},
        {"too large", huge},
        {"not UTF-8", "{\"plugin_settings\": \"\xff\"}"},
        {"UTF-16 with a lone surrogate", std::string("\xff\xfe{\0\"\0\x00\xd8\"\0}\0", 12)},
    };

    for (const auto& [what, text] : cases)
    {
        SetUp();
        write(text);
        GlobalPluginSettings settings;
        settings.initialise(relativePath, 60000);
        EXPECT_EQ(contentOf(file), defaultFileBytes()) << what;
        EXPECT_TRUE(settings.loadSettingsFromFile()) << what;
        ASSERT_TRUE(movedAside.existsAsFile()) << what;
        EXPECT_EQ(movedAside.getSize(), (juce::int64)text.size()) << what;
    }

    SetUp();
    file.getChildFile("keep.txt").create();
    GlobalPluginSettings settings;
    settings.initialise(relativePath, 60000);
    EXPECT_TRUE(file.getChildFile("keep.txt").existsAsFile());
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 0);
}

// The poll reads modification times to the millisecond: a change within the same second reloads.
TEST_F(SettingsFile, PollingSeesChangesWithinOneSecond)
{
    write(R"({"plugin_settings": {"a": 1}})");
    setModificationTime(100);

    GlobalPluginSettings settings;
    int changes = 0;
    settings.addSettingListener("a", [&](std::string_view) { ++changes; });
    settings.initialise(relativePath, 10);

    write(R"({"plugin_settings": {"a": 2}})");
    setModificationTime(600);
    EXPECT_TRUE(pumpMessagesUntil([&] { return changes == 1; }));
    EXPECT_EQ(settings.getSetting("a"), 2);

    // A file without the settings member that appears while polling is moved aside, not replaced.
    write("{}");
    setModificationTime(900);
    EXPECT_TRUE(pumpMessagesUntil([&] { return !file.exists(); }));
    EXPECT_TRUE(movedAside.existsAsFile());
    EXPECT_EQ(settings.getSetting("a"), 2);
}
