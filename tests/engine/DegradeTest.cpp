/*
 * Checks the degrade stage in the engine against a reference that holds its equations for two
 * channels. DegradeReference is built as the stage is prepared: it cooks once, copies the fresh
 * gains into the previous ones and resets its filters. After that it must get every block the
 * engine got, starting with the settling silence, because its random generators, follower and cook
 * counter carry over. Engine and reference share one seed, so their random draws line up. The
 * input passes the chew low-pass before the reference, as it does before the stage.
 */
#include "EngineTestUtils.h"

using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;
// cookRand uses this seed, and the two channels' hiss uses seed + 1 and seed + 2.
constexpr juce::int64 seed = 99;

struct Settings
{
    float depth, amount, variance, envelope;
    bool point1x;
};

/** The degrade stage's equations for two channels, from its preparation on, with its random
    sources seeded as the stage seeds them. */
struct DegradeReference
{
    Settings p;
    const float fs = (float)rate;
    juce::Random cookRand{seed};
    juce::Random noiseRand[2] = {juce::Random(seed + 1), juce::Random(seed + 2)};
    float noiseGain[2] = {0.0f, 0.0f}, noisePrevGain[2] = {0.0f, 0.0f};
    DegradeFilter filters[2];
    float expFactor = -1000.0f / fs, follower = 0.0f, riseCoef = 1.0f, fallCoef = 1.0f;
    bool rising = true;
    // A ramp runs only while gain and prevGain differ.
    float gain = 1.0f, prevGain = 0.0f;
    int cookCounter = 0;

    explicit DegradeReference(const Settings& settings) : p(settings)
    {
        // After the first cook the previous gains are set equal to the new ones, so the first
        // block has no ramps.
        cook();
        for (int ch = 0; ch < 2; ++ch)
        {
            noisePrevGain[ch] = noiseGain[ch];
            filters[ch].reset(fs, 20);
        }
        prevGain = gain;
    }

    void cook()
    {
        // point1x scales depth by 0.1.
        const auto depth = p.depth * (p.point1x ? 0.1f : 1.0f);
        // Base cutoff 200 * 100^(1 - amount): amount 1 gives 200 Hz, 0.7 gives about 796 Hz, 0.6
        // about 1262 Hz.
        const auto base = 200.0f * std::pow(100.0f, 1.0f - p.amount);
        for (auto& g : noiseGain)
            g = 0.5f * depth * p.amount;
        for (auto& f : filters)
            f.setFreq(std::min(0.49f * fs, base + (cookRand.nextFloat() - 0.5f) * p.variance * base / 0.6f));
        riseCoef = 1.0f - std::exp(expFactor / 10.0f);
        // Rise 10 ms; fall 20 * 250^(1 - envelope^0.8) ms, which is 5000 ms at envelope 0 and 20
        // ms at envelope 1.
        fallCoef = 1.0f - std::exp(expFactor / (20.0f * std::pow(250.0f, 1.0f - std::pow(p.envelope, 0.8f))));
        // The third draw of the cook. For example, depth 0.5 with variance 0 gives -12 dB, a gain
        // of about 0.251. The result is capped at +3 dB.
        const auto dB = std::min(3.0f, -24.0f * depth + 36.0f * p.variance * (cookRand.nextFloat() - 0.5f));
        const auto newGain = std::pow(10.0f, dB / 20.0f);
        // prevGain moves only when the gain changes, so the next sub-block ramps from the old
        // value.
        if (newGain != gain)
        {
            prevGain = gain;
            gain = newGain;
        }
    }

    /** One sub-block of at most 2048 samples of both channels, in place. */
    void processSubBlock(float* x0, float* x1, int n)
    {
        float* x[2] = {x0, x1};
        // The counter is reset to zero rather than reduced. A full 2048-sample sub-block therefore
        // cooks at its start every time, and a shorter one does so only once the count reaches
        // 2048.
        cookCounter += n;
        if (cookCounter >= 2048)
        {
            cook();
            cookCounter = 0;
        }

        std::vector<float> level((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            // One follower for both channels, driven by the mean magnitude of the input before
            // hiss.
            const auto mean = (std::abs(x0[i]) + std::abs(x1[i])) * 0.5f;
            const auto y = follower + (mean - follower) * (rising ? riseCoef : fallCoef);
            rising = y > follower;
            follower = y;
            level[(size_t)i] = y;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto t = (float)i / (float)n;
                // A changed noise gain ramps linearly across the sub-block, t running from 0 to (n
                // - 1) / n.
                const auto g = noiseGain[ch] == noisePrevGain[ch]
                                   ? noiseGain[ch]
                                   : (1.0f - t) * noisePrevGain[ch] + t * noiseGain[ch];
                // One draw per sample per channel, spread over ±g / 2.
                auto hiss = (noiseRand[ch].nextFloat() - 0.5f) * g;
                // With envelope above 0, the hiss follows the level the follower took from the
                // input.
                if (p.envelope > 0.0f)
                    hiss *= level[(size_t)i];
                x[ch][i] += hiss;
            }
            // Once ramped, the new gain is held in later sub-blocks.
            noisePrevGain[ch] = noiseGain[ch];
            // The filter runs after the hiss is added, so it shapes the hiss too.
            filters[ch].processBlock(x[ch], n);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                x[ch][i] *= gain != prevGain ? prevGain + (float)i * (gain - prevGain) / (float)n : gain;
        prevGain = gain;
    }

    /** A block as the engine passes it: sub-blocks of at most 2048 samples. */
    void processBlock(float* x0, float* x1, int n)
    {
        // 5000 samples split into 2048, 2048 and 904.
        for (int start = 0; start < n; start += 2048)
            processSubBlock(x0 + start, x1 + start, std::min(2048, n - start));
    }
};

void configureDegrade(VivaroriModelAudioProcessor& engine, const Settings& s, bool on)
{
    auto& vts = engine.getVTS();
    setPlain(vts, TapeParamIDs::degradeOnOff, on ? 1.0f : 0.0f);
    setPlain(vts, TapeParamIDs::degradeDepth, s.depth);
    setPlain(vts, TapeParamIDs::degradeAmount, s.amount);
    setPlain(vts, TapeParamIDs::degradeVariance, s.variance);
    setPlain(vts, TapeParamIDs::degradeEnvelope, s.envelope);
    setPlain(vts, TapeParamIDs::degradePoint1x, s.point1x ? 1.0f : 0.0f);
}

void expectChannelsNear(const juce::AudioBuffer<float>& actual, const std::vector<float> expected[2],
                        float tolerance)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_NEAR(actual.getSample(ch, i), expected[ch][(size_t)i], tolerance)
                << "channel " << ch << " sample " << i;
}
} // namespace

// Switched on in the engine (after the chew stage's low-pass), the stage adds hiss that may follow
// the level, filters and lowers the level as its equations say, in blocks longer than a sub-block;
// a change of depth and amount reaches the sound when the parameters are next cooked.
TEST(Degrade, MatchesItsEquationsInTheEngine)
{
    constexpr int blockSize = 5000; // sub-blocks of 2048, 2048 and 904 samples
    const Settings cases[] = {
        {0.5f, 0.6f, 0.0f, 0.0f, false},
        {0.8f, 0.7f, 0.5f, 0.6f, false},
        {0.8f, 0.7f, 0.5f, 0.6f, true},
    };

    for (const auto& settings : cases)
    {
        auto engine = makeFrameEngine(blockSize, rate,
                                      [&](auto& e)
                                      {
                                          configureDegrade(e, settings, true);
                                          // The engine's stage gets the same seed as the
                                          // reference's generators.
                                          e.getDegrade().setRandomSeed(seed);
                                      });

        DegradeReference reference(settings);
        std::vector<float> silence[2] = {std::vector<float>(frameSettleSamples),
                                         std::vector<float>(frameSettleSamples)};
        // Silence of the settle length brings the reference's counter, follower and random draws
        // to the engine's state.
        reference.processBlock(silence[0].data(), silence[1].data(), frameSettleSamples);

        const auto input = noise(2, blockSize * 3, 0.4f, 5);
        // Expected starts as the low-passed input; the reference then degrades it in place, block
        // by block.
        std::vector<float> expected[2] = {throughChewLowPass(channelOf(input, 0), rate),
                                          throughChewLowPass(channelOf(input, 1), rate)};
        auto output = input;
        for (int start = 0; start < 3 * blockSize; start += blockSize)
        {
            // A full first sub-block always reaches the cook threshold. So the second block cooks
            // the halved depth and amount 0.9 at once, on both sides, because reference.p changes
            // together with the engine.
            if (start == blockSize)
            {
                auto changed = settings;
                changed.depth *= 0.5f;
                changed.amount = 0.9f;
                configureDegrade(*engine, changed, true);
                reference.p = changed;
            }
            juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start, blockSize);
            processInBlocks(*engine, block, blockSize);
            reference.processBlock(expected[0].data() + start, expected[1].data() + start, blockSize);
        }

        SCOPED_TRACE(settings.variance);
        expectChannelsNear(output, expected, 1.0e-5f);
    }
}

// The switch is read per sub-block: in a block of 5000 samples the crossfade runs over the first
// 2048 samples, and the later sub-blocks run at the new state.
TEST(Degrade, SwitchingFadesOverTheFirstSubBlock)
{
    constexpr int blockSize = 5000;
    // No variance and no envelope: cutoff and level do not depend on the draws or the follower.
    const Settings settings{0.6f, 0.5f, 0.0f, 0.0f, false};
    auto engine = makeFrameEngine(blockSize, rate,
                                  [&](auto& e)
                                  {
                                      // Configured off, so the stage stays as its preparation left
                                      // it until the switch.
                                      configureDegrade(e, settings, false);
                                      e.getDegrade().setRandomSeed(seed);
                                  });

    setPlain(engine->getVTS(), TapeParamIDs::degradeOnOff, 1.0f);
    const auto input = noise(2, blockSize, 0.4f, 8);
    auto output = input;
    processInBlocks(*engine, output, blockSize);

    // Off until now, the stage is as its preparation left it.
    DegradeReference reference(settings);
    std::vector<float> expected[2];
    for (int ch = 0; ch < 2; ++ch)
        expected[ch] = throughChewLowPass(channelOf(input, ch), rate);
    // The first 2048 low-passed samples are copied before degrade, as the dry side of the fade.
    const std::vector<float> firstIn[2] = {{expected[0].begin(), expected[0].begin() + 2048},
                                           {expected[1].begin(), expected[1].begin() + 2048}};
    // The reference degrades all 5000 samples. Only the first 2048 are then replaced by the fade,
    // and the last 2952 stay fully degraded.
    reference.processBlock(expected[0].data(), expected[1].data(), blockSize);
    for (int ch = 0; ch < 2; ++ch)
    {
        // switchFade runs over the first sub-block alone, from the dry copy to the degraded
        // samples.
        const auto faded = switchFade({expected[ch].begin(), expected[ch].begin() + 2048}, firstIn[ch], true);
        std::copy(faded.begin(), faded.end(), expected[ch].begin());
    }

    expectChannelsNear(output, expected, 1.0e-5f);
}
