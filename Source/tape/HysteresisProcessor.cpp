/*
 * Runs the tape hysteresis stage on float audio. processBlock cuts the host block into pieces no
 * longer than the prepared block size. processPiece clips each channel to a limit that depends on
 * the solver, then upsamples in double precision at a scale of 2^512. It packs channel pairs into
 * the two lanes of one batch and runs one model state per pair. Finally it applies make-up gain,
 * unpacks, downsamples and runs a fourth-order DC high-pass. prepare must run first: until it has,
 * preparedChannels is 0 and processBlock returns at once.
 */
#include "HysteresisProcessor.h"
#include "EngineParameters.h"

#include <cmath>

namespace
{
// Number of steps handed to every ramp's reset, for parameters and for make-up gain.
constexpr int parameterRampSteps = 500;
// With batchStride = 16 * samplesPerBlock, each pair's batch region holds an upsampled piece at
// the highest factor.
constexpr int maxOversamplingFactor = 16;
// In V1 mode the field is multiplied by v1FieldScale before the model, and the model's output by
// v1OutputScale.
constexpr double v1FieldScale = 10000.0;
constexpr double v1OutputScale = 0.0001414;
constexpr float dcCutoffHz = 35.0f;

// JUCE's oversamplers set each filter state that lies within +-1e-8 to zero at the end of every
// call, a denormal guard (this stage runs with denormals flushed anyway). Calls end where the host's
// blocks end, so a signal passing through that range, as any fade from or into silence does, would
// come out differently for different block sizes. The filters are linear and multiplying a double by
// a power of two is exact, so they run on the signal times 2^512: the guard then only reaches states
// below 1e-162 in the signal's own units, and loud signals stay far inside the range of a double.
constexpr double oversamplerScale = 0x1p512;
constexpr double oversamplerUnscale = 0x1p-512;

/** The single-precision rational approximation of tan x used for pre-warping. */
float fastTan(float x) noexcept
{
    // Evaluates (x^7 - 378x^5 + 17325x^3 - 135135x) / (28x^6 - 3150x^4 + 62370x^2 - 135135). The
    // argument here is pi * 35 / rate, about 0.00229 at 48 kHz, so it stays small.
    const auto x2 = x * x;
    const auto numerator = x * (-135135.0f + x2 * (17325.0f + x2 * (-378.0f + x2)));
    const auto denominator = -135135.0f + x2 * (62370.0f + x2 * (-3150.0f + 28.0f * x2));
    return numerator / denominator;
}
} // namespace

//==============================================================================
void DCBlocker::Section::design(float u, float q) noexcept
{
    // This is a bilinear high-pass with prewarped u = 1 / tan(w / 2), normalised by d. Since b0 +
    // b1 + b2 = 0, the gain at DC is exactly zero.
    const auto u2 = u * u;
    const auto d = u2 + u / q + 1.0f;
    b0 = u2 / d;
    b1 = -2.0f * b0;
    b2 = b0;
    // The a coefficients are subtracted in processBlock, so they carry the sign of the normalised
    // denominator as written.
    a1 = 2.0f * (1.0f - u2) / d;
    a2 = (u2 - u / q + 1.0f) / d;
}

void DCBlocker::prepare(float sampleRate) noexcept
{
    rate = sampleRate;
    const auto u = 1.0f / fastTan(juce::MathConstants<float>::twoPi * dcCutoffHz / rate * 0.5f);
    // The Q values 1.3066 and 0.5412 are the two sections of a fourth-order Butterworth response;
    // both use the same prewarped u.
    sections[0].design(u, 1.3065630f);
    sections[1].design(u, 0.5411961f);
    // Clears the filter memory so the old coefficients' state does not feed the new design.
    reset();
}

void DCBlocker::reset() noexcept
{
    for (auto& s : sections)
        s.z1 = s.z2 = 0.0f;
}

void DCBlocker::processBlock(float* samples, int numSamples) noexcept
{
    for (auto& s : sections)
    {
        // Each section is transposed direct form II run over the whole block before the next
        // section, so the two form a cascade. Holding z1 and z2 in locals and writing them back
        // carries the state across calls.
        auto z1 = s.z1, z2 = s.z2;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = s.b0 * x + z1;
            z1 = s.b1 * x + z2 - s.a1 * y;
            z2 = s.b2 * x - s.a2 * y;
            samples[i] = y;
        }
        s.z1 = z1;
        s.z2 = z2;
    }
}

