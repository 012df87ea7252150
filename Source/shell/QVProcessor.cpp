/*
 * Provides the shell processor. initialiseProcessor builds the parameter tree, settings file,
 * state snapshot, preset manager and update manager in order, since each later object takes the
 * earlier ones; it has to run before host state is saved, which goes through the snapshot. The
 * audio path resets the bypass delay lines when the transport starts and delays bypassed audio by
 * the reported latency. Host state travels as binary XML: on saving, the shared presetPath value
 * is added to the snapshot's copy; on restoring, the chunk is parsed, its path is checked, and the
 * tree replaces the parameter state.
 */
#include "QVProcessor.h"
#include "QVSafeReading.h"

namespace
{
// The per-user application data folder; on macOS this is the Library folder, so "Application
// Support" is added before the vendor and product folders.
juce::File shellFolder()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    folder = folder.getChildFile("Application Support");
#endif
    return folder.getChildFile("Quorvane").getChildFile("Skrimble");
}

} // namespace

// Computed once, during static initialisation.
const juce::File QVProcessor::location = shellFolder();

QVProcessor::QVProcessor(const BusesProperties& buses) : juce::AudioProcessor(buses) {}

QVProcessor::~QVProcessor()
{
    // Settings are saved three seconds after a change, so a change still pending is written here.
    settings.saveIfNeeded();
    // Members go in reverse declaration order: the update manager (which ends its worker) before
    // the preset manager, the settings and the parameter tree.
}

void QVProcessor::actionListenerCallback(const juce::String& message)
{
    // Passes every action message this processor receives on to its own action listeners.
    sendActionMessage(message);
}

// Menu ids are index + 1 because id 0 cannot be used for an item. This needs presetManager to
// exist and reads its factory names.
juce::PopupMenu QVProcessor::getFactoryMenu()
{
    juce::PopupMenu factoryMenu;
    const int count = getFactoryPresets().size();
    for (int i = 0; i < count; ++i)
        factoryMenu.addItem(i + 1, presetManager->factory.getFactoryPresetName(i));

    juce::PopupMenu menu;
    menu.addSubMenu("Factory", factoryMenu);
    return menu;
}

juce::String QVProcessor::getUpdateAddress()
{
    // The environment variable wins over the build setting, and "off" turns the check off.
    // Otherwise the built-in address is used when the update check is compiled in; an empty result
    // means no check.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("SKRIMBLE_UPDATE_URL", {});
    if (fromEnvironment.isNotEmpty())
        return fromEnvironment == "off" ? juce::String() : fromEnvironment;
#if SKRIMBLE_UPDATE_CHECK
    return SKRIMBLE_UPDATE_URL;
#else
    return {};
#endif
}

void QVProcessor::initialiseProcessor()
{
    parameters = std::make_unique<juce::AudioProcessorValueTreeState>(*this, nullptr, StateIDs::treeType,
                                                                      createParameters());

    juce::PropertiesFile::Options options;
    options.applicationName = StateIDs::pluginNameValue;
    options.filenameSuffix = "settings";
    options.folderName = location.getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    // The framework reads the file as it finds it, with its XML reader, when it is first opened: a
    // file in any other form than its writer's is kept aside, and the settings start empty.
    QVSafeReading::setAsideUnreadableFile(options.getDefaultFile(), QVSafeReading::isReadableSettingsFile);
    settings.setStorageParameters(options);

    auto& state = parameters->state;
    // The name starts empty. The identity properties are written into the state so they are saved
    // together with the parameters.
    state.setProperty(StateIDs::presetName, "", nullptr);
    state.setProperty(StateIDs::companyName, StateIDs::companyNameValue, nullptr);
    state.setProperty(StateIDs::pluginName, StateIDs::pluginNameValue, nullptr);
    state.setProperty(StateIDs::version, StateIDs::versionValue, nullptr);

    stateSnapshot = std::make_unique<QVStateSnapshot>(*parameters);
    presetManager = std::make_unique<QVPresetManager>(*parameters, presetPath, location, stateSnapshot.get());

    auto& factory = presetManager->factory;
    // The presets come first, because the names and the menu are read through
    // getFactoryPresetName.
    factory.presets = getFactoryPresets();
    for (int i = 0; i < factory.presets.size(); ++i)
        factory.names.add(factory.getFactoryPresetName(i));
    factory.menu = getFactoryMenu();

    // startId 0 clears the user list and menu and numbers items from 1.
    presetManager->refreshPresets(presetManager->userFolder, presetManager->userMenu, 0);
    presetManager->loadFavouritePresets();

    updateManager = std::make_unique<QVUpdateManager>(&settings);
    updateStatus.referTo(updateManager->status);
    if (const auto address = getUpdateAddress(); address.isNotEmpty())
        updateManager->checkForUpdates(juce::URL(address));

    // The maximum is set before prepare, and prepareToPlay clamps the latency to it.
    bypassDelay.setMaximumDelayInSamples(maximumBypassDelay);
    bypassDelayDouble.setMaximumDelayInSamples(maximumBypassDelay);

    // Starts with no current preset, so the panel's heart stays disabled until a preset is loaded.
    presetPath = juce::String();
}

