/*
 * Models tape playback loss as a linear-phase FIR built from spacing, thickness and gap losses at
 * the current speed. A head-bump peaking biquad follows it, and then an azimuth stage runs over
 * the whole block. There are two FIR and bump slots. When a loss parameter changes, the idle slot
 * is redesigned and crossfaded in over fadeLength samples, and then becomes the active one.
 * prepare sizes every table and buffer that the redesign and crossfade use, and processBlock does
 * nothing before the first prepare.
 */
#include "LossFilter.h"

#include "EngineParameters.h"
#include "velldsp_dsp_utils/GainRamps.h"
#include "velldsp_parameters/FloatParameter.h"

#include <cmath>

namespace
{
// The FIR order is given at this rate; prepare scales it by fs / 44100.
constexpr float baseSampleRate = 44100.0f;
constexpr int minFadeLength = 1024;
constexpr float twoPi = 6.2831855f;
constexpr float metresPerInch = 0.0254f;
constexpr float lowestBinFreq = 20.0f;
constexpr float bumpQ = 2.0f;
} // namespace

LossFilter::LossFilter(juce::AudioProcessorValueTreeState& vts)
    : bumpFilter{BumpFilter(new juce::dsp::IIR::Coefficients<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)),
                 BumpFilter(new juce::dsp::IIR::Coefficients<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f))},
      speedParam(velldsp::getFloatParameter(vts, TapeParamIDs::speed)),
      spacingParam(velldsp::getFloatParameter(vts, TapeParamIDs::spacing)),
      thickParam(velldsp::getFloatParameter(vts, TapeParamIDs::thickness)),
      gapParam(velldsp::getFloatParameter(vts, TapeParamIDs::gap)),
      azimuthParam(velldsp::getFloatParameter(vts, TapeParamIDs::azimuth))
{
}

void LossFilter::prepare(double sampleRate, int samplesPerBlock, int numChannels)
{
    numChannels = juce::jmax(0, numChannels);
    samplesPerBlock = juce::jmax(1, samplesPerBlock);

    fs = (float)sampleRate;
    fadeBuffer.setSize(numChannels, samplesPerBlock);
    preparedChannels = numChannels;

    // A crossfade lasts at least 1024 samples, or one prepared block if that is longer; a running
    // fade at 1500 with a new length of 1024 is cut to 1024.
    fadeLength = juce::jmax(minFadeLength, samplesPerBlock);
    // A crossfade running across a new preparation must not start beyond the new length.
    fadeCount = juce::jlimit(0, fadeLength, fadeCount);

    fsFactor = fs / baseSampleRate;
    // The order grows with the rate so bins keep their width in Hz: an order of 100 gives bins of
    // 441 Hz at 44.1 kHz, and at 96 kHz it gives 217 taps, with bins of about 442 Hz.
    curOrder = juce::jmax(0, (int)((float)order * fsFactor));
    currentCoefs.resize(curOrder);
    Hcoefs.resize(curOrder);

    // Everything a redesign on the audio thread needs is sized here.
    cosTable.resize(curOrder);
    // One period of cos(2 pi k / N), indexed by j i mod N in calcCoefs.
    for (int k = 0; k < curOrder; ++k)
        cosTable.set(k, std::cos(twoPi * (float)k / (float)curOrder));

    const juce::dsp::ProcessSpec bumpSetup{sampleRate, (juce::uint32)samplesPerBlock,
                                           (juce::uint32)numChannels};
    for (auto& bump : bumpFilter)
        bump.prepare(bumpSetup);

    calcCoefs(bumpFilter[(size_t)activeFilter]);
    // Both slots hold the same design after preparation.
    *bumpFilter[(size_t)(1 - activeFilter)].state = *bumpFilter[(size_t)activeFilter].state;

    for (auto& fir : filters)
    {
        fir.setOrder(curOrder);
        fir.prepare(numChannels);
        fir.setCoefs(currentCoefs.getRawDataPointer());
    }

    // The snapshot keeps the first block from seeing a change and starting a crossfade.
    takeParamSnapshot();

    azimuthProc.prepare(sampleRate, samplesPerBlock, speedParam->getNormalisableRange().end);
}