//==============================================================================
HysteresisProcessor::HysteresisProcessor(juce::AudioProcessorValueTreeState& vts)
    : driveParam(velldsp::getFloatParameter(vts, TapeParamIDs::drive)),
      satParam(velldsp::getFloatParameter(vts, TapeParamIDs::sat)),
      widthParam(velldsp::getFloatParameter(vts, TapeParamIDs::width)),
      modeValue(vts.getRawParameterValue(TapeParamIDs::mode)), oversampling(vts, false, oversamplingPrefix),
      stageSwitch(vts, TapeParamIDs::hystOnOff)
{
    // processPiece dereferences modeValue on every piece.
    jassert(modeValue != nullptr);
}

// Returns the clip range for a solver index. processPiece maps V1 to modeRK4, so V1 clips at 10.
// The default of 20 covers every index not listed.
float HysteresisProcessor::inputLimitFor(int solver) noexcept
{
    switch (solver)
    {
        case modeRK2:
            return 8.0f;
        case modeRK4:
            return 10.0f;
        case modeNR4:
        case modeNR8:
            return 12.5f;
        default:
            return 20.0f;
    }
}

void HysteresisProcessor::prepare(double sampleRate, int samplesPerBlock, int numChannels)
{
    // Clamped to at least 1 so that the ramps, states and buffers are never empty.
    numChannels = juce::jmax(1, numChannels);
    samplesPerBlock = juce::jmax(1, samplesPerBlock);

    baseRate = sampleRate;
    // retuneStates cooks with v1Before, so it takes the mode last seen.
    v1Before = v1Mode;

    oversampling.prepare(sampleRate, samplesPerBlock, numChannels);
    const auto factor = (double)oversampling.getOSFactor();
    // biasFrequency is half the oversampled rate, e.g. 48 kHz at 4x gives 96 kHz.
    biasFrequency = factor * sampleRate * 0.5;

    for (auto* ramps : {&driveRamp, &widthRamp, &satRamp})
    {
        // New ramps start at 0.0, so retuneStates first cooks every state with drive, width and
        // sat all equal to 0.
        ramps->resize((size_t)numChannels, LinearRamp(0.0));
        for (auto& ramp : *ramps)
            ramp.reset(parameterRampSteps);
    }

    states.resize((size_t)numChannels);
    // This call must come after the ramps exist, because retuneStates reads their current values.
    retuneStates();

    biasPhase.resize((size_t)numChannels, 0.0);
    makeupRamp.reset(parameterRampSteps);

    dcFilters.resize((size_t)numChannels);
    for (auto& filter : dcFilters)
        filter.prepare((float)sampleRate);

    workBuffer.setSize(numChannels, samplesPerBlock);
    stageSwitch.prepare(numChannels, samplesPerBlock);

    // Pairs are rounded up: 3 channels give 2 pairs, and lane 1 of the second pair carries
    // silence.
    numPairs = (numChannels + 1) / 2;
    batchStride = maxOversamplingFactor * samplesPerBlock;
    batchBuffer.assign((size_t)numPairs * (size_t)batchStride, Batch(0.0));

    preparedChannels = numChannels;
    preparedBlockSize = samplesPerBlock;
}

void HysteresisProcessor::retuneStates() noexcept
{
    // Every state is retuned to the oversampled rate and reset, so the magnetisation restarts from
    // 0.
    const auto oversampledRate = (double)oversampling.getOSFactor() * baseRate;
    for (size_t i = 0; i < states.size(); ++i)
    {
        states[i].setSampleRate(oversampledRate);
        states[i].cookParams(driveRamp[i].getCurrentValue(), widthRamp[i].getCurrentValue(),
                             satRamp[i].getCurrentValue(), v1Before);
        states[i].reset();
    }
}