bool QVProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Mono output needs mono input; stereo output takes mono or stereo input; every other layout
    // is refused.
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    if (out == juce::AudioChannelSet::mono())
        return in == juce::AudioChannelSet::mono();
    if (out == juce::AudioChannelSet::stereo())
        return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
    return false;
}

juce::AudioProcessorEditor* QVProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

//==============================================================================
// Transport-start reset and bypass

void QVProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // jmax(1, …) keeps the delay spec from getting a zero block size or channel count when the
    // host reports 0.
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32)juce::jmax(1, samplesPerBlock),
                                      (juce::uint32)juce::jmax(1, getTotalNumOutputChannels())};
    bypassChannels = (int)spec.numChannels;
    bypassDelay.prepare(spec);
    bypassDelayDouble.prepare(spec);
    // The bypass delay equals the reported latency, clamped to [0, maximumBypassDelay], so
    // bypassed audio stays aligned with processed audio; a latency of 128 gives a 128-sample
    // delay.
    const auto delay = (float)juce::jlimit(0, maximumBypassDelay, getLatencySamples());
    bypassDelay.setDelay(delay);
    bypassDelayDouble.setDelay((double)delay);
}

void QVProcessor::reset()
{
    bypassDelay.reset();
    bypassDelayDouble.reset();
}

template <typename Sample> void QVProcessor::processPreamble(juce::AudioBuffer<Sample>& buffer)
{
    if (auto* playHead = getPlayHead())
    {
        juce::AudioPlayHead::CurrentPositionInfo info;
        // When the host gives no position, the previous block's info is kept. resetToDefault
        // clears every field the new position does not supply.
        if (auto position = playHead->getPosition())
        {
            info.resetToDefault();
            info.isPlaying = position->getIsPlaying();
            info.isRecording = position->getIsRecording();
            info.isLooping = position->getIsLooping();
            if (auto t = position->getTimeInSamples())
                info.timeInSamples = *t;
            if (auto t = position->getTimeInSeconds())
                info.timeInSeconds = *t;
            if (auto bpm = position->getBpm())
                info.bpm = *bpm;
            if (auto ppq = position->getPpqPosition())
                info.ppqPosition = *ppq;
            blockStartPosition = info;
        }
        // Resets only on a change from stopped to playing, so the delay lines start empty at each
        // transport start.
        if (blockStartPosition.isPlaying && !wasPlaying)
            reset();
        wasPlaying = blockStartPosition.isPlaying;
    }

    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Clears the output channels that have no matching input; with mono in and stereo out, channel
    // 1 is cleared.
    for (int ch = getTotalNumInputChannels();
         ch < juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear(ch, 0, numSamples);
}

void QVProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Beyond the preamble, the input channels pass through unchanged.
    processPreamble(buffer);
}

void QVProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processPreamble(buffer);
}

template <typename Sample, typename Delay>
void QVProcessor::processBypass(juce::AudioBuffer<Sample>& buffer, Delay& delay, int preparedChannels)
{
    const int numSamples = buffer.getNumSamples();
    // The delay line has one channel per prepared output; never index past it.
    const int numChannels = juce::jmin(buffer.getNumChannels(), preparedChannels);
    if (numChannels == 0 || numSamples == 0)
        return;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = buffer.getWritePointer(ch);
        for (int i = 0; i < numSamples; ++i)
        {
            delay.pushSample(ch, data[i]);
            data[i] = delay.popSample(ch);
        }
    }
}

void QVProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBypass(buffer, bypassDelay, bypassChannels);
}

void QVProcessor::processBlockBypassed(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processBypass(buffer, bypassDelayDouble, bypassChannels);
}

//==============================================================================
// Host state

juce::ValueTree QVProcessor::parseStateChunk(const void* data, int sizeInBytes)
{
    // The chunk comes from a project file someone else may have written: only text in the form a
    // state is written in reaches the framework's XML reader.
    const auto xml =
        QVSafeReading::parseXml(QVSafeReading::binaryXmlText(data, sizeInBytes), QVSafeReading::maxXmlDepth);
    // The tag name is compared without regard to case; any other root gives an invalid tree, so
    // restoreState returns false and leaves the state as it was.
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(StateIDs::treeType))
        return {};
    return juce::ValueTree::fromXml(*xml);
}

// Accepts an empty path, a factory path whose name has no slashes and is longer than the
// extension, or an absolute path to an existing ".preset" file that is not a symbolic link. A
// relative path is refused.
bool QVProcessor::isAcceptablePresetPath(const juce::String& path)
{
    if (path.isEmpty())
        return true;
    const juce::String factoryPrefix = juce::String(StateIDs::factoryPrefix) + "/";
    if (path.startsWith(factoryPrefix))
    {
        const auto name = path.fromFirstOccurrenceOf(factoryPrefix, false, false);
        return name.endsWith(StateIDs::presetExtension) &&
               name.length() > (int)strlen(StateIDs::presetExtension) && !name.containsAnyOf("/\\");
    }
    if (!juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    return file.hasFileExtension(StateIDs::presetExtension) && file.existsAsFile() && !file.isSymbolicLink();
}

bool QVProcessor::restoreState(const void* data, int sizeInBytes)
{
    auto tree = parseStateChunk(data, sizeInBytes);
    if (!tree.isValid())
        return false;

    // The path comes from a project file someone else may have written: keep it only when it is
    // empty, a factory path or an existing preset file.
    const auto path = tree.getProperty(StateIDs::presetPath).toString();
    // A refused path is cleared; the rest of the state is still restored.
    presetPath = isAcceptablePresetPath(path) ? path : juce::String();
    // The path is kept out of the parameter tree; copyStateForHost adds it back from the
    // presetPath value.
    tree.removeProperty(StateIDs::presetPath, nullptr);
    QVSafeReading::removeUnreadableValues(tree);
    // The guard lasts until the end of the function, so it covers replaceState.
    const QVStateSnapshot::ScopedReplacement replacing(stateSnapshot.get());
    parameters->replaceState(tree);
    return true;
}

void QVProcessor::writeStateChunk(juce::ValueTree state, juce::MemoryBlock& destData)
{
    // Cleared first, so the host gets an empty block rather than old data when createXml fails.
    destData.reset();
    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

juce::ValueTree QVProcessor::copyStateForHost() const
{
    // Builds on the snapshot's copy rather than on the parameter tree, then adds the current path.
    auto state = stateSnapshot->copyState();
    state.setProperty(StateIDs::presetPath, presetPath.toString(), nullptr);
    return state;
}

void QVProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    writeStateChunk(copyStateForHost(), destData);
}

void QVProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The result is dropped; a refused chunk leaves the state as it was.
    restoreState(data, sizeInBytes);
}
