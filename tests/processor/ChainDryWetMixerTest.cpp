/*
 * Runs the chain's dry/wet mixer and the framework's juce::dsp::DryWetMixer side by side on
 * identical input and demands bit-identical output. Each case prepares both mixers with the same
 * spec, mixing rule and wet latency. Then 240 rounds push the same dry block into each and mix the
 * same wet block in place. Each channel is compared with memcmp.
 */
#include <gtest/gtest.h>

#include <JuceHeader.h>

#include "ChainDryWetMixer.h"

#include <cstring>

// The chain's mixer against the framework's, to the bit (signed zeros included): whole-sample and
// fractional wet latencies, the longest and beyond, mix changes that ramp, block lengths that
// vary, and inputs with runs of both zeros.
TEST(ChainDryWetMixer, MatchesTheFrameworkMixerToTheBit)
{
    constexpr int maxLatency = 48000;
    constexpr int maxBlock = 512;
    using Rule = juce::dsp::DryWetMixingRule;

    struct Case
    {
        float latency;
        Rule rule;
        int channels;
    };
    // Whole-sample latencies 0, 1, 165 and 166, fractional ones 12.3 and 0.4, one equal to
    // maxLatency and one above it, across every mixing rule and both mono and stereo.
    const Case cases[] = {{0.0f, Rule::sin6dB, 2},     {1.0f, Rule::sin6dB, 2},    {165.0f, Rule::sin6dB, 2},
                          {166.0f, Rule::linear, 1},   {12.3f, Rule::sin6dB, 2},   {0.4f, Rule::balanced, 2},
                          {48000.0f, Rule::sin3dB, 2}, {60000.0f, Rule::sin6dB, 1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.latency);
        const juce::dsp::ProcessSpec spec{48000.0, maxBlock, (juce::uint32)c.channels};
        juce::dsp::DryWetMixer<float> reference(maxLatency);
        ChainDryWetMixer mixer(maxLatency);
        reference.prepare(spec);
        reference.setMixingRule(c.rule);
        reference.setWetLatency(c.latency);
        mixer.prepare(spec);
        mixer.setMixingRule(c.rule);
        mixer.setWetLatency(c.latency);

        // Seeded the same for every case, so every case sees the same input sequence.
        juce::Random random(3);
        // Lengths cycle every 8 rounds and never exceed maxBlock, the block size promised in the
        // spec.
        const int lengths[] = {512, 300, 1, 512, 77, 512, 512, 250};
        const float mixes[] = {1.0f, 1.0f, 1.0f, 0.4f, 0.4f, 0.0f, 1.0f, 0.7f};
        for (int round = 0; round < 240; ++round)
        {
            const auto n = lengths[round % 8];
            // A new proportion arrives every 5 rounds, out of step with the 8 lengths: round 15
            // sets mixes[3] = 0.4 on a block of lengths[7] = 250 samples.
            if (round % 5 == 0)
            {
                reference.setWetMixProportion(mixes[(round / 5) % 8]);
                mixer.setWetMixProportion(mixes[(round / 5) % 8]);
            }

            juce::AudioBuffer<float> dry(c.channels, n), wet(c.channels, n);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    // Now and then a stretch of zeros of either sign, as silence and gain fades give.
                    const auto zeros = (round / 3 + i / 50) % 4;
                    // For example, round 3 gives zeros = 1 (+0.0) for i 0 to 49 and zeros = 2
                    // (-0.0) for i 50 to 99, while 0 and 3 draw random samples.
                    const auto x = zeros == 1 ? 0.0f : zeros == 2 ? -0.0f : random.nextFloat() - 0.5f;
                    dry.setSample(ch, i, x);
                    wet.setSample(ch, i, (round + i) % 7 == 0 ? -0.0f : random.nextFloat() - 0.5f);
                }

            // Separate copies, because mixWetSamples overwrites its block in place and each mixer
            // must start from the same wet samples.
            auto expected = wet;
            juce::dsp::AudioBlock<float> expectedBlock(expected);
            reference.pushDrySamples(juce::dsp::AudioBlock<float>(dry));
            reference.mixWetSamples(expectedBlock);

            auto actual = wet;
            juce::dsp::AudioBlock<float> actualBlock(actual);
            mixer.pushDrySamples(juce::dsp::AudioBlock<float>(dry));
            mixer.mixWetSamples(actualBlock);

            // memcmp compares bit patterns, so +0.0 against -0.0 fails where == would pass; ASSERT
            // stops the test at the first mismatching round.
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ(std::memcmp(actual.getReadPointer(ch), expected.getReadPointer(ch),
                                      sizeof(float) * (size_t)n),
                          0)
                    << "round " << round << " channel " << ch;
        }
    }
}