//==============================================================================
void HysteresisProcessor::processBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    // Once begin succeeds, every path below calls stageSwitch.end.
    if (preparedChannels == 0 || !stageSwitch.begin(buffer))
        return;

    const auto numChannels = juce::jmin(buffer.getNumChannels(), preparedChannels);
    if (numChannels == 0)
    {
        stageSwitch.end(buffer);
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();
    // Pieces never exceed the size the buffers were allocated for: 1000 samples with a prepared
    // size of 512 run as 512 and then 488.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece(channels, numChannels, start,
                                       juce::jmin(preparedBlockSize, numSamples - start));
        processPiece(piece);
    }

    stageSwitch.end(buffer);
}

void HysteresisProcessor::processPiece(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto n = buffer.getNumSamples();

    // Mode and input limit.
    const auto mode = juce::jlimit((int)modeRK2, (int)modeV1, (int)modeValue->load());
    v1Mode = mode == modeV1;
    // V1 always takes the RK4 step inside runV1, so solverIndex never holds modeV1.
    solverIndex = v1Mode ? (int)modeRK4 : mode;
    inputLimit = inputLimitFor(solverIndex);

    // Ramp targets and make-up.
    const auto drive = (double)driveParam->getCurrentValue();
    const auto sat = (double)satParam->getCurrentValue();
    // The model takes width as 1 minus the parameter.
    const auto width = (double)(1.0f - widthParam->getCurrentValue());
    for (size_t i = 0; i < states.size(); ++i)
    {
        driveRamp[i].setTargetValue(drive);
        satRamp[i].setTargetValue(sat);
        widthRamp[i].setTargetValue(width);
    }
    // Make-up gain is (1 + 0.6 w) / (0.5 + 1.5 (1 - sat)) from pair 0's targets; the denominator
    // matches the non-V1 Ms. With w = 0.5 and sat = 0.5 it is 1.3 / 1.25 = 1.04.
    makeupRamp.setTargetValue((1.0 + 0.6 * widthRamp[0].getTargetValue()) /
                              (0.5 + 1.5 * (1.0 - satRamp[0].getTargetValue())));

    // A different oversampler restarts the model at its rate.
    if (oversampling.updateIndex())
    {
        retuneStates();
        biasFrequency = (double)oversampling.getOSFactor() * baseRate * 0.5;
    }

    // V1 feeds the model scaled fields with its own constants, so a switch in either direction
    // restarts every state.
    if (v1Mode != v1Before)
        for (auto& state : states)
            state.reset();

    // Limit, widen and oversample.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = buffer.getWritePointer(ch);
        juce::FloatVectorOperations::clip(x, x, -inputLimit, inputLimit, n);
        auto* w = workBuffer.getWritePointer(ch);
        for (int i = 0; i < n; ++i)
            w[i] = (double)x[i] * oversamplerScale;
    }

    auto& sampler = oversampling.getOversampler();
    juce::dsp::AudioBlock<double> block(workBuffer.getArrayOfWritePointers(), (size_t)numChannels, (size_t)n);
    auto upsampled = sampler.processSamplesUp(block);
    const auto numOversampled = (int)upsampled.getNumSamples();

    // Pack channel pairs into the lanes of one batch; an odd channel's partner lane is silent.
    for (int p = 0; p < (numChannels + 1) / 2; ++p)
    {
        // The Batch array is read as interleaved doubles: element 2i is lane 0 of sample i and
        // element 2i + 1 is lane 1.
        auto* interleaved = reinterpret_cast<double*>(batchChannel(p));
        const auto* lane0 = upsampled.getChannelPointer((size_t)(2 * p));
        const auto* lane1 =
            2 * p + 1 < numChannels ? upsampled.getChannelPointer((size_t)(2 * p + 1)) : nullptr;
        for (int i = 0; i < numOversampled; ++i)
        {
            // Removes the 2^512 scale again so the model sees the signal in its own units.
            interleaved[2 * i] = lane0[i] * oversamplerUnscale;
            interleaved[2 * i + 1] = lane1 != nullptr ? lane1[i] * oversamplerUnscale : 0.0;
        }
    }

    runModel((numChannels + 1) / 2, numOversampled);
    // This must run after runModel, which compares v1Mode with v1Before to choose the ramping
    // path.
    v1Before = v1Mode;

    // Unpack, downsample and narrow.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Adding ch % 2 picks the lane, and stepping by 2 walks that lane through the samples.
        const auto* interleaved = reinterpret_cast<const double*>(batchChannel(ch / 2)) + (ch % 2);
        auto* out = upsampled.getChannelPointer((size_t)ch);
        for (int i = 0; i < numOversampled; ++i)
            out[i] = interleaved[2 * i] * oversamplerScale;
    }

    // Downsamples in place into block, which wraps workBuffer; the loop below reads the result
    // from there.
    sampler.processSamplesDown(block);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = buffer.getWritePointer(ch);
        const auto* w = workBuffer.getReadPointer(ch);
        for (int i = 0; i < n; ++i)
            x[i] = (float)(w[i] * oversamplerUnscale);
        dcFilters[(size_t)ch].processBlock(x, n);
    }
}

