#include "VivaRoriProcessor.h"
#include "velldsp_dsp_utils/GainRamps.h"
#include "QVSafeReading.h"

#include <cmath>

namespace
{
/** dB to linear gain; -100 dB and below is silence. */
float engineDBToGain(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f;
}

/** Below this wet fraction the dry path is delayed by the rounded latency, else by the exact sum. */
constexpr float integerDryDelayBelowWet = 0.15f;

/** How often the shared settings file is looked at for changes. */
constexpr int settingsPollPeriodMs = 5000;

/** The hysteresis model's own delay, beyond its oversampler's. */
constexpr float hysteresisModelDelay = 1.4f;

/** Samples the dry delay's storage holds beyond the largest latency sum, beside its interpolation window. */
constexpr int dryDelayMargin = 16;
} // namespace

VivaroriModelAudioProcessor::VivaroriModelAudioProcessor()
    : PluginBase(BusesProperties()
                     .withInput("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      inGainParam(velldsp::getFloatParameter(vts, inGainTag)),
      outGainParam(velldsp::getFloatParameter(vts, outGainTag)),
      dryWetParam(velldsp::getFloatParameter(vts, dryWetTag)), inputFilters(vts), midSide(vts),
      toneControl(vts), compression(vts), hysteresis(vts), degrade(vts), chew(vts), lossFilter(vts),
      lossSwitch(vts, TapeParamIDs::lossOnOff), wowFlutter(vts), mixGroupsController(vts, getParameters()),
      hystOnOff(vts.getRawParameterValue(TapeParamIDs::hystOnOff)),
      compOnOff(vts.getRawParameterValue(TapeParamIDs::compOnOff))
{
    // The first engine of the process sets the shared settings file up; later ones only share it.
    globalSettings->initialise(settingsFilePath, settingsPollPeriodMs);
}

VivaroriModelAudioProcessor::~VivaroriModelAudioProcessor() = default;

//==============================================================================
void VivaroriModelAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // A rate the stages cannot work with is replaced by a common one; blocks hold at least one sample.
    const auto fs = (std::isfinite(sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
    const auto maxBlock = juce::jmax(1, samplesPerBlock);
    const auto numChannels = juce::jmax(1, getMainBusNumInputChannels(), getMainBusNumOutputChannels());

    PluginBase::prepareToPlay(fs, maxBlock);
    inGainPrev = inGain;

    // Stages, in the engine's order.
    inputFilters.prepare(fs, maxBlock, numChannels);
    midSide.prepare(fs);
    toneControl.prepare(fs, numChannels);
    compression.prepare(fs, maxBlock, numChannels);
    hysteresis.prepare(fs, maxBlock, numChannels);
    degrade.prepare(fs, maxBlock, numChannels);
    chew.prepare(fs, maxBlock, numChannels);
    lossFilter.prepare(fs, maxBlock, numChannels);
    lossSwitch.prepare(numChannels, maxBlock);

    // The make-up and dry paths follow the latency sum, which cannot exceed what these stages can
    // delay: their storage holds that much and a little more, never the whole range a delay line
    // could take.
    const auto maxLatency = maxLatencyTotal();
    inputFilters.prepareMakeupDelay(maxLatency);

    dryDelay.setMaximumDelayInSamples((int)std::ceil(juce::jmax(0.0f, maxLatency)) + dryDelayMargin);
    dryDelay.prepare({fs, (juce::uint32)maxBlock, (juce::uint32)numChannels});
    dryDelay.setDelay(getLatencyTotal());

    wowFlutter.prepare(fs, maxBlock, numChannels);

    outGainPrev = outGain;
    dryWet = dryWetPrev = dryWetParam->getCurrentValue();

    dryBuffer.setSize(numChannels, maxBlock, false, false, true);

    preparedChannels = numChannels;
    preparedBlockSize = maxBlock;

    setLatencySamples(roundLatency(getLatencyTotal()));
}

void VivaroriModelAudioProcessor::releaseResources()
{
    hysteresis.resetOversamplers();
}

//==============================================================================
template <typename ChunkFunction>
void VivaroriModelAudioProcessor::forEachPreparedChunk(juce::AudioBuffer<float>& buffer,
                                                       ChunkFunction&& processChunkFn) noexcept
{
    if (preparedBlockSize <= 0)
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto channelsToProcess = juce::jmin(numChannels, preparedChannels);

    for (int ch = channelsToProcess; ch < numChannels; ++ch)
        buffer.clear(ch, 0, numSamples);

    if (channelsToProcess == numChannels && numSamples <= preparedBlockSize)
    {
        processChunkFn(buffer);
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> chunk(channels, channelsToProcess, start,
                                       juce::jmin(preparedBlockSize, numSamples - start));
        processChunkFn(chunk);
    }
}

void VivaroriModelAudioProcessor::processAudioBlock(juce::AudioBuffer<float>& buffer)
{
    forEachPreparedChunk(buffer, [this](juce::AudioBuffer<float>& chunk) { processChunk(chunk); });
}

void VivaroriModelAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    forEachPreparedChunk(buffer, [this](juce::AudioBuffer<float>& chunk) { processBypassedChunk(chunk); });
}

void VivaroriModelAudioProcessor::processBypassedChunk(juce::AudioBuffer<float>& buffer) noexcept
{
    dryBuffer.makeCopyOf(buffer, true);
    latencyCompensation();
    buffer.makeCopyOf(dryBuffer, true);
}

void VivaroriModelAudioProcessor::processChunk(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    // 1. Gains and dry/wet for this block.
    if (const auto newInGain = engineDBToGain(inGainParam->getCurrentValue()); newInGain != inGain)
    {
        inGainPrev = inGain;
        inGain = newInGain;
    }
    if (const auto newOutGain = engineDBToGain(outGainParam->getCurrentValue()); newOutGain != outGain)
    {
        outGainPrev = outGain;
        outGain = newOutGain;
    }
    dryWet = dryWetParam->getCurrentValue();

    // Non-finite input would stay in the stages' recursive state for good: it is replaced by
    // silence before any stage sees it, and the block is muted at the end.
    const auto inputWasBroken = replaceNonFiniteSamples(buffer);

    // 2. The dry path starts before the input gain.
    dryBuffer.makeCopyOf(buffer, true);

    // 3. Input gain.
    velldsp::GainRamps::applyGainChange(buffer, buffer.getNumChannels(), inGainPrev, inGain);

    // 4. Input filters, switched by "ifilt_onoff".
    inputFilters.processFiltering(buffer);

    // 5. Mid/side encoding and stereo balance (stereo only).
    midSide.processInput(buffer);

    // 6. Compression, switched by "comp_onoff".
    compression.processBlock(buffer);

    // 7. Hysteresis, switched by "hyst_onoff" inside the stage.
    hysteresis.processBlock(buffer);

    // 8. Chew, processed on every block in sub-blocks of at most 64 samples, whatever "chew_onoff" says.
    chew.processBlock(buffer);

    // 9. Degrade, in sub-blocks of at most 2048 samples, switched by "deg_onoff" inside.
    degrade.processBlock(buffer);

    // 10. Loss filter, then azimuth, under one switch.
    if (lossSwitch.begin(buffer))
    {
        lossFilter.processBlock(buffer);
        lossSwitch.end(buffer);
    }

    // 11. Latency and dry path. A block that is wet from start to end adds nothing of the dry copy
    // (see mixDryWet), so its delayed samples are not computed; the line still takes the input.
    compensateLatency(!(dryWet == 1.0f && dryWetPrev == 1.0f));

    // 12. Mid/side decoding and stereo make-up (stereo only).
    midSide.processOutput(buffer);

    // 13. Make-up of the bands the input filters removed, switched by "ifilt_onoff".
    inputFilters.processMakeup(buffer);

    // 14. Output gain.
    velldsp::GainRamps::applyGainChange(buffer, buffer.getNumChannels(), outGainPrev, outGain);

    // 15. Dry/wet mix.
    if (numChannels == 0)
    {
        dryWetPrev = dryWet;
        return;
    }
    mixDryWet(buffer);

    // 16. Output safety.
    if (inputWasBroken)
        buffer.clear();
    else
        applyOutputSafety(buffer);
}

//==============================================================================
void VivaroriModelAudioProcessor::mixDryWet(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin(buffer.getNumChannels(), dryBuffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    if (dryWet == dryWetPrev)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            buffer.applyGain(ch, 0, numSamples, dryWet);
            buffer.addFrom(ch, 0, dryBuffer, ch, 0, numSamples, 1.0f - dryWet);
        }
    }
    else
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = buffer.getWritePointer(ch);
            velldsp::GainRamps::multiplyByRamp(out, numSamples, dryWetPrev, dryWet - dryWetPrev);
            velldsp::GainRamps::addWithRamp(out, dryBuffer.getReadPointer(ch), numSamples, 1.0f - dryWetPrev,
                                            dryWetPrev - dryWet);
        }
    }

    dryWetPrev = dryWet;
}

