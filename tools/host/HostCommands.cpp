/*
 * Implements the host's commands. The command line is split into positional arguments and options
 * that may repeat. A linked-in reference processor is always built. With --plugin, a VST3 or LV2
 * instance is also loaded and becomes the processor that is driven, and its parameters are matched
 * to the reference's by name. Info and render apply the layout and preset options, and render also
 * applies state and --set values, all before prepareToPlay. Info prints the processor's properties
 * as JSON. Render processes a WAV file in place, block by block, and writes the result plus timing
 * as JSON.
 */
#include "HostCommands.h"
#include "PluginProcessor.h"
#include <ctime>
#include <iostream>

namespace host
{
namespace
{
// Options that take no value.
const juce::StringArray flagOptions{"--bypass"};

// Gives the reference processor as the product type, whose parameter tree and preset manager the
// host needs; any other type is a HostError.
PluginProcessor& asProduct(juce::AudioProcessor& processor)
{
    if (auto* product = dynamic_cast<PluginProcessor*>(&processor))
        return *product;
    throw HostError("internal error: reference processor is not the product");
}

// Accepts the whole trimmed text as one finite number. For example, " 2.5 " gives 2.5, while
// "2.5x" (strtod stops before the x), an empty string, "inf" and "nan" all throw a HostError
// naming `what`.
double parseNumber(const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || !std::isfinite(value))
        throw HostError(what.toStdString() + " is not a number: \"" + utf8 + "\"");
    return value;
}

// Resolves the path against the working directory, where an absolute path passes through
// unchanged, and requires a regular file, so a directory is rejected too.
juce::File existingFile(const juce::String& path, const char* what)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (!file.existsAsFile())
        throw HostError(std::string(what) + " not found: \"" + path.toStdString() + "\"");
    return file;
}

// A name ending in .vst3 is treated as a bundle path resolved against the working directory;
// anything else is passed on unchanged as an LV2 URI. Only the first plug-in type the searched
// formats report is instantiated.
std::unique_ptr<juce::AudioPluginInstance> loadFormatPlugin(const juce::String& pathOrUri, double sampleRate,
                                                            int blockSize)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat(new juce::VST3PluginFormat());
    formats.addFormat(new juce::LV2PluginFormat());

    juce::String identifier = pathOrUri;
    const bool isPath = pathOrUri.endsWithIgnoreCase(".vst3");
    if (isPath)
    {
        const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile(pathOrUri);
        // exists() rather than existsAsFile(), since a VST3 bundle can be a directory.
        if (!bundle.exists())
            throw HostError("plug-in not found: \"" + pathOrUri.toStdString() + "\"");
        identifier = bundle.getFullPathName();
    }

    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* format : formats.getFormats())
    {
        // Each format is asked only about what it can load: a .vst3 path goes to the VST3 format
        // alone, and any other identifier goes to the remaining formats.
        if (isPath != (format->getName() == juce::VST3PluginFormat::getFormatName()))
            continue;
        format->findAllTypesForFile(types, identifier);
    }
    if (types.isEmpty())
        throw HostError("no plug-in found at \"" + pathOrUri.toStdString() + "\"");

    juce::String error;
    auto instance = formats.createPluginInstance(*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        throw HostError("could not load \"" + pathOrUri.toStdString() + "\": " + error.toStdString());
    return instance;
}

// Describes one parameter for info. The name comes from the driven processor's parameter
// (`shown`), while the ID and the plain min, max and default come from the reference's (`named`).
// The default is stored normalised and is converted back to a plain value.
juce::var parameterInfo(int index, juce::AudioProcessorParameter& shown, juce::AudioProcessorParameter& named)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("index", index);
    juce::String id;
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(&named))
        id = withId->paramID;
    object->setProperty("id", id);
    object->setProperty("name", shown.getName(100));
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(&named))
    {
        const auto& range = ranged->getNormalisableRange();
        object->setProperty("min", range.start);
        object->setProperty("max", range.end);
        object->setProperty("default", ranged->convertFrom0to1(ranged->getDefaultValue()));
    }
    return juce::var(object);
}

// Pretty-prints the value as JSON on standard output, one document per command.
void printJson(const juce::var& value)
{
    std::cout << juce::JSON::toString(value, true).toStdString() << std::endl;
}

// Prepares the processor. A hosted format reports a latency change through the message
// thread (as it would to a DAW), so the queue is drained before the latency is read.
void prepare(const LoadedPlugin& plugin, juce::AudioProcessor& processor, double rate, int block)
{
    processor.prepareToPlay(rate, block);
    if (plugin.processor != nullptr)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

} // namespace

// Each --set is applied in command-line order, so a later setting of the same ID wins. The value
// is plain, in the parameter's own units, and is normalised with the reference's range. It is then
// set on the driven parameter inside a change gesture, as a host automating it would. For example,
// with a linear range of 0 to 10, ID=2.5 becomes 0.25.
void applyParameterSettings(const CommandLine& cmd, LoadedPlugin& plugin)
{
    for (const auto& setting : cmd.all("--set"))
    {
        // Only the first '=' splits the setting: in "gain=-3" the ID is "gain" and the value is
        // "-3".
        if (!setting.contains("="))
            throw HostError("--set expects ID=VALUE, got \"" + setting.toStdString() + "\"");
        const auto id = setting.upToFirstOccurrenceOf("=", false, false).trim();
        const auto plain = parseNumber(setting.fromFirstOccurrenceOf("=", false, false), "value of " + id);
        // Looked up first, so an unknown ID throws before the reference's range is read.
        auto& target = plugin.parameterById(id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(
            asProduct(*plugin.reference).parameters->getParameter(id));
        const float normalised = ranged->convertTo0to1((float)plain);
        target.beginChangeGesture();
        target.setValueNotifyingHost(normalised);
        target.endChangeGesture();
    }
}

// Applies the whole saved blob through setStateInformation. Nothing happens when --state-in is
// absent, and a missing or unreadable file is a HostError.
void restoreStateFile(const CommandLine& cmd, juce::AudioProcessor& processor)
{
    if (!cmd.has("--state-in"))
        return;
    juce::MemoryBlock blob;
    if (!existingFile(cmd.get("--state-in"), "state file").loadFileAsData(blob))
        throw HostError("cannot read state file \"" + cmd.get("--state-in").toStdString() + "\"");
    processor.setStateInformation(blob.getData(), (int)blob.getSize());
}

//==============================================================================
juce::String CommandLine::get(const juce::String& name, const juce::String& fallback) const
{
    // The last value given wins for single options, so --block 256 --block 1024 yields "1024". The
    // fallback also covers an option recorded with no values.
    auto it = options.find(name);
    return it == options.end() || it->second.empty() ? fallback : it->second.back();
}

const std::vector<juce::String>& CommandLine::all(const juce::String& name) const
{
    // A static empty vector lets a missing option return a reference that outlives the call.
    static const std::vector<juce::String> none;
    auto it = options.find(name);
    return it == options.end() ? none : it->second;
}

// An absent option gives the fallback unchecked. A present one must parse as a number with no
// fractional part and lie within the inclusive bounds, so "512" and "512.0" pass while "512.5"
// throws.
int CommandLine::getInt(const juce::String& name, int fallback, int minimum, int maximum) const
{
    if (!has(name))
        return fallback;
    const auto value = parseNumber(get(name), name);
    if (value != std::floor(value) || value < minimum || value > maximum)
        throw HostError(name.toStdString() + " must be a whole number from " + std::to_string(minimum) +
                        " to " + std::to_string(maximum));
    return (int)value;
}

// Like getInt, except that any finite value within the inclusive bounds passes.
double CommandLine::getDouble(const juce::String& name, double fallback, double minimum, double maximum) const
{
    if (!has(name))
        return fallback;
    const auto value = parseNumber(get(name), name);
    if (value < minimum || value > maximum)
        throw HostError(name.toStdString() + " is out of range");
    return value;
}

// The first argument is the command. After it, an argument starting with -- is an option that
// consumes the next argument as its value, unless it is listed in flagOptions, in which case it
// records "1". Everything else is positional, in order. For example, "render a.wav b.wav --set g=1
// --bypass" gives positional {a.wav, b.wav}, --set {g=1} and --bypass {1}.
CommandLine parseCommandLine(const juce::StringArray& args)
{
    CommandLine cmd;
    if (args.isEmpty())
        return cmd;
    cmd.command = args[0];
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg.startsWith("--"))
        {
            if (flagOptions.contains(arg))
            {
                cmd.options[arg].push_back("1");
                continue;
            }
            if (i + 1 >= args.size())
                throw HostError("option " + arg.toStdString() + " needs a value");
            // The next argument is taken as the value as it stands, even when it starts with --.
            cmd.options[arg].push_back(args[++i]);
        }
        else
        {
            cmd.positional.push_back(arg);
        }
    }
    return cmd;
}

