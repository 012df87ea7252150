#include "GlobalPluginSettings.h"
#include "QVSafeReading.h"

#include <cmath>

namespace velldsp
{
namespace
{
constexpr int writeBufferBytes = 32768;
constexpr const char* movedAsideSuffix = ".bak";

struct TooDeeplyNested
{
};

/** Parses strict JSON (no comments, nothing after the value) no deeper than the limit;
    throws on any fault. */
nlohmann::json parseLimited(const std::string& text, int maxDepth)
{
    const nlohmann::json::parser_callback_t limitDepth =
        [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&)
    {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth)
            throw TooDeeplyNested{};
        return true;
    };
    return nlohmann::json::parse(text, limitDepth);
}

bool isNaN(const nlohmann::json& value)
{
    return value.is_number_float() && std::isnan(value.get<double>());
}

/** JSON equality, with a NaN against a number counting as no difference. */
bool sameValue(const nlohmann::json& a, const nlohmann::json& b)
{
    if ((isNaN(a) && b.is_number()) || (isNaN(b) && a.is_number()))
        return true;
    return a == b;
}

/** Numbers of any kind (integer, unsigned, floating point) count as one type. */
bool sameType(const nlohmann::json& a, const nlohmann::json& b)
{
    return a.type() == b.type() || (a.is_number() && b.is_number());
}

/** UTF-16 little-endian with its byte-order mark, surrogate pairs for characters beyond the BMP. */
juce::MemoryBlock toUTF16LittleEndian(const std::string& utf8)
{
    juce::MemoryOutputStream out;
    const auto writeUnit = [&out](juce::uint32 unit)
    {
        out.writeByte((char)(unit & 0xff));
        out.writeByte((char)((unit >> 8) & 0xff));
    };

    writeUnit(0xfeff);
    for (auto p = juce::CharPointer_UTF8(utf8.c_str()); !p.isEmpty();)
    {
        const auto c = (juce::uint32)p.getAndAdvance();
        if (c < 0x10000)
        {
            writeUnit(c);
        }
        else
        {
            writeUnit(0xd800 + ((c - 0x10000) >> 10));
            writeUnit(0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }
    return out.getMemoryBlock();
}
} // namespace

//==============================================================================
class GlobalPluginSettings::SettingsFileListener : public FileListener
{
public:
    SettingsFileListener(const juce::File& file, int periodMs, GlobalPluginSettings& owner)
        : FileListener(file, periodMs), pluginSettings(owner)
    {
    }

private:
    void listenerFileChanged() override { pluginSettings.loadSettingsFromFile(); }

    GlobalPluginSettings& pluginSettings;
};

//==============================================================================
GlobalPluginSettings::GlobalPluginSettings() = default;
GlobalPluginSettings::~GlobalPluginSettings() = default;

void GlobalPluginSettings::initialise(const juce::String& relativeFilePath, int pollPeriodMs)
{
    const juce::ScopedLock sl(lock);
    if (fileListener != nullptr)
        return;

    const auto file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                          .getChildFile(relativeFilePath);
    fileListener = std::make_unique<SettingsFileListener>(file, pollPeriodMs, *this);

    const auto result = load();
    if (result == LoadResult::loaded)
        return;

    // Text that is not JSON (or too large or deep to read) is kept beside the fresh file.
    if (result == LoadResult::notJson)
        moveFileAside(file);

    writeSettingsToFile();
}

juce::File GlobalPluginSettings::getSettingsFile() const
{
    const juce::ScopedLock sl(lock);
    return fileListener != nullptr ? fileListener->getListenerFile() : juce::File();
}

bool GlobalPluginSettings::loadSettingsFromFile()
{
    return load() == LoadResult::loaded;
}

GlobalPluginSettings::LoadResult GlobalPluginSettings::load()
{
    const juce::ScopedLock sl(lock);

    const auto file = getSettingsFile();
    if (file == juce::File() || !file.existsAsFile())
        return LoadResult::noFile;

    // The whole file, as text in the form it is written (UTF-16 with its byte-order mark) or as
    // UTF-8; anything else counts as not JSON.
    juce::String text;
    if (!QVSafeReading::readTextFile(file, maxFileBytes, text))
        return LoadResult::notJson;

    json parsed;
    try
    {
        parsed = parseLimited(text.toStdString(), maxNestingDepth);
    }
    catch (...)
    {
        return LoadResult::notJson;
    }

    if (!parsed.is_object() || !parsed.contains(settingsMember))
    {
        moveFileAside(file);
        return LoadResult::noSettingsMember;
    }

    takeOverSettings(std::move(parsed[settingsMember]));
    return LoadResult::loaded;
}

void GlobalPluginSettings::takeOverSettings(json newSettings)
{
    auto oldSettings = std::move(globalSettings);

    if (!oldSettings.is_object())
    {
        globalSettings = std::move(newSettings);
        return;
    }

    // Settings are compared name by name; a file whose settings are not an object has none of them.
    if (!newSettings.is_object())
        newSettings = json::object();

    std::vector<std::string> changed;
    for (auto& [name, oldValue] : oldSettings.items())
    {
        auto& newValue = newSettings[name];
        if (!sameType(oldValue, newValue))
            newValue = oldValue;
        else if (!sameValue(oldValue, newValue))
            changed.push_back(name);
    }

    globalSettings = std::move(newSettings);
    for (const auto& name : changed)
        settingChanged(name);
}

void GlobalPluginSettings::settingChanged(std::string_view settingName)
{
    // A listener may add or remove listeners: call those present when the change was found.
    const auto connections = settingListeners;
    for (const auto& connection : connections)
        if (connection.settingName == settingName)
            connection.callback(settingName);
}

void GlobalPluginSettings::moveFileAside(const juce::File& file) const
{
    file.moveFileTo(file.getSiblingFile(file.getFileName() + movedAsideSuffix));
}

void GlobalPluginSettings::writeSettingsToFile()
{
    const juce::ScopedLock sl(lock);

    const auto file = getSettingsFile();
    if (file == juce::File() || file.isDirectory() || !file.getParentDirectory().createDirectory())
        return;

    const auto text = json{{settingsMember, globalSettings}}.dump();
    const auto bytes = toUTF16LittleEndian(text);

    // The temporary file is hidden and ends in ".tmp"; renaming it replaces the old file in one step.
    juce::TemporaryFile temporary(
        file, file.getSiblingFile(file.getFileName() + ".tmp").getNonexistentSibling(false));
    {
        juce::FileOutputStream out(temporary.getFile(), writeBufferBytes);
        if (!out.openedOk() || !out.write(bytes.getData(), bytes.getSize()))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

GlobalPluginSettings::json GlobalPluginSettings::getSetting(std::string_view settingName) const
{
    const juce::ScopedLock sl(lock);
    if (!globalSettings.is_object())
        return nullptr;

    const auto found = globalSettings.find(std::string(settingName));
    return found != globalSettings.end() ? *found : json();
}

GlobalPluginSettings::ListenerID GlobalPluginSettings::addSettingListener(const std::string& settingName,
                                                                          SettingListener listener)
{
    const juce::ScopedLock sl(lock);
    const auto id = nextListenerID++;
    settingListeners.push_back({id, settingName, std::move(listener)});
    return id;
}

void GlobalPluginSettings::removeSettingListener(ListenerID id)
{
    const juce::ScopedLock sl(lock);
    settingListeners.erase(std::remove_if(settingListeners.begin(), settingListeners.end(),
                                          [id](const Connection& c) { return c.id == id; }),
                           settingListeners.end());
}
} // namespace velldsp