bool VivaroriModelAudioProcessor::replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    bool anyReplaced = false;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer(ch);
        int nonFinite = 0;
        for (int i = 0; i < numSamples; ++i)
            nonFinite |= !std::isfinite(x[i]);

        if (nonFinite == 0)
            continue;

        anyReplaced = true;
        auto* y = buffer.getWritePointer(ch);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite(y[i]))
                y[i] = 0.0f;
    }

    return anyReplaced;
}

void VivaroriModelAudioProcessor::applyOutputSafety(juce::AudioBuffer<float>& buffer) noexcept
{
    // A peak of 100 (+40 dB) or more, an infinity or a NaN anywhere mutes the whole block.
    constexpr float blownUpLevel = 100.0f;
    const auto numSamples = buffer.getNumSamples();

    int blownUp = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer(ch);
        for (int i = 0; i < numSamples; ++i)
            blownUp |= !(std::abs(x[i]) < blownUpLevel);
    }

    if (blownUp != 0)
        buffer.clear();
}

//==============================================================================
float VivaroriModelAudioProcessor::lossLatency() const noexcept
{
    // The FIR's centre tap.
    return lossSwitch.isExactlyOn() ? 0.5f * (float)lossFilter.getFIROrder() : 0.0f;
}

float VivaroriModelAudioProcessor::hysteresisLatency() const noexcept
{
    // The oversampler's filters plus the model's own delay of 1.4 samples.
    if (hystOnOff->load() != 1.0f)
        return 0.0f;

    return (float)hysteresis.getOversamplingLatency() + hysteresisModelDelay;
}