// An absent --layout (an empty string) means stereo; each name gives the input and output channel
// counts.
Layout parseLayout(const juce::String& name)
{
    if (name.isEmpty() || name == "stereo")
        return {2, 2};
    if (name == "mono")
        return {1, 1};
    if (name == "mono-stereo")
        return {1, 2};
    throw HostError("unknown layout \"" + name.toStdString() + "\" (mono, mono-stereo or stereo)");
}

// Without a hosted instance, the reference's own parameter is returned. With one, the hosted
// parameters are searched for the same display name, compared at up to 100 characters. Null is
// returned when the index is out of range or no name matches.
juce::AudioProcessorParameter* LoadedPlugin::parameterAt(int referenceIndex) const
{
    const auto& referenceParams = reference->getParameters();
    if (!juce::isPositiveAndBelow(referenceIndex, referenceParams.size()))
        return nullptr;
    if (processor == nullptr)
        return referenceParams[referenceIndex];
    // Hosted formats order (and number) parameters their own way: the names are unique.
    const auto name = referenceParams[referenceIndex]->getName(100);
    for (auto* hosted : processor->getParameters())
        if (hosted->getName(100) == name)
            return hosted;
    return nullptr;
}

// Finds the reference parameter whose ID matches and maps it to the driven processor. A parameter
// without an ID, or one the hosted instance lacks, is skipped, and no match at all is a HostError.
juce::AudioProcessorParameter& LoadedPlugin::parameterById(const juce::String& id) const
{
    const auto& referenceParams = reference->getParameters();
    for (int i = 0; i < referenceParams.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(referenceParams[i]);
        if (withId != nullptr && withId->paramID == id)
            if (auto* parameter = parameterAt(i))
                return *parameter;
    }
    throw HostError("unknown parameter ID \"" + id.toStdString() + "\"");
}

// Asks for exactly one input bus and one output bus, using canonical sets for the counts (1 is
// mono, 2 is stereo). A refusal is a HostError, so processing never runs with another layout.
void applyLayout(juce::AudioProcessor& processor, const Layout& layout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(layout.inputs));
    buses.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(layout.outputs));
    if (!processor.setBusesLayout(buses))
        throw HostError("the plug-in refused the layout");
}

// The reference is always created because it names the parameters and carries the preset manager;
// the hosted instance exists only with --plugin.
LoadedPlugin loadPlugin(const CommandLine& cmd, double sampleRate, int blockSize)
{
    LoadedPlugin plugin;
    plugin.reference = std::make_unique<PluginProcessor>();
    if (cmd.has("--plugin"))
        plugin.processor = loadFormatPlugin(cmd.get("--plugin"), sampleRate, blockSize);
    return plugin;
}

// Presets are loaded into the reference, whose preset manager knows them. --preset runs before
// --preset-file, so when both are given the file's values are the ones left.
void applyPresetOptions(const CommandLine& cmd, LoadedPlugin& plugin)
{
    if (!cmd.has("--preset") && !cmd.has("--preset-file"))
        return;
    auto& reference = asProduct(*plugin.reference);
    auto& manager = *reference.presetManager;
    if (cmd.has("--preset"))
    {
        const auto name = cmd.get("--preset");
        // The name must match a factory preset exactly; an unknown name and a failed load give the
        // same error.
        const int index = manager.factory.names.indexOf(name);
        if (index < 0 || !manager.loadFactoryPreset(index))
            throw HostError("unknown factory preset \"" + name.toStdString() + "\"");
    }
    if (cmd.has("--preset-file"))
    {
        // The manager reports a failure through its notifier; the host turns it into an error.
        juce::String failure;
        auto& notifier = QVPresetManager::notifier();
        // The previous callback is kept and put back after loading, so the capture covers only
        // this load.
        const auto previous = notifier.inform;
        notifier.inform = [&failure](const juce::String& title, const juce::String& message)
        { failure = title + ": " + message; };
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(cmd.get("--preset-file"));
        const bool loaded = manager.loadPreset(file);
        notifier.inform = previous;
        if (!loaded)
            throw HostError(failure.isNotEmpty()
                                ? failure.toStdString()
                                : "cannot load preset \"" + file.getFullPathName().toStdString() + "\"");
    }

    // A hosted instance takes the preset's values parameter by parameter.
    if (plugin.processor != nullptr)
    {
        // Copies normalised values from the reference into the hosted instance through the
        // name-matched parameters; reference parameters the hosted instance lacks are skipped.
        const auto& from = reference.getParameters();
        for (int i = 0; i < from.size(); ++i)
            if (auto* to = plugin.parameterAt(i))
                to->setValueNotifyingHost(from[i]->getValue());
    }
}