void HysteresisProcessor::runModel(int activePairs, int numOversampled) noexcept
{
    // Only pair 0's ramps are checked; every pair is given the same targets. A change of mode also
    // forces the per-sample path.
    const auto ramping = driveRamp[0].isSmoothing() || widthRamp[0].isSmoothing() ||
                         satRamp[0].isSmoothing() || v1Mode != v1Before;
    const auto solver = (HysteresisSolver)solverIndex;

    for (int p = 0; p < activePairs; ++p)
    {
        auto& state = states[(size_t)p];
        auto* data = batchChannel(p);

        if (v1Mode)
        {
            runV1(state, p, data, numOversampled, ramping);
        }
        else if (ramping)
        {
            for (int i = 0; i < numOversampled; ++i)
            {
                // Each sample advances this pair's ramps by one step and recooks the constants
                // before stepping the model.
                state.cookParams(driveRamp[(size_t)p].getNextValue(), widthRamp[(size_t)p].getNextValue(),
                                 satRamp[(size_t)p].getNextValue(), false);
                data[i] = state.process(solver, data[i]);
            }
        }
        else
        {
            // With constant parameters, the whole piece runs through the block path of the state.
            state.processBlock(solver, data, numOversampled);
        }
    }

    // V1 output is scaled by v1OutputScale instead of the make-up gain.
    if (!v1Mode)
        applyMakeup(activePairs, numOversampled);
}

void HysteresisProcessor::runV1(HysteresisProcessing& state, int pair, Batch* data, int numSamples,
                                bool ramping) noexcept
{
    // A bias tone at half the oversampled rate is added to the field, which is scaled to the model's units.
    const auto p = (size_t)pair;
    // phaseStep = 2 pi * biasFrequency / oversampled rate. With biasFrequency set to half that
    // rate, it equals pi.
    const auto phaseStep =
        juce::MathConstants<double>::twoPi * biasFrequency / ((double)oversampling.getOSFactor() * baseRate);
    for (int i = 0; i < numSamples; ++i)
    {
        if (ramping)
            state.cookParams(driveRamp[p].getNextValue(), widthRamp[p].getNextValue(),
                             satRamp[p].getNextValue(), true);

        // The bias amplitude follows 1 minus the width ramp's current value, which has already
        // advanced this sample when ramping.
        const auto bias = biasLevel * (1.0 - widthRamp[p].getCurrentValue()) * std::sin(biasPhase[p]);
        biasPhase[p] += phaseStep;
        // Wrapping keeps the phase within [0, 2 pi).
        if (biasPhase[p] >= juce::MathConstants<double>::twoPi)
            biasPhase[p] -= juce::MathConstants<double>::twoPi;

        const auto H = (data[i] + Batch(bias)) * Batch(v1FieldScale);
        data[i] = state.process(HysteresisSolver::RK4, H) * Batch(v1OutputScale);
    }
}

void HysteresisProcessor::applyMakeup(int activePairs, int numOversampled) noexcept
{
    // A constant gain multiplies every pair in one pass.
    if (!makeupRamp.isSmoothing())
    {
        const Batch gain(makeupRamp.getCurrentValue());
        for (int p = 0; p < activePairs; ++p)
        {
            auto* data = batchChannel(p);
            for (int i = 0; i < numOversampled; ++i)
                data[i] *= gain;
        }
        return;
    }

    // The sample index is the outer loop so the ramp advances once per sample and every pair gets
    // the same gain at sample i.
    for (int i = 0; i < numOversampled; ++i)
    {
        const Batch gain(makeupRamp.getNextValue());
        for (int p = 0; p < activePairs; ++p)
            batchChannel(p)[i] *= gain;
    }
}