float VivaroriModelAudioProcessor::compressorLatency() const noexcept
{
    if (!compression.hasOversampler() || compOnOff->load() != 1.0f)
        return 0.0f;

    return compression.getLatencySamples();
}

float VivaroriModelAudioProcessor::maxLatencyTotal() const noexcept
{
    return (0.5f * (float)lossFilter.getFIROrder() +
            ((float)hysteresis.getMaxOversamplingLatency() + hysteresisModelDelay)) +
           compression.getLatencySamples();
}

float VivaroriModelAudioProcessor::getLatencyTotal() const noexcept
{
    return (lossLatency() + hysteresisLatency()) + compressorLatency();
}

int VivaroriModelAudioProcessor::roundLatency(float total) noexcept
{
    // Round to nearest, ties to even: adding 1.5 * 2^52 leaves no fractional bits in a double.
    constexpr double roundingMagic = 6755399441055744.0;
    volatile double shifted = (double)total + roundingMagic;
    return (int)(shifted - roundingMagic);
}

void VivaroriModelAudioProcessor::latencyCompensation()
{
    compensateLatency(true);
}

void VivaroriModelAudioProcessor::compensateLatency(bool dryCopyHeard) noexcept
{
    const auto total = getLatencyTotal();
    const auto roundedLatency = roundLatency(total);
    setLatencySamples(roundedLatency);

    inputFilters.setMakeupDelay(total);

    dryDelay.setDelay(dryWet < integerDryDelayBelowWet ? (float)roundedLatency : total);

    const auto numChannels = juce::jmin(dryBuffer.getNumChannels(), dryDelay.getNumChannels());
    const auto numSamples = dryBuffer.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = dryBuffer.getWritePointer(ch);
        if (dryCopyHeard)
            dryDelay.process(ch, x, numSamples);
        else
            dryDelay.pushWithoutOutput(ch, x, numSamples);
    }
}

//==============================================================================
juce::AudioProcessorEditor* VivaroriModelAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

void VivaroriModelAudioProcessor::getStateInformation(juce::MemoryBlock&)
{
    // The engine saves no state of its own.
}

void VivaroriModelAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A state may come from anywhere: the framework's readers see only XML text or a binary tree in
    // the form their writers give, nesting no deeper than a state does; anything else leaves the
    // state as it is.
    const auto text = QVSafeReading::binaryXmlText(data, sizeInBytes);
    if (text.isEmpty())
    {
        auto tree = QVSafeReading::readValueTreeData(data, (size_t)sizeInBytes);
        QVSafeReading::removeUnreadableValues(tree);
        if (tree.isValid())
            vts.replaceState(tree);
        return;
    }

    const auto xml = QVSafeReading::parseXml(text, QVSafeReading::maxXmlDepth);
    if (xml == nullptr)
        return;

    const auto stateType = vts.state.getType().toString();
    const juce::XmlElement* parametersXml = nullptr;

    if (!xml->hasAttribute("version"))
    {
        if (xml->getTagName().equalsIgnoreCase(stateType))
            parametersXml = xml.get();
    }
    else
    {
        for (auto* child : xml->getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase(stateType))
            {
                parametersXml = child;
                break;
            }
        }
    }

    if (parametersXml != nullptr)
    {
        auto tree = juce::ValueTree::fromXml(*parametersXml);
        QVSafeReading::removeUnreadableValues(tree);
        vts.replaceState(tree);
    }
}

bool VivaroriModelAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& input = layouts.getMainInputChannelSet();
    const auto& output = layouts.getMainOutputChannelSet();
    return input == output && !input.isDiscreteLayout() && input.size() >= 1;
}