//==============================================================================
int runInfo(const CommandLine& cmd)
{
    // Rate and block size are checked against inclusive ranges; the defaults are 48 kHz and 512
    // samples.
    const double rate = cmd.getDouble("--rate", 48000.0, 1.0, 768000.0);
    const int block = cmd.getInt("--block", 512, 1, 1 << 20);
    const auto layout = parseLayout(cmd.get("--layout"));

    auto plugin = loadPlugin(cmd, rate, block);
    // The hosted instance is driven when it is loaded; otherwise the linked-in reference is.
    auto& processor = plugin.processor != nullptr ? *plugin.processor : *plugin.reference;
    applyLayout(processor, layout);
    applyPresetOptions(cmd, plugin);
    prepare(plugin, processor, rate, block);
    if (plugin.processor != nullptr)
    {
        // LV2 reports its latency through an output port that is written while processing.
        juce::AudioBuffer<float> silence(juce::jmax(layout.inputs, layout.outputs), block);
        silence.clear();
        juce::MidiBuffer midi;
        processor.processBlock(silence, midi);
    }

    auto* result = new juce::DynamicObject();
    result->setProperty("name", processor.getName());
    // Name, latency and channel counts come from the driven processor, read after preparation and
    // the silent block.
    result->setProperty("latency", processor.getLatencySamples());
    result->setProperty("inputs", processor.getTotalNumInputChannels());
    result->setProperty("outputs", processor.getTotalNumOutputChannels());
    juce::Array<juce::var> parameterList;
    // Parameters are listed in the reference's order with its indices. A reference parameter with
    // no hosted counterpart is left out, so the indices can have gaps.
    const auto& named = plugin.reference->getParameters();
    for (int i = 0; i < named.size(); ++i)
        if (auto* shown = plugin.parameterAt(i))
            parameterList.add(parameterInfo(i, *shown, *named[i]));
    result->setProperty("parameters", parameterList);
    processor.releaseResources();
    printJson(juce::var(result));
    return 0;
}

