#pragma once

#include "FileListener.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velldsp
{
/**
 * The settings every plug-in instance of the process shares, kept in a small JSON file below the
 * user's application-data folder: {"plugin_settings": {name: value, ...}}, written compactly as
 * UTF-16 little-endian with a byte-order mark. The file is polled on the message thread; a reload
 * takes over what changed and tells the listeners of each setting whose value changed. A setting
 * keeps its JSON type: a value of another type in the file is ignored (numbers of any kind count
 * as one type), as is a setting missing from the file.
 *
 * One object per process, shared through a juce::SharedResourcePointer. Never touched by the audio
 * thread.
 */
class GlobalPluginSettings
{
public:
    using json = nlohmann::json;
    using ListenerID = int;
    using SettingListener = std::function<void(std::string_view settingName)>;

    GlobalPluginSettings();
    ~GlobalPluginSettings();

    /** Points the object at its file (a path relative to the user's application-data folder), loads
        it, writes a fresh file when it cannot be loaded, and polls it every pollPeriodMs. Only the
        first call in the object's life has an effect. */
    void initialise(const juce::String& relativeFilePath, int pollPeriodMs);

    /** Reads the file and takes its settings over; false when there is no file, it is a folder,
        too large, not JSON, or lacks "plugin_settings". A file that is JSON but lacks the member is
        moved aside (its name + ".bak"). */
    bool loadSettingsFromFile();

    /** Writes the settings held to the file through a temporary file that then replaces it. Nothing
        is written when a folder stands at the file's path or the temporary file cannot be written. */
    void writeSettingsToFile();

    /** The file, once initialised (an empty File before). */
    juce::File getSettingsFile() const;

    /** The value of a setting (null when there is none). */
    json getSetting(std::string_view settingName) const;

    /** Calls the function on the message thread whenever a reload changes the setting's value. */
    ListenerID addSettingListener(const std::string& settingName, SettingListener listener);
    void removeSettingListener(ListenerID id);

    static constexpr const char* settingsMember = "plugin_settings";
    static constexpr juce::int64 maxFileBytes = 1 << 20;
    static constexpr int maxNestingDepth = 32;

private:
    class SettingsFileListener;

    enum class LoadResult
    {
        loaded,
        noFile,
        notJson,
        noSettingsMember
    };

    LoadResult load();
    void takeOverSettings(json newSettings);
    void settingChanged(std::string_view settingName);
    void moveFileAside(const juce::File& file) const;

    struct Connection
    {
        ListenerID id;
        std::string settingName;
        SettingListener callback;
    };

    std::unique_ptr<FileListener> fileListener;
    json globalSettings;
    std::vector<Connection> settingListeners;
    ListenerID nextListenerID = 1;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalPluginSettings)
};
} // namespace velldsp
