#include "PluginProcessor.h"

namespace
{
float decibelsToGain(float dB) { return dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f; }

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
// Gives the tape engine the processor's channel counts on its main buses (only the first bus in
// each direction stays enabled), prepares it and returns its latency in samples.
int prepareTapeEngine(VivaroriModelAudioProcessor& engine, int ins, int outs, double sampleRate, int samplesPerBlock)
{
    auto layout = engine.getBusesLayout();
    if (engine.getTotalNumInputChannels() != ins && ins > 0 && !layout.inputBuses.isEmpty())
        layout.inputBuses.getReference(0) = juce::AudioChannelSet::canonicalChannelSet(ins);
    if (engine.getTotalNumOutputChannels() != outs && outs > 0 && !layout.outputBuses.isEmpty())
        layout.outputBuses.getReference(0) = juce::AudioChannelSet::canonicalChannelSet(outs);
    for (auto* buses : {&layout.inputBuses, &layout.outputBuses})
        for (int i = 1; i < buses->size(); ++i)
            buses->getReference(i) = juce::AudioChannelSet::disabled();
    engine.setBusesLayout(layout);

    engine.setRateAndBufferSizeDetails(sampleRate, samplesPerBlock);
    engine.prepareToPlay(sampleRate, samplesPerBlock);
    return engine.getLatencySamples();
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

PluginProcessor::~PluginProcessor() { parameters->state.removeListener(this); }

void PluginProcessor::cacheParameterPointers()
{
    for (int i = 0; i < ParamIDs::count; ++i)
    {
        rawValues[(size_t) i] = parameters->getRawParameterValue(ParamIDs::all[i]);
        jassert(rawValues[(size_t) i] != nullptr);
    }
}

void PluginProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    samplesPerBlock = juce::jmax(1, samplesPerBlock);
    preparedBlockSize = samplesPerBlock;
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) samplesPerBlock,
                                      (juce::uint32) juce::jmax(1, outs)};

    graph.numIns = ins;
    graph.numOuts = outs;
    graph.mixer.prepare(spec);
    for (auto* gain : {&graph.inputGain, &graph.outputGain, &graph.driveCompGain})
    {
        gain->prepare(spec);
        gain->setRampDurationSeconds(0.02);
    }
    graph.mixer.setMixingRule(juce::dsp::DryWetMixingRule::sin6dB);

    const int tapeLatency = prepareTapeEngine(graph.tapeModel, ins, outs, sampleRate, samplesPerBlock);
    graph.mixer.setWetLatency((float) juce::jlimit(0, SkrimbleGraph::maximumDryLatency,
                                                   tapeLatency + chewDelayAtRest));
    setLatencySamples(tapeLatency + chewDelayAtRest + tapeStopDelay);

    QVProcessor::prepareToPlay(sampleRate, samplesPerBlock);
    setParams();
}

void PluginProcessor::setParams()
{
    auto raw = [this](int index) { return rawValues[(size_t) index]->load(std::memory_order_relaxed); };
    const auto& params = getParameters();
    auto normalised = [&params](int index) { return params[index]->getValue(); };

    const float drive = normalised(ParamIDs::driveIndex);
    graph.driveCompGain.setGainLinear(decibelsToGain(0.0f + drive * (-9.0f - 0.0f)));
    graph.mixer.setWetMixProportion(juce::jlimit(0.0f, 1.0f, raw(12) * 0.01f));
    graph.inputGain.setGainLinear(decibelsToGain(raw(21)));
    graph.outputGain.setGainLinear(decibelsToGain(raw(22) + 4.5f));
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

    if (auto* playHead = getPlayHead())
    {
        if (auto position = playHead->getPosition())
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
    const auto channels = (size_t) juce::jmin(buffer.getNumChannels(), juce::jmax(1, graph.numOuts));
    juce::dsp::AudioBlock<float> block(buffer.getArrayOfWritePointers(), channels, (size_t) numSamples);
    juce::dsp::ProcessContextReplacing<float> context(block);

    graph.mixer.pushDrySamples(block);
    graph.inputGain.process(context);
    {
        juce::ScopedNoDenormals tapeNoDenormals;
        juce::AudioBuffer<float> tapeView(buffer.getArrayOfWritePointers(), (int) channels, numSamples);
        graph.tapeModel.processAudioBlock(tapeView);
    }
    graph.driveCompGain.process(context);
    graph.outputGain.process(context);
    graph.mixer.mixWetSamples(block);
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    QVProcessor::processBlockBypassed(buffer, midi);
}

void PluginProcessor::reset()
{
    for (auto* gain : {&graph.inputGain, &graph.outputGain, &graph.driveCompGain})
        gain->reset();
    QVProcessor::reset();
}

juce::AudioProcessorEditor* PluginProcessor::createEditor() { return QVProcessor::createEditor(); }

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = parameters->copyState();
    state.setProperty(StateIDs::presetPath, presetPath.toString(), nullptr);
    state.setProperty(StateIDs::lidState, lidState.load() ? "1" : "0", nullptr);
    state.setProperty(StateIDs::sideOpen, sideOpen.load() ? "1" : "0", nullptr);
    writeStateChunk(state, destData);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The flags are taken only from a chunk that was accepted.
    if (!restoreState(data, sizeInBytes))
        return;
    const auto state = parameters->copyState();
    auto readFlag = [&state](const char* id)
    {
        const auto text = state.getProperty(id).toString();
        return text == "1" || text.equalsIgnoreCase("true");
    };
    lidState = readFlag(StateIDs::lidState);
    sideOpen = readFlag(StateIDs::sideOpen);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }
