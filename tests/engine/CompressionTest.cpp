/*
 * Checks the engine's compressor against a reference that carries its equations sample by sample
 * inside a 2x oversampler. CompressorReference keeps a smoothed amount, a follower and its rising
 * flag per channel across calls. It therefore has to be fed the same block sequence as the engine,
 * starting with the settling silence. The tests compare engine output with the reference after
 * throughChewLowPass, settled gains with the curve, and the crossfade and latency when the
 * compressor is switched on.
 */
#include "EngineTestUtils.h"

using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;

/** The compressor's equations, sample by sample, around the same kind of 2x oversampler. */
struct CompressorReference
{
    // One stage (2x), half-band polyphase IIR, maximum quality and integer latency, the same
    // arguments as the latency check below.
    juce::dsp::Oversampling<float> oversampling;
    std::vector<juce::SmoothedValue<float>> amount;
    std::vector<float> follower;
    std::vector<bool> rising;
    // One-pole coefficients come from 1 - exp(expFactor / ms). For a 40 ms release at 48 kHz that
    // is 1 - exp(-1000 / 48000 / 40) ≈ 0.00052 per oversampled sample.
    const float expFactor;

    CompressorReference(int channels, int blockSize)
        : oversampling((size_t)channels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                       true),
          amount((size_t)channels), follower((size_t)channels, 0.0f), rising((size_t)channels, true),
          expFactor((float)(-1000.0 / rate))
    {
        oversampling.initProcessing((size_t)blockSize);
        for (auto& a : amount)
        {
            // The amount ramps over floor(0.05 * 48000) = 2400 steps, starting from 0 dB, so the
            // first blocks ramp up from no compression.
            a.reset((int)std::floor(0.05 * rate));
            a.setCurrentAndTargetValue(0.0f);
        }
    }

    // For A = 3: levels up to -6 dB get +3 dB, and 0 dB gets ln 7 - 3 ≈ -1.05 dB. At -6 dB the
    // second branch gives ln 1 - 3 + 6 = 3, so the two branches meet. An amount of 0 or less is
    // returned unchanged.
    static float gainDB(float levelDB, float amountDB)
    {
        if (amountDB <= 0.0f || levelDB < -2.0f * amountDB)
            return amountDB;
        return std::log(levelDB + 2.0f * amountDB + 1.0f) - amountDB - levelDB;
    }

    void process(juce::AudioBuffer<float>& block, float amountDB, float attackMs, float releaseMs)
    {
        juce::dsp::AudioBlock<float> audio(block);
        auto up = oversampling.processSamplesUp(audio);
        const auto n = (int)up.getNumSamples();
        const auto riseCoef = 1.0f - std::exp(expFactor / releaseMs);
        const auto fallCoef = 1.0f - std::exp(expFactor / attackMs);

        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            auto* x = up.getChannelPointer(ch);
            amount[ch].setTargetValue(amountDB);
            float a = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                // The amount advances four steps at every fourth sample and holds between. With
                // 129 samples oversampled to 258, the last value covers samples 256 and 257.
                if (i % 4 == 0)
                    a = amount[ch].skip(4);
                const auto magnitude = std::abs(x[i]);
                const auto level =
                    magnitude == 0.0f ? -100.0f : std::max(-100.0f, 20.0f * std::log10(magnitude));
                const auto gDB = gainDB(level, a);
                // A gain of -100 dB or below becomes exactly 0.
                const auto g = gDB > -100.0f ? std::pow(10.0f, gDB / 20.0f) : 0.0f;

                // Rising uses the release coefficient and falling the attack one. Taking min(y, g)
                // makes a gain cut act at once, while only the recovery follows the follower.
                const auto y = follower[ch] + (g - follower[ch]) * (rising[ch] ? riseCoef : fallCoef);
                rising[ch] = y > follower[ch];
                follower[ch] = y;
                x[i] *= std::min(y, g);
            }
        }
        // Downsampling writes the compressed samples back into the caller's block.
        oversampling.processSamplesDown(audio);
    }
};

void configureCompressor(juce::AudioProcessorValueTreeState& vts, float amountDB, float attackMs,
                         float releaseMs)
{
    setPlain(vts, TapeParamIDs::compOnOff, 1.0f);
    setPlain(vts, TapeParamIDs::compAmount, amountDB);
    setPlain(vts, TapeParamIDs::compAttack, attackMs);
    setPlain(vts, TapeParamIDs::compRelease, releaseMs);
}

/** Loud and quiet stretches of a tone, for the attack and the release to work on. */
juce::AudioBuffer<float> bursts(int numSamples)
{
    // A full-scale 330 Hz tone, scaled to 0.9 and 0.02 in alternating stretches of 1500 samples
    // (31.25 ms at 48 kHz), starting loud.
    auto signal = sine(2, numSamples, 330.0, rate, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample(ch, i, signal.getSample(ch, i) * ((i / 1500) % 2 == 0 ? 0.9f : 0.02f));
    return signal;
}
} // namespace

