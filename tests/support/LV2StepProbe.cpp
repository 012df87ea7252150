// A stand-in LV2 plug-in for the build's manifest step: where the real plug-in would describe
// itself, it writes the environment the step gives it ("NAME=value" lines) to a file next to
// its library, so that a test can see what a plug-in loaded by that step would see.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The start of LV2's plug-in descriptor, up to the one member the manifest step calls.
struct Descriptor
{
    const void* unused[7];
    const void* (*extensionData)(const char* uri);
};

struct RecallFeature
{
    int (*doRecall)(const char* libraryPath);
};

int recordEnvironment(const char* libraryPath)
{
    auto* file = std::fopen((std::string(libraryPath) + ".environment").c_str(), "w");
    if (file == nullptr)
        return 1;
    for (const char* name :
         {"HOME", "SKRIMBLE_UPDATE_URL", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        if (const char* value = std::getenv(name))
            std::fprintf(file, "%s=%s\n", name, value);
    return std::fclose(file) == 0 ? 0 : 1;
}

const RecallFeature recallFeature{recordEnvironment};

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, "https://lv2-extensions.juce.com/turtle_recall") == 0 ? &recallFeature : nullptr;
}

const Descriptor descriptor{{}, extensionData};
} // namespace

extern "C" __attribute__((visibility("default"))) const Descriptor* lv2_descriptor(std::uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
