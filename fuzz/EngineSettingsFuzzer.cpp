// The tape engine's settings file. For each input a settings object starts from a file with known
// settings, as the engine's does; then the input is written to the file and loaded, so that the
// load compares with those settings and tells their listeners. What was loaded is written back and
// must load again. The object is made afresh for every input: it keeps every setting it has seen,
// which over millions of inputs would grow without bound.
#include "FuzzSupport.h"
#include "velldsp_plugin_utils/GlobalPluginSettings.h"

namespace
{
// A path of its own, away from the engine's file; polled rarely, as loads come from the inputs.
constexpr const char* settingsPath = "SkrimbleFuzz/engine-settings.json";
constexpr int pollPeriodMs = 3600 * 1000;
constexpr const char* knownSettings = R"({"plugin_settings":{"hq_mode":true,"scale":1.5,"theme":"dark"}})";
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
        if (!settings.loadSettingsFromFile())
            fuzzing::fail("the settings written back do not load", file.loadFileAsString());
    }
    fuzzing::deliverPendingMessages();
    return 0;
}
