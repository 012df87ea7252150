// The favourites file: each input is written to FavouritePresets.qv in the shell folder and read by
// the preset manager of a processor that lives for the whole run, as the editor reads it. The user
// folder holds one preset, so that entries naming it are kept.
#include "FuzzSupport.h"
#include "PluginProcessor.h"

namespace
{
juce::File favouritesFile()
{
    auto& manager = *fuzzing::persistentProcessor().presetManager;
    return manager.shellFolder.getChildFile(QVPresetManager::favouritesFileName);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    auto& processor = fuzzing::persistentProcessor();
    auto& manager = *processor.presetManager;
    manager.userFolder.createDirectory();
    if (!QVPresetManager::writePresetFile(processor.parameters->copyState(),
                                          manager.userFolder.getChildFile("My preset.preset")))
        fuzzing::fail("cannot write the user preset");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!favouritesFile().replaceWithData(data, size))
        fuzzing::fail("cannot write the favourites file");
    auto& manager = *fuzzing::persistentProcessor().presetManager;
    manager.loadFavouritePresets();
    manager.isFavouritePreset();
    fuzzing::deliverPendingMessages();
    return 0;
}