void LossFilter::calcCoefs(BumpFilter& filter)
{
    const auto speed = speedParam->getCurrentValue();
    const auto spacing = spacingParam->getCurrentValue();
    const auto thickness = thickParam->getCurrentValue();
    const auto gap = gapParam->getCurrentValue();

    const auto N = curOrder;
    binWidth = fs / (float)N;

    auto* H = Hcoefs.getRawDataPointer();
    auto* h = currentCoefs.getRawDataPointer();
    std::fill(H, H + N, 0.0f);
    std::fill(h, h + N, 0.0f);

    // Playback loss on a grid of bins, mirrored about the middle.
    if (N >= 2)
    {
        // Speed is in inches per second and 0.0254 turns it into metres per second, so the wave
        // number is in radians per metre; spacing, thickness and gap are taken in micrometres.
        const auto waveNumberScale = twoPi / (speed * metresPerInch);

        for (int k = 0; k < N / 2; ++k)
        {
            // Bin 0 is raised to 20 Hz, because a zero wave number would make the thickness and
            // gap terms divide zero by zero.
            const auto freq = juce::jmax((float)k * binWidth, lowestBinFreq);
            const auto waveNumber = freq * waveNumberScale;

            const auto spacingLoss = std::exp(-waveNumber * (spacing * 1.0e-6f));
            const auto kDelta = waveNumber * thickness * 1.0e-6f;
            const auto thicknessLoss = (1.0f - std::exp(-kDelta)) / kDelta;
            const auto x = waveNumber * gap * 1.0e-6f * 0.5f;
            const auto gapLoss = std::sin(x) / x;

            // The product of exp(-k d), (1 - exp(-k delta)) / (k delta) and sin(k g / 2) / (k g /
            // 2); with an odd N the middle bin is never written and stays 0.
            H[k] = gapLoss * (thicknessLoss * spacingLoss);
            H[N - 1 - k] = H[k];
        }
    }

    // Linear-phase taps centred on tap N / 2: an inverse cosine transform of the response.
    // cos (2 pi j i / N) only depends on j i mod N, so one period of N cosines serves every sum.
    const auto* cosines = cosTable.getRawDataPointer();
    const auto half = N / 2;
    for (int i = 0; i < half; ++i)
    {
        float sum = 0.0f;
        // phase carries j i mod N without a multiply: for N = 8 and i = 3 it runs 0, 3, 6, 1, 4,
        // 7, 2, 5.
        for (int j = 0, phase = 0; j < N; ++j, phase = (phase + i) % N)
            sum += H[j] * cosines[phase];

        // Taps mirrored about half make the filter linear-phase; for i = 0 both writes hit the
        // centre tap, and with an even N tap 0 stays 0.
        h[half + i] = sum / (float)N;
        h[half - i] = sum / (float)N;
    }

    // Head bump: a peaking filter whose centre follows speed and gap.
    const auto bumpFreq = (speed * metresPerInch) / (gap * 1.0e-6f * 500.0f);
    // At 15 in/s and a 10 um gap, the centre is 0.381 / 0.005 = 76.2 Hz and the gain is (1000 -
    // 23.8) x 1.5 / 1000 ≈ 1.46; the gain never drops below 1.
    const auto bumpGain = juce::jmax(1.0f, (1000.0f - std::abs(bumpFreq - 100.0f)) * 1.5f / 1000.0f);

    std::array<float, 6> bump{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

    if (fs > 0.0f)
    {
        // Peaking biquad with amplitude sqrt(gain), Q of 2 and a centre of at least 2 Hz, laid out
        // as b0, b1, b2, a0, a1, a2; without a positive rate the array stays a pass-through.
        const auto A = std::sqrt(juce::jmax(bumpGain, 1.0e-15f));
        const auto omega = twoPi * juce::jmax(bumpFreq, 2.0f) / fs;
        const auto alpha = std::sin(omega) / (bumpQ * 2.0f);
        const auto c2 = -2.0f * std::cos(omega);

        bump = {1.0f + alpha * A, c2, 1.0f - alpha * A, 1.0f + alpha / A, c2, 1.0f - alpha / A};
    }

    // The coefficient object keeps its storage: assigning in place does not allocate.
    *filter.state = bump;
}

bool LossFilter::lossParamsChanged() const noexcept
{
    return !(speedParam->getCurrentValue() == prevSpeed) ||
           !(spacingParam->getCurrentValue() == prevSpacing) ||
           !(thickParam->getCurrentValue() == prevThickness) || !(gapParam->getCurrentValue() == prevGap);
}

void LossFilter::takeParamSnapshot() noexcept
{
    prevSpeed = speedParam->getCurrentValue();
    prevSpacing = spacingParam->getCurrentValue();
    prevThickness = thickParam->getCurrentValue();
    prevGap = gapParam->getCurrentValue();
}

void LossFilter::processBlock(juce::AudioBuffer<float>& buffer)
{
    // Nothing is sized before the first preparation.
    if (fadeBuffer.getNumSamples() == 0)
        return;

    const auto numChannels = juce::jmin(buffer.getNumChannels(), preparedChannels);
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Blocks longer than prepared run in chunks that fit the crossfade buffer.
    const auto maxChunk = fadeBuffer.getNumSamples();
    // A prepared block of 512 splits a 1200-sample block into 512, 512 and 176, since the fade
    // buffer holds one prepared block.
    for (int start = 0; start < numSamples; start += maxChunk)
        processLoss(channels, numChannels, start, juce::jmin(maxChunk, numSamples - start));

    azimuthProc.setAzimuth(azimuthParam->getCurrentValue(), speedParam->getCurrentValue());
    azimuthProc.processBlock(buffer);
}

void LossFilter::processBump(BumpFilter& filter, float* const* channels, int numChannels, int startSample,
                             int numSamples)
{
    if (numChannels == 0 || numSamples == 0)
        return;

    juce::dsp::AudioBlock<float> block(channels, (size_t)numChannels, (size_t)startSample,
                                       (size_t)numSamples);
    filter.process(juce::dsp::ProcessContextReplacing<float>(block));
}

void LossFilter::processLoss(float* const* channels, int numChannels, int startSample, int numSamples)
{
    // A change seen mid-fade waits: no snapshot is taken, so it is picked up on the first chunk
    // after the fade ends.
    if (lossParamsChanged() && fadeCount == 0)
    {
        const auto next = (size_t)(1 - activeFilter);
        calcCoefs(bumpFilter[next]);
        filters[next].setCoefs(currentCoefs.getRawDataPointer());
        // The new bump starts from cleared state, while the new FIR keeps its history and only its
        // coefficients change.
        bumpFilter[next].reset();
        fadeCount = fadeLength;
        takeParamSnapshot();
    }

    const auto active = (size_t)activeFilter;
    const auto inactive = 1 - active;

    std::array<float*, 32> offsetStore{};
    std::array<float*, 32> fadeStore{};
    // At most 32 channels go through the FIR and bump; any further ones skip them.
    numChannels = juce::jmin(numChannels, (int)offsetStore.size());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        offsetStore[(size_t)ch] = channels[ch] + startSample;
        fadeStore[(size_t)ch] = fadeBuffer.getWritePointer(ch);
    }

    auto* const* block = offsetStore.data();
    auto* const* fade = fadeStore.data();

    if (fadeCount > 0)
    {
        // The dry chunk is copied so the incoming slot filters the same input as the outgoing one.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy(fade[ch], block[ch], numSamples);
    }
    else
    {
        filters[inactive].processBlockBypassed(block, numChannels, numSamples);
    }

    filters[active].processBlock(block, numChannels, numSamples);
    processBump(bumpFilter[active], block, numChannels, 0, numSamples);

    if (fadeCount > 0)
    {
        filters[inactive].processBlock(fade, numChannels, numSamples);
        processBump(bumpFilter[inactive], fade, numChannels, 0, numSamples);

        const auto L = (float)fadeLength;
        const auto c = fadeCount;
        const auto m = juce::jmin(c, numSamples);
        // The outgoing gain falls from c / L to (c - m) / L and the incoming gain rises to match:
        // with L = 1024, c = 1024 and 512 samples, the old path goes 1 to 0.5 and the new 0 to
        // 0.5, then 0.5 to 0 and 0.5 to 1.
        const auto startGain = (float)c / L;
        const auto endGain = (float)(c - m) / L;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            velldsp::GainRamps::multiplyByRamp(block[ch], m, startGain, endGain - startGain);
            // Samples after the fade ends inside this chunk keep the end gains, 0 for old and 1
            // for new.
            juce::FloatVectorOperations::multiply(block[ch] + m, endGain, numSamples - m);

            velldsp::GainRamps::addWithRamp(block[ch], fade[ch], m, 1.0f - startGain, startGain - endGain);
            juce::FloatVectorOperations::addWithMultiply(block[ch] + m, fade[ch] + m, 1.0f - endGain,
                                                         numSamples - m);
        }

        fadeCount -= m;
        // The redesigned slot now leads, and the next change redesigns the other slot.
        if (fadeCount == 0)
            activeFilter = (int)inactive;
    }
}
