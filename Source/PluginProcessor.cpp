#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "QVAudioProcessorEditor.h"

namespace
{
// A host that feeds nan or infinity would leave every filter and delay line of the chain
// poisoned for good: such samples enter the chain as silence.
void replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer(ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(samples[i]))
                samples[i] = 0.0f;
    }
}

constexpr bool sameId(const char* a, const char* b)
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Flat index of a parameter ID.
constexpr size_t indexOf(const char* id)
{
    for (size_t i = 0; i < (size_t)ParamIDs::count; ++i)
        if (sameId(ParamIDs::all[i], id))
            return i;
    return (size_t)ParamIDs::count;
}

// A parameter's flat index as a type, so that the ID is resolved while compiling.
template <size_t Index> struct ParamAt
{
    static_assert(Index < (size_t)ParamIDs::count, "unknown parameter ID");
    static constexpr size_t value = Index;
};

// The glide of the pitch-shift module, in ms, set at every preparation.
constexpr float shiftGlideMs = 50.0f;
// Gives the tape engine the processor's channel counts on its main buses, one bus at a time, so
// that the framework's negotiation can adapt the other bus to the engine's rule (equal layouts):
// mono in, stereo out ends with a stereo engine, which then processes both channels. Every bus
// beyond the first stays disabled. The engine is told the rate and block size.
void setTapeEngineBuses(VivaroriModelAudioProcessor& engine, int ins, int outs, double sampleRate,
                        int samplesPerBlock)
{
    if (ins > 0 && engine.getTotalNumInputChannels() != ins)
        engine.setChannelLayoutOfBus(true, 0, juce::AudioChannelSet::canonicalChannelSet(ins));
    if (outs > 0 && engine.getTotalNumOutputChannels() != outs)
        engine.setChannelLayoutOfBus(false, 0, juce::AudioChannelSet::canonicalChannelSet(outs));

    auto layout = engine.getBusesLayout();
    bool extraBuses = false;
    for (auto* buses : {&layout.inputBuses, &layout.outputBuses})
        for (int i = 1; i < buses->size(); ++i)
            if (!buses->getReference(i).isDisabled())
            {
                buses->getReference(i) = juce::AudioChannelSet::disabled();
                extraBuses = true;
            }
    if (extraBuses)
        engine.setBusesLayout(layout);
    engine.setRateAndBufferSizeDetails(sampleRate, samplesPerBlock);
}
} // namespace

PluginProcessor::PluginProcessor()
    : QVProcessor(BusesProperties()
                      .withInput("Input", juce::AudioChannelSet::stereo(), true)
                      .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    initialiseProcessor();
    cacheParameterPointers();
    parameters->state.addListener(this);
}

PluginProcessor::~PluginProcessor()
{
    parameters->state.removeListener(this);
}

void PluginProcessor::cacheParameterPointers()
{
    for (int i = 0; i < ParamIDs::count; ++i)
    {
        rawValues[(size_t)i] = parameters->getRawParameterValue(ParamIDs::all[i]);
        jassert(rawValues[(size_t)i] != nullptr);
    }

    const char* tapeSectionIds[] = {ParamIDs::drive, ParamIDs::drops, ParamIDs::azimuth, ParamIDs::bias};
    for (size_t i = 0; i < tapeSectionParameters.size(); ++i)
    {
        tapeSectionParameters[i] = parameters->getParameter(tapeSectionIds[i]);
        jassert(tapeSectionParameters[i] != nullptr);
    }

    meterLevel = graph.tapeStop.getZoneMap(0).getSharedZone(TapeStopZones::meter);
}

float PluginProcessor::getMeterLevel() const noexcept
{
    return meterLevel != nullptr ? meterLevel->load(std::memory_order_relaxed) : 0.0f;
}

void PluginProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    samplesPerBlock = juce::jmax(1, samplesPerBlock);
    preparedBlockSize = samplesPerBlock;
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32)samplesPerBlock,
                                      (juce::uint32)juce::jmax(1, outs)};

    graph.numIns = ins;
    graph.numOuts = outs;
    graph.mixer.prepare(spec);
    for (auto* gain : {&graph.inputGain, &graph.outputGain, &graph.driveCompGain})
    {
        gain->prepare(spec);
        gain->setRampDurationSeconds(0.02);
    }
    graph.chew.prepare(spec);
    graph.warp.prepare(spec);
    graph.mixer.setMixingRule(juce::dsp::DryWetMixingRule::sin6dB);
    setTapeEngineBuses(graph.tapeModel, ins, outs, sampleRate, samplesPerBlock);
    graph.shift.prepare(spec);
    graph.tapeModel.prepareToPlay(sampleRate, samplesPerBlock);
    const int tapeLatency = graph.tapeModel.getLatencySamples();
    graph.tone.prepare(spec);
    graph.speaker.prepare(spec);
    graph.tapeStop.prepare(spec);
    graph.shift.setZone(ShiftZones::glide, shiftGlideMs);

    graph.mixer.setWetLatency(
        (float)juce::jlimit(0, SkrimbleGraph::maximumDryLatency, tapeLatency + chewDelayAtRest));
    setLatencySamples(tapeLatency + chewDelayAtRest + tapeStopDelay);

    QVProcessor::prepareToPlay(sampleRate, samplesPerBlock);
    setParams();
}

ChainParameterValues PluginProcessor::readParameterValues() const noexcept
{
    auto raw = [this](auto index)
    { return rawValues[decltype(index)::value]->load(std::memory_order_relaxed); };
    auto normalised = [this](size_t i) { return tapeSectionParameters[i]->getValue(); };

    ChainParameterValues v;
    v.chew = raw(ParamAt<indexOf(ParamIDs::chew)>{});
    v.depth = raw(ParamAt<indexOf(ParamIDs::depth)>{});
    v.shift = raw(ParamAt<indexOf(ParamIDs::shift)>{});
    v.magnetosis = raw(ParamAt<indexOf(ParamIDs::magnetosis)>{});
    v.driveNormalised = normalised(0);
    v.dropsNormalised = normalised(1);
    v.azimuthNormalised = normalised(2);
    v.biasNormalised = normalised(3);
    v.hp = raw(ParamAt<indexOf(ParamIDs::hp)>{});
    v.tone = raw(ParamAt<indexOf(ParamIDs::tone)>{});
    v.lp = raw(ParamAt<indexOf(ParamIDs::lp)>{});
    v.phase = raw(ParamAt<indexOf(ParamIDs::phase)>{});
    v.mix = raw(ParamAt<indexOf(ParamIDs::mix)>{});
    v.speaker = raw(ParamAt<indexOf(ParamIDs::speaker)>{});
    v.speed = raw(ParamAt<indexOf(ParamIDs::speed)>{});
    v.randFreq = raw(ParamAt<indexOf(ParamIDs::randFreq)>{});
    v.randHold = raw(ParamAt<indexOf(ParamIDs::randHold)>{});
    v.randDepth = raw(ParamAt<indexOf(ParamIDs::randDepth)>{});
    v.amRate = raw(ParamAt<indexOf(ParamIDs::amRate)>{});
    v.amDepth = raw(ParamAt<indexOf(ParamIDs::amDepth)>{});
    v.stereo = raw(ParamAt<indexOf(ParamIDs::stereo)>{});
    v.input = raw(ParamAt<indexOf(ParamIDs::input)>{});
    v.output = raw(ParamAt<indexOf(ParamIDs::output)>{});
    v.stop = raw(ParamAt<indexOf(ParamIDs::stop)>{});
    return v;
}

void PluginProcessor::setParams()
{
    const auto values = readParameterValues();
    mapping.apply(values);
    applyTapeEngineParameters(ParameterMapping::tapeEngineWrites(values));
}