int runRender(const CommandLine& cmd)
{
    // Exactly two positional arguments are required: the input path and the output path.
    if (cmd.positional.size() != 2)
        throw HostError("render needs IN.wav and OUT.wav");
    const int block = cmd.getInt("--block", 512, 1, 1 << 20);
    const auto layout = parseLayout(cmd.get("--layout"));
    const auto inFile = existingFile(cmd.positional[0], "input file");
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile(cmd.positional[1]);

    juce::AudioFormatManager audioFormats;
    audioFormats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(audioFormats.createReaderFor(inFile));
    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0)
        throw HostError("cannot read audio file \"" + cmd.positional[0].toStdString() + "\"");
    // The rate is taken from the file; render reads no --rate.
    const double rate = reader->sampleRate;
    // Length is capped at INT_MAX / 2 samples because buffer sizes are int; a longer file is cut
    // to that length.
    const auto totalSamples =
        (int)std::min<juce::int64>(reader->lengthInSamples, std::numeric_limits<int>::max() / 2);

    auto plugin = loadPlugin(cmd, rate, block);
    auto& processor = plugin.processor != nullptr ? *plugin.processor : *plugin.reference;
    applyLayout(processor, layout);
    // State comes first, then presets, then --set values, so each later step overrides the earlier
    // ones, and all of them happen before prepareToPlay.
    restoreStateFile(cmd, processor);
    applyPresetOptions(cmd, plugin);
    applyParameterSettings(cmd, plugin);
    prepare(plugin, processor, rate, block);

    // The whole file is processed in place, block after block, as a host plays a track: the input
    // channels come from the file (the last one repeated when the file has fewer), the others start
    // silent, and the output is what the processor leaves in the first channels.
    const int numChannels = juce::jmax(layout.inputs, layout.outputs);
    // Every sample is written here, before the timed loop, so that no page of the buffer is first
    // touched while processing.
    juce::AudioBuffer<float> audio(numChannels, totalSamples);
    // For example, a mono file with a stereo layout reads one channel and copies it into channel
    // 1. A stereo file with mono-stereo reads only channel 0 and clears channel 1.
    const int fileChannels = juce::jmin((int)reader->numChannels, layout.inputs);
    reader->read(audio.getArrayOfWritePointers(), fileChannels, 0, totalSamples);
    for (int ch = fileChannels; ch < layout.inputs; ++ch)
        audio.copyFrom(ch, 0, audio, fileChannels - 1, 0, totalSamples);
    for (int ch = layout.inputs; ch < numChannels; ++ch)
        audio.clear(ch, 0, totalSamples);
    juce::MidiBuffer midi;
    const bool bypass = cmd.has("--bypass");

    // std::clock measures this process's CPU time rather than wall time, and only the processing
    // loop is timed.
    const auto cpuStart = std::clock();
    // Each block is a view onto the large buffer at the block's offset, so processing writes
    // straight into it. The last block is shorter when the length is not a multiple of the block
    // size: 1000 samples at block 512 give blocks of 512 and 488.
    for (int start = 0; start < totalSamples; start += block)
    {
        juce::AudioBuffer<float> buffer(audio.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin(block, totalSamples - start));
        if (bypass)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
    }
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;

    if (cmd.has("--state-out"))
    {
        juce::MemoryBlock blob;
        // State is saved after processing and before releaseResources.
        processor.getStateInformation(blob);
        const juce::File stateFile =
            juce::File::getCurrentWorkingDirectory().getChildFile(cmd.get("--state-out"));
        if (!stateFile.replaceWithData(blob.getData(), blob.getSize()))
            throw HostError("cannot write state file \"" + cmd.get("--state-out").toStdString() + "\"");
    }
    processor.releaseResources();

    // The old file is deleted first because the output stream would otherwise append to it.
    outFile.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream(outFile.createOutputStream());
    if (stream == nullptr || stream->failedToOpen())
        throw HostError("cannot write \"" + cmd.positional[1].toStdString() + "\"");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, (unsigned int)layout.outputs, 32, {}, 0));
    if (writer == nullptr)
        throw HostError("cannot write \"" + cmd.positional[1].toStdString() + "\"");
    stream.release(); // the writer owns the stream now
    writer->writeFromFloatArrays(audio.getArrayOfReadPointers(), layout.outputs, totalSamples);
    // Resetting the writer finishes the WAV and closes the stream before the JSON is printed.
    writer.reset();

    const double audioSeconds = totalSamples / rate;
    auto* result = new juce::DynamicObject();
    result->setProperty("latency", processor.getLatencySamples());
    result->setProperty("audio_seconds", audioSeconds);
    result->setProperty("cpu_seconds", cpuSeconds);
    // The realtime factor is audio duration over CPU time, so 10 s of audio processed in 0.5 s
    // gives 20. A zero CPU reading gives 0 instead of dividing by zero.
    result->setProperty("realtime_factor", cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
    printJson(juce::var(result));
    return 0;
}

// Lists factory presets as index-tab-name lines, then user presets as "user" plus the full path,
// all from a fresh linked-in processor; no options are read.
int runPresets(const CommandLine&)
{
    PluginProcessor processor;
    auto& manager = *processor.presetManager;
    for (int i = 0; i < manager.factory.names.size(); ++i)
        std::cout << i << "\t" << manager.factory.names[i] << "\n";
    for (const auto& file : manager.userPresets)
        std::cout << "user\t" << file.getFullPathName() << "\n";
    std::cout.flush();
    return 0;
}
} // namespace host
