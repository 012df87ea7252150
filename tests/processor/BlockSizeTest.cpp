#include "ProcessorFixture.h"

#include "QVPresetManager.h"

using namespace testing_support;

namespace
{
// A short stereo phrase that visits the levels where block boundaries could show: a chord that starts
// at once and decays, falls through every level down to -200 dBFS, rests in digital silence, then rises
// from -200 dBFS back to -6 dBFS. It is 4500 samples long at every rate, a little over the largest block.
juce::AudioBuffer<float> phrase(double rate)
{
    constexpr int length = 4500, fallFrom = 1500, restFrom = 2500, riseFrom = 2800;
    juce::AudioBuffer<float> audio(2, length);
    for (int i = 0; i < length; ++i)
    {
        double level = 0.0;
        if (i < fallFrom)
            level = 0.88 * std::exp(-i / 1000.0);
        else if (i < restFrom)
            level = 0.88 * std::exp(-1.5) * std::exp(-(i - fallFrom) / 50.0); // to -200 dBFS
        else if (i >= riseFrom)
            level = std::pow(10.0, -10.0 + 9.7 * (i - riseFrom) / (length - riseFrom));

        const double w = juce::MathConstants<double>::twoPi * i / rate;
        audio.setSample(0, i, (float)(level * (0.6 * std::sin(w * 220.0) + 0.3 * std::sin(w * 1337.0))));
        audio.setSample(1, i,
                        (float)(level * (0.5 * std::sin(w * 330.0 + 1.0) + 0.4 * std::sin(w * 2717.0))));
    }
    return audio;
}

void loadPreset(PluginProcessor& processor, int index)
{
    if (index >= 0)
    {
        ASSERT_TRUE(processor.presetManager->loadFactoryPreset(index));
        return;
    }
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
}
} // namespace

// Constant settings give the same output whatever blocks the host sends. The factory presets with DROPS
// above 0 are left out: the tape engine's chew draws from a randomly seeded generator, so no two renders
// of them are alike, and its schedule moves once per block of at most 64 samples.
TEST(ProcessorBlocks, OutputDoesNotDependOnTheHostBlockSize)
{
    std::vector<std::pair<int, juce::String>> presets{{-1, "defaults"}};
    {
        PluginProcessor scan;
        auto& manager = *scan.presetManager;
        for (int i = 0; i < manager.factory.presets.size(); ++i)
            if (manager.loadFactoryPreset(i) && plain(scan, ParamIDs::drops) == 0.0f)
                presets.emplace_back(i, manager.factory.names[i]);
    }
    ASSERT_GT(presets.size(), 1u) << "no factory preset without DROPS";

    // Every processor gets the same history: each rate in turn, and at each rate the phrase once per
    // preset, the preset loaded between phrases. The reference takes each phrase as one block; the others
    // take it in blocks of one size. Hosts prepare for their largest block and split it (sample-accurate
    // automation, loop points), or prepare for the blocks they send.
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    constexpr int wholePhrase = 0;
    constexpr int hostBlockSize = 512;
    const auto run = [&](int block, auto&& check)
    {
        PluginProcessor processor;
        for (const double rate : rates)
        {
            const auto input = phrase(rate);
            const int length = input.getNumSamples();
            processor.prepareToPlay(rate, block == wholePhrase ? length : juce::jmax(block, hostBlockSize));
            for (const auto& [index, name] : presets)
            {
                auto audio = input;
                loadPreset(processor, index);
                processInBlocks(processor, audio, block == wholePhrase ? length : block);
                check(rate, name, audio);
            }
        }
    };

    std::vector<juce::AudioBuffer<float>> references;
    run(wholePhrase, [&](double, const juce::String&, const juce::AudioBuffer<float>& audio)
        { references.push_back(audio); });

    constexpr float withinRounding = 1.0e-7f; // -140 dBFS
    for (const int block : {1, 2, 3, 4, 5, 8, 37, 63, 64, 512, 4096})
    {
        size_t next = 0;
        run(block,
            [&](double rate, const juce::String& name, const juce::AudioBuffer<float>& audio)
            {
                const auto difference = peakDifference(references[next++], audio);
                EXPECT_LE(difference, withinRounding)
                    << name << " at " << rate << " Hz in blocks of " << block << ": peak difference "
                    << juce::Decibels::gainToDecibels(difference, -300.0f) << " dBFS";
            });
    }
}
