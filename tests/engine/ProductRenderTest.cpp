#include "EngineTestUtils.h"

#include "PluginProcessor.h"

#include <cstdint>
#include <cstring>

// The sound of the product, pinned: renders with the settings the plug-in drives the engine with,
// hashed sample by sample. Any change of a single bit in these renders fails here. When a change
// of sound is intended, the new hashes are taken from this test's output.

namespace
{
/** FNV-1a over the bit patterns of every sample, channel after channel. */
std::uint64_t hashSamples(const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer(ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            std::memcpy(&bits, x + i, sizeof(bits));
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

/** Two tones, a burst and a little seeded noise: drives the saturation, the filters and the silence paths. */
juce::AudioBuffer<float> material(int channels, int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    juce::Random random(1234);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / rate;
            const auto burst = (i / 4000) % 3 == 1 ? 0.9 : 0.2;
            buffer.setSample(
                ch, i,
                (float)(burst * std::sin(juce::MathConstants<double>::twoPi * (97.0 + 3.0 * ch) * t) +
                        0.15 * std::sin(juce::MathConstants<double>::twoPi * 2300.0 * t)) +
                    0.01f * (random.nextFloat() - 0.5f));
        }
    return buffer;
}

struct EngineRender
{
    const char* name;
    double rate;
    int blockSize;
    int channels;
    float sat, width, azimuth, chewDepth, chewFreq; // the five values the plug-in writes (plain)
    std::uint64_t expectedHash;
};
} // namespace

TEST(ProductRender, EngineOutputIsUnchanged)
{
    // chew_freq 0 and 1 keep the chew stage's random schedule out of the sound.
    const EngineRender renders[] = {
        {"defaults 48k stereo", 48000.0, 512, 2, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0x88e75e54d8623514ull},
        {"driven 44.1k stereo", 44100.0, 100, 2, 0.9f, 0.2f, 30.0f, 0.4f, 1.0f, 0x4ccc99829150fe19ull},
        {"driven 96k mono", 96000.0, 333, 1, 0.3f, 0.8f, -45.0f, 0.25f, 0.0f, 0x6b5b5df030d9336aull},
    };

    for (const auto& r : renders)
    {
        auto engine = std::make_unique<VivaroriModelAudioProcessor>();
        auto& vts = engine->getVTS();
        EngineTest::setPlain(vts, TapeParamIDs::sat, r.sat);
        EngineTest::setPlain(vts, TapeParamIDs::width, r.width);
        EngineTest::setPlain(vts, TapeParamIDs::azimuth, r.azimuth);
        EngineTest::setPlain(vts, TapeParamIDs::chewDepth, r.chewDepth);
        EngineTest::setPlain(vts, TapeParamIDs::chewFreq, r.chewFreq);
        if (r.channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add(juce::AudioChannelSet::mono());
            mono.outputBuses.add(juce::AudioChannelSet::mono());
            engine->setBusesLayout(mono);
        }
        engine->prepareToPlay(r.rate, r.blockSize);

        auto signal = material(r.channels, (int)r.rate, r.rate);
        EngineTest::processInBlocks(*engine, signal, r.blockSize);
        EXPECT_EQ(hashSamples(signal), r.expectedHash) << r.name << ": 0x" << std::hex << hashSamples(signal);
    }
}

TEST(ProductRender, PluginOutputAtDefaultsIsUnchanged)
{
    PluginProcessor plugin;
    plugin.setRateAndBufferSizeDetails(48000.0, 480);
    plugin.prepareToPlay(48000.0, 480);

    auto signal = material(2, 48000, 48000.0);
    juce::MidiBuffer midi;
    for (int start = 0; start < signal.getNumSamples(); start += 480)
    {
        juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), 2, start, 480);
        plugin.processBlock(block, midi);
    }
    EXPECT_EQ(hashSamples(signal), 0x6141fa7654336673ull) << "0x" << std::hex << hashSamples(signal);
}