// Switched on in the engine, the compressor follows its equations; a block whose oversampled
// length is not a multiple of four (129 samples here) is processed in full and within its buffers.
TEST(Compression, MatchesItsEquationsInTheEngine)
{
    // 129 samples oversample to 258, which leaves 2 past the last multiple of four.
    constexpr int blockSize = 129;
    auto engine =
        makeFrameEngine(blockSize, rate, [](auto& e) { configureCompressor(e.getVTS(), 6.0f, 2.0f, 40.0f); });

    // Silence of frameSettleSamples goes through the reference in blockSize pieces, the last one
    // shorter, before the compared input.
    CompressorReference reference(2, blockSize);
    juce::AudioBuffer<float> silence(2, frameSettleSamples);
    silence.clear();
    for (int start = 0; start < frameSettleSamples; start += blockSize)
    {
        juce::AudioBuffer<float> block(silence.getArrayOfWritePointers(), 2, start,
                                       juce::jmin(blockSize, frameSettleSamples - start));
        reference.process(block, 6.0f, 2.0f, 40.0f);
    }

    // 60 blocks, 7740 samples, covering many loud and quiet stretches.
    const auto input = bursts(blockSize * 60);
    auto output = input;
    processInBlocks(*engine, output, blockSize);

    auto expected = input;
    for (int start = 0; start < expected.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block(expected.getArrayOfWritePointers(), 2, start, blockSize);
        reference.process(block, 6.0f, 2.0f, 40.0f);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        // The engine's output includes the chew low-pass, so the reference is passed through it
        // before the 2e-5 comparison.
        const auto wanted = throughChewLowPass(channelOf(expected, ch), rate);
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_NEAR(output.getSample(ch, i), wanted[(size_t)i], 2.0e-5f)
                << "channel " << ch << " sample " << i;
    }
}

// A held level settles on the curve: +A dB up to -2A dB, then ln(level + 2A + 1) - A; no amount, no change.
TEST(Compression, HeldLevelsSettleOnTheCurve)
{
    struct Case
    {
        float amountDB, levelDB, expectedGainDB;
    };
    // With A = 3: -20 and -6 dB get +3 dB, 0 dB gets ln 7 - 3, and 10 dB gets ln 17 - 3 - 10 ≈
    // -10.17 dB. An amount of 0 leaves 0 dB unchanged.
    const Case cases[] = {
        {3.0f, -20.0f, 3.0f},
        {3.0f, -6.0f, 3.0f},
        {3.0f, 0.0f, std::log(7.0f) - 3.0f},
        {3.0f, 10.0f, std::log(17.0f) - 13.0f},
        {0.0f, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        // A fresh engine per case. A 0.1 ms attack, 10 ms release and 24000 held samples give the
        // follower and the 2400-step amount ramp time to settle.
        auto engine = makeFrameEngine(
            256, rate, [&c](auto& e) { configureCompressor(e.getVTS(), c.amountDB, 0.1f, 10.0f); });
        const auto level = juce::Decibels::decibelsToGain(c.levelDB);
        juce::AudioBuffer<float> held(2, 24000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(held.getWritePointer(ch), level, held.getNumSamples());
        processInBlocks(*engine, held, 256);

        // Only channel 0's last sample is read; both channels carry the same held level.
        const auto outDB = juce::Decibels::gainToDecibels(held.getSample(0, held.getNumSamples() - 1));
        EXPECT_NEAR(outDB - c.levelDB, c.expectedGainDB, 0.01f)
            << c.amountDB << " dB at " << c.levelDB << " dB";
    }
}

// Switched on between blocks, the freshly running compressor is faded in over the block, and its
// oversampler's latency joins the engine's latency from that block on.
TEST(Compression, SwitchingOnCrossfadesAndAddsItsLatency)
{
    constexpr int blockSize = 256;
    auto engine = makeFrameEngine(blockSize, rate,
                                  [](auto& e)
                                  {
                                      configureCompressor(e.getVTS(), 9.0f, 1.0f, 20.0f);
                                      // Configured and then switched off during setup, so the
                                      // engine settles with the compressor off and reports no
                                      // latency.
                                      setPlain(e.getVTS(), TapeParamIDs::compOnOff, 0.0f);
                                  });
    EXPECT_EQ(engine->getLatencySamples(), 0);

    setPlain(engine->getVTS(), TapeParamIDs::compOnOff, 1.0f);
    const auto input = bursts(blockSize);
    auto output = input;
    processInBlocks(*engine, output, blockSize);

    auto compressed = input;
    // A fresh reference, like a compressor that starts running at the switch. switchFade then
    // fades it in over the dry input across the block.
    CompressorReference(2, blockSize).process(compressed, 9.0f, 1.0f, 20.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto wanted =
            throughChewLowPass(switchFade(channelOf(compressed, ch), channelOf(input, ch), true), rate);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR(output.getSample(ch, i), wanted[(size_t)i], 2.0e-5f)
                << "channel " << ch << " sample " << i;
    }

    // A separate oversampler set up like the compressor's gives the latency to expect.
    juce::dsp::Oversampling<float> twoTimes(2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                            true, true);
    twoTimes.initProcessing(blockSize);
    const auto compressorLatency = twoTimes.getLatencyInSamples();
    ASSERT_GT(compressorLatency, 0.0f);
    // getLatencyTotal holds the unrounded sum, and getLatencySamples holds roundLatency of it.
    EXPECT_EQ(engine->getLatencyTotal(), compressorLatency);
    EXPECT_EQ(engine->getLatencySamples(), VivaroriModelAudioProcessor::roundLatency(compressorLatency));

    // With every delaying stage on, the compressor's term adds to the others.
    auto full = std::make_unique<VivaroriModelAudioProcessor>();
    // Prepared with default parameters. The total is read before the compressor is switched on,
    // and one block is processed so the switch takes effect.
    full->prepareToPlay(rate, blockSize);
    const auto withoutCompressor = full->getLatencyTotal();
    setPlain(full->getVTS(), TapeParamIDs::compOnOff, 1.0f);
    auto block = sine(2, blockSize, 440.0, rate, 0.3f);
    processInBlocks(*full, block, blockSize);
    EXPECT_FLOAT_EQ(full->getLatencyTotal(), withoutCompressor + compressorLatency);
}