void PluginProcessor::applyTapeEngineParameters(const TapeEngineWrites& writes) noexcept
{
    // The engine's stages read these parameters' own values (FloatParameter::getCurrentValue), so
    // they are set without a notification, which would take the listener locks on the audio
    // thread. Nothing else needs it: the engine has no host and saves no state, and its
    // mix-group link stays off in the plug-in.
    const auto& engineParameters = graph.tapeModel.getParameters();
    for (const auto& write : writes.writes)
        if (auto* parameter = engineParameters[write.index])
            parameter->setValue(write.value);
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    QVProcessor::processBlock(buffer, midi);

    // A host may pass a block longer than it announced: run it in pieces no longer than prepared.
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples <= preparedBlockSize || preparedBlockSize <= 0)
    {
        processChunk(buffer);
    }
    else
    {
        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            const int length = juce::jmin(preparedBlockSize, numSamples - start);
            juce::AudioBuffer<float> chunk(buffer.getArrayOfWritePointers(), numChannels, start, length);
            processChunk(chunk);
        }
    }

    if (auto* head = getPlayHead())
    {
        if (auto position = head->getPosition())
        {
            blockEndPosition.resetToDefault();
            blockEndPosition.isPlaying = position->getIsPlaying();
            if (blockEndPosition.isPlaying && !hostPlaying.load(std::memory_order_relaxed))
                reset();
            hostPlaying.store(blockEndPosition.isPlaying, std::memory_order_relaxed);
        }
    }
}

void PluginProcessor::processChunk(juce::AudioBuffer<float>& buffer)
{
    setParams();

    const int numSamples = buffer.getNumSamples();
    replaceNonFiniteSamples(buffer);
    if (graph.numIns < graph.numOuts && numSamples > 0 && buffer.getNumChannels() > 1)
        buffer.copyFrom(1, 0, buffer, 0, 0, numSamples);

    // The chain's channel count never exceeds what was prepared.
    const auto channels = (size_t)juce::jmin(buffer.getNumChannels(), juce::jmax(1, graph.numOuts));
    juce::dsp::AudioBlock<float> block(buffer.getArrayOfWritePointers(), channels, (size_t)numSamples);
    juce::dsp::ProcessContextReplacing<float> context(block);

    graph.mixer.pushDrySamples(block);
    graph.chew.process(context);
    graph.warp.process(context);
    graph.shift.process(context);
    graph.inputGain.process(context);
    {
        juce::ScopedNoDenormals tapeNoDenormals;
        juce::AudioBuffer<float> tapeView(buffer.getArrayOfWritePointers(), (int)channels, numSamples);
        graph.tapeModel.processAudioBlock(tapeView);
    }
    graph.driveCompGain.process(context);
    graph.outputGain.process(context);
    graph.tone.process(context);
    graph.speaker.process(context);
    graph.mixer.mixWetSamples(block);
    graph.tapeStop.process(context);
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    QVProcessor::processBlockBypassed(buffer, midi);
}

void PluginProcessor::reset()
{
    for (auto* gain : {&graph.inputGain, &graph.outputGain, &graph.driveCompGain})
        gain->reset();
    graph.chew.reset();
    graph.warp.reset();
    graph.shift.reset();
    graph.tone.reset();
    graph.speaker.reset();
    graph.tapeStop.reset();
    QVProcessor::reset();
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    // The shell window takes ownership of the product editor.
    auto* productEditor = new PluginEditor(*this);
    return new QVAudioProcessorEditor(*this, *productEditor);
}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Hosts save from any thread (autosave workers too): the copy leaves the parameter tree alone.
    auto state = copyStateForHost();
    state.setProperty(StateIDs::lidState, lidState.load() ? "1" : "0", nullptr);
    state.setProperty(StateIDs::sideOpen, sideOpen.load() ? "1" : "0", nullptr);
    writeStateChunk(state, destData);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The flags are taken only from a chunk that was accepted.
    if (!restoreState(data, sizeInBytes))
        return;
    const auto& state = parameters->state;
    auto readFlag = [&state](const char* id)
    {
        const auto text = state.getProperty(id).toString();
        return text == "1" || text.equalsIgnoreCase("true");
    };
    lidState = readFlag(StateIDs::lidState);
    sideOpen = readFlag(StateIDs::sideOpen);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
