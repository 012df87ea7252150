// The favourites file: each input is written to FavouritePresets.qv in the shell folder and read by
// the preset manager of a processor that lives for the whole run, as the editor reads it. The user
// folder holds one preset, so that entries naming it are kept.
//
// A file the reader takes must come back through the writer: the strings of the array it parsed,
// written as the manager writes its list, parse again to the same strings; and the list the manager
// read, saved and read again, is the same list.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "QVSafeReading.h"

namespace
{
juce::File favouritesFile()
{
    auto& manager = *fuzzing::persistentProcessor().presetManager;
    return manager.shellFolder.getChildFile(QVPresetManager::favouritesFileName);
}

// The file's JSON as the manager's reader parses it; false when the reader refuses the text.
bool readFavouritesJson(juce::var& parsed)
{
    juce::String text;
    return QVSafeReading::readTextFile(favouritesFile(), QVSafeReading::maxFavouritesBytes, text) &&
           QVSafeReading::parseJson(text, QVSafeReading::maxJsonDepth, parsed) && parsed.isArray();
}

// The strings of a parsed array, in order (the reader skips every other element).
juce::StringArray stringsOf(const juce::var& array)
{
    juce::StringArray strings;
    for (const auto& element : *array.getArray())
        if (element.isString())
            strings.add(element.toString());
    return strings;
}

// One string a line, each in quotes, as the program holds it.
juce::String asText(const juce::StringArray& strings)
{
    juce::String text;
    for (const auto& entry : strings)
        text << "\"" << entry << "\"\n";
    return text;
}

// Saves the list through the manager's writer; the file must parse again as an array.
juce::var saveAndParse(QVPresetManager& manager)
{
    manager.saveFavouritePresets();
    juce::var parsed;
    if (!readFavouritesJson(parsed))
        fuzzing::failRoundTrip("the favourites reader refuses the file its writer wrote",
                               asText(manager.favourites), favouritesFile().loadFileAsString());
    return parsed;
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
    // Parsed before the manager reads it: a list with entries dropped is written back at once.
    juce::var parsed;
    const bool readable = readFavouritesJson(parsed);
    manager.loadFavouritePresets();
    manager.isFavouritePreset();

    if (readable)
    {
        // The manager's list: saved, then read again.
        const auto list = manager.favourites;
        saveAndParse(manager);
        manager.loadFavouritePresets();
        if (manager.favourites != list)
            fuzzing::failRoundTrip("the favourites list saved and read again is another list", asText(list),
                                   asText(manager.favourites));

        // The JSON's strings, whether the manager keeps them or not.
        const auto strings = stringsOf(parsed);
        manager.favourites = strings;
        const auto again = saveAndParse(manager);
        if (stringsOf(again) != strings || again.getArray()->size() != strings.size())
            fuzzing::failRoundTrip("the favourites JSON written back parses to other strings",
                                   asText(strings), asText(stringsOf(again)));
    }
    fuzzing::deliverPendingMessages();
    return 0;
}
