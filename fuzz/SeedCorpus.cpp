// skrimble-fuzz-seeds CORPUS_FOLDER REPOSITORY: writes the seed corpus of every fuzz target, each
// input made by the program's own writer (or, for the formats' wrappers, laid out as JUCE's
// wrappers lay it out), so that fuzzing starts from well-formed bytes. The same build writes the
// same bytes.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "QVFormatStates.h"
#include "QVSafeReading.h"
#include "QVUpdateManager.h"
#include "StandaloneSettingsFiles.h"
#include "VivaRoriProcessor.h"
#include "velldsp_plugin_utils/GlobalPluginSettings.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
juce::File corpus;

void write(const char* target, const char* name, const void* data, size_t size)
{
    const auto folder = corpus.getChildFile(target);
    if (!folder.createDirectory() || !folder.getChildFile(name).replaceWithData(data, size))
        fuzzing::fail("cannot write a seed");
    std::printf("%s/%s (%d bytes)\n", target, name, (int)size);
}

void write(const char* target, const char* name, const juce::MemoryBlock& block)
{
    write(target, name, block.getData(), block.getSize());
}

void writeText(const char* target, const char* name, const juce::String& text)
{
    write(target, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Every seed is one its reader accepts: fuzzing starts past the reader's first checks.
void expectAccepted(bool accepted, const char* seed)
{
    if (!accepted)
        fuzzing::fail("its reader refuses a seed", seed);
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData(block))
        fuzzing::fail("cannot read a file the program wrote");
    return block;
}

// The product processor's host state after the factory preset "Default" was loaded.
juce::MemoryBlock pluginState()
{
    auto& processor = fuzzing::persistentProcessor();
    if (!processor.presetManager->loadFactoryPreset(0))
        fuzzing::fail("cannot load the first factory preset");
    fuzzing::deliverPendingMessages();
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

// A VST3 component state as JUCE's VST3 wrapper writes it (getStateInformation in
// juce_VST3_Wrapper.cpp): the plug-in's state, eight zero bytes, the private tree (the bypass
// flag, written when the processor has no bypass parameter of its own), its size as a 64-bit
// number and the marker "JUCEPrivateData".
juce::MemoryBlock vst3ComponentState(const juce::MemoryBlock& pluginState)
{
    juce::MemoryOutputStream out;
    out << pluginState;
    out.writeInt64(0);
    const auto privateStart = out.getDataSize();
    juce::ValueTree privateData("JUCEPrivateData");
    privateData.setProperty("Bypass", false, nullptr);
    privateData.writeToStream(out);
    out.writeInt64((juce::int64)(out.getDataSize() - privateStart));
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

void writeFavourites()
{
    auto& manager = *fuzzing::persistentProcessor().presetManager;
    manager.favourites = {"$FACTORY/Default.preset", "$FACTORY/Born in 91.preset", "My preset.preset"};
    manager.saveFavouritePresets();
    const auto file = manager.shellFolder.getChildFile(QVPresetManager::favouritesFileName);
    juce::String text;
    juce::var entries;
    expectAccepted(QVSafeReading::readTextFile(file, QVSafeReading::maxFavouritesBytes, text) &&
                       QVSafeReading::parseJson(text, QVSafeReading::maxJsonDepth, entries) &&
                       entries.size() == 3,
                   "favourites file");
    write("favourites", "FavouritePresets.qv", contentOf(file));
}

void writeEngineSettings()
{
    velldsp::GlobalPluginSettings settings;
    settings.initialise("SkrimbleFuzzSeeds/engine-settings.json", 3600 * 1000);
    const auto file = settings.getSettingsFile();
    // A fresh object writes the default file; one that loaded settings writes them back.
    write("engine-settings", "default.json", contentOf(file));
    if (!file.replaceWithText(R"({"plugin_settings":{"hq_mode":true,"scale":1.5,"theme":"dark"}})") ||
        !settings.loadSettingsFromFile())
        fuzzing::fail("cannot load the settings the seed is made from");
    settings.writeSettingsToFile();
    expectAccepted(settings.loadSettingsFromFile(), "engine settings");
    write("engine-settings", "settings.json", contentOf(file));
}

void writeEngineStates()
{
    auto& engine = fuzzing::persistentEngine();
    const auto state = engine.getVTS().copyState();
    const auto xml = state.createXml();
    juce::MemoryBlock block;
    const auto isReadable = [](const juce::MemoryBlock& binaryXml)
    {
        const auto text = QVSafeReading::binaryXmlText(binaryXml.getData(), (int)binaryXml.getSize());
        return QVSafeReading::isReadableXml(text, QVSafeReading::maxXmlDepth);
    };
    juce::AudioProcessor::copyXmlToBinary(*xml, block);
    expectAccepted(isReadable(block), "engine state (XML)");
    write("engine-state", "state-xml.bin", block);

    // The form with a version attribute, whose child holds the parameters.
    juce::XmlElement wrapped("VivaRori");
    wrapped.setAttribute("version", "1.0.0");
    wrapped.addChildElement(new juce::XmlElement(*xml));
    juce::AudioProcessor::copyXmlToBinary(wrapped, block);
    expectAccepted(isReadable(block), "engine state (XML with a version)");
    write("engine-state", "state-xml-versioned.bin", block);

    juce::MemoryOutputStream tree;
    state.writeToStream(tree);
    expectAccepted(QVSafeReading::isReadableValueTreeData(tree.getData(), tree.getDataSize(),
                                                          QVSafeReading::maxXmlDepth),
                   "engine state (binary tree)");
    write("engine-state", "state-tree.bin", tree.getMemoryBlock());
}
// The shell settings file as the framework's properties file writes the processor's two keys.
void writeShellSettings()
{
    const auto file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                          .getChildFile("SkrimbleFuzzSeeds")
                          .getChildFile("QVSkrimble.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    {
        juce::PropertiesFile properties(file, options);
        properties.setValue("sizeRatio", 0.55);
        properties.setValue(QVUpdateManager::notificationKey, "0");
        if (!properties.save())
            fuzzing::fail("cannot write the settings file");
    }
    expectAccepted(QVSafeReading::isReadableSettingsFile(file), "shell settings file");
    write("settings-file", "QVSkrimble.settings", contentOf(file));
}

// The Standalone app's settings file as the framework's properties file writes what the app's
// holder and window store, and the same after "Reset to default state" in an app whose device
// manager never opened a device.
void writeStandaloneSettings(const juce::MemoryBlock& state)
{
    const auto file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                          .getChildFile("SkrimbleFuzzSeeds")
                          .getChildFile("Skrimble.settings");
    file.deleteFile();
    if (!standalone_settings::writeSettings(file, state))
        fuzzing::fail("cannot write the Standalone settings file");
    expectAccepted(QVSafeReading::isReadableStandaloneSettingsFile(file), "Standalone settings file");
    write("standalone-settings", "Skrimble.settings", contentOf(file));

    {
        juce::PropertiesFile properties(file, {});
        properties.setValue("audioSetup", (const juce::XmlElement*)nullptr);
        properties.removeValue("filterState");
        if (!properties.save())
            fuzzing::fail("cannot write the Standalone settings file");
    }
    expectAccepted(QVSafeReading::isReadableStandaloneSettingsFile(file),
                   "Standalone settings file after a reset");
    write("standalone-settings", "Skrimble-reset.settings", contentOf(file));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: skrimble-fuzz-seeds CORPUS_FOLDER REPOSITORY\n");
        return 2;
    }
    fuzzing::initialise();
    corpus = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const auto repository = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);

    const auto state = pluginState();
    expectAccepted(QVProcessor::parseStateChunk(state.getData(), (int)state.getSize()).isValid(),
                   "plug-in state");
    write("state-chunk", "plugin-state.bin", state);

    const auto preset = contentOf(repository.getChildFile("Resources/presets/Default.preset"));
    juce::String presetText;
    expectAccepted(QVSafeReading::decodeText(preset.getData(), preset.getSize(), presetText) &&
                       QVSafeReading::parsePresetText(presetText).isValid(),
                   "factory preset");
    write("preset-text", "Default.preset", preset);

    writeFavourites();

    for (const auto& [name, text] :
         {std::pair{"newer.json", R"({"mac": "1.0.1", "win": "1.0.1", "linux": "1.0.1"})"},
          std::pair{"same.json", R"({"mac": "1.0.0", "win": "1.0.0", "linux": "1.0.0"})"}})
    {
        expectAccepted(QVUpdateManager::readAnswer(text, strlen(text), {}).version.isNotEmpty(), name);
        writeText("update-answer", name, text);
    }

    writeEngineSettings();
    writeEngineStates();
    writeShellSettings();
    writeStandaloneSettings(state);

    const auto componentState = vst3ComponentState(state);
    QVFormatStates::Vst3StateParts parts;
    expectAccepted(
        QVFormatStates::splitVst3State(componentState.getData(), (int)componentState.getSize(), parts) &&
            parts.pluginSize == (int)state.getSize() &&
            QVFormatStates::readVst3PrivateTree(parts.privateData, parts.privateSize).isValid(),
        "VST3 component state");
    write("vst3-state", "component-state.bin", componentState);

    // JUCE's LV2 wrapper stores the state as base64 text; the host hands it back with its zero.
    const auto lv2Text = state.toBase64Encoding();
    juce::MemoryBlock decoded;
    expectAccepted(
        QVFormatStates::decodeLv2StateString(lv2Text.toRawUTF8(), lv2Text.getNumBytesAsUTF8() + 1, decoded) &&
            decoded == state,
        "LV2 state string");
    write("lv2-state", "state-string.txt", lv2Text.toRawUTF8(), lv2Text.getNumBytesAsUTF8() + 1);
    return 0;
}
