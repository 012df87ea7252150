// The tape engine's settings file. For each input a settings object starts from a file with known
// settings, as the engine's does; then the input is written to the file and loaded, so that the
// load compares with those settings and tells their listeners. What was loaded is written back and
// must load again to the same settings. The object is made afresh for every input: it keeps every
// setting it has seen, which over millions of inputs would grow without bound.
#include "FuzzSupport.h"
#include "QVSafeReading.h"
#include "velldsp_plugin_utils/GlobalPluginSettings.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// A path of its own, away from the engine's file; polled rarely, as loads come from the inputs.
constexpr const char* settingsPath = "SkrimbleFuzz/engine-settings.json";
constexpr int pollPeriodMs = 3600 * 1000;
constexpr const char* knownSettings = R"({"plugin_settings":{"hq_mode":true,"scale":1.5,"theme":"dark"}})";

using Settings = std::vector<std::pair<std::string, velldsp::GlobalPluginSettings::json>>;

// The names of the settings in the file the object wrote (it writes every setting it holds), each
// with the value the object holds for it.
Settings heldSettings(const velldsp::GlobalPluginSettings& settings, const juce::File& file)
{
    using json = velldsp::GlobalPluginSettings::json;
    juce::String text;
    if (!QVSafeReading::readTextFile(file, velldsp::GlobalPluginSettings::maxFileBytes, text))
        fuzzing::fail("the settings written back are no text the reader takes");
    const auto written = json::parse(text.toStdString(), nullptr, false);
    if (!written.is_object() || !written.contains(velldsp::GlobalPluginSettings::settingsMember))
        fuzzing::fail("the settings written back are no settings object", text);
    Settings held;
    for (const auto& [name, value] : written[velldsp::GlobalPluginSettings::settingsMember].items())
        held.emplace_back(name, settings.getSetting(name));
    return held;
}

juce::String asText(const Settings& held)
{
    juce::String text;
    for (const auto& [name, value] : held)
        text << juce::String(name) << " = " << juce::String(value.dump()) << "\n";
    return text;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file =
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile(settingsPath);
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithText(knownSettings))
        fuzzing::fail("cannot write the settings file");

    velldsp::GlobalPluginSettings settings;
    settings.initialise(settingsPath, pollPeriodMs);
    if (settings.getSetting("theme") != "dark")
        fuzzing::fail("the known settings do not load");
    for (const char* name : {"hq_mode", "scale", "theme"})
        settings.addSettingListener(name, [](std::string_view) {});

    if (!file.replaceWithData(data, size))
        fuzzing::fail("cannot write the settings file");
    if (settings.loadSettingsFromFile())
    {
        settings.writeSettingsToFile();
        const auto held = heldSettings(settings, file);
        if (!settings.loadSettingsFromFile())
            fuzzing::fail("the settings written back do not load", file.loadFileAsString());
        for (const auto& [name, value] : held)
            if (settings.getSetting(name) != value)
                fuzzing::failRoundTrip("the settings written back load to other values", asText(held),
                                       asText(heldSettings(settings, file)));
    }
    fuzzing::deliverPendingMessages();
    return 0;
}
