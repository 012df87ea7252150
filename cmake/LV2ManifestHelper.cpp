// The program that writes the LV2 bundle's Turtle files at build time: JUCE's own
// juce_lv2_helper, which loads the built plug-in and lets it describe itself, run in an
// environment that keeps the build free of side effects. The plug-in constructs its processor
// there, so the update check is switched off (no request leaves the machine) and the home and
// XDG folders point into the build tree (the preset folders and any caches land there, never in
// the builder's home).

#include <cstdlib>

#define main juceLV2TurtleDump
#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
#undef main

int main(int argc, const char** argv)
{
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);
    setenv("HOME", SKRIMBLE_LV2_HELPER_HOME, 1);
    setenv("XDG_CONFIG_HOME", SKRIMBLE_LV2_HELPER_HOME "/.config", 1);
    setenv("XDG_CACHE_HOME", SKRIMBLE_LV2_HELPER_HOME "/.cache", 1);
    setenv("XDG_DATA_HOME", SKRIMBLE_LV2_HELPER_HOME "/.local/share", 1);
    return juceLV2TurtleDump(argc, argv);
}
