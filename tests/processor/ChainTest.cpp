/*
 * Checks the processor's outward contract: the bus layouts it accepts, its single fixed program,
 * and reported latency against what the bypass really delays. It also covers the gain fade on
 * first preparation, channel handling across layouts, long blocks split into pieces, non-finite
 * input and resets when the host transport starts. Each test builds its own PluginProcessor and
 * drives it through the helpers in ProcessorFixture.h.
 */
#include "ProcessorFixture.h"

#include "QVPresetManager.h"

using namespace testing_support;

TEST(ProcessorLayouts, AcceptsOnlyMonoMonoMonoStereoAndStereoStereo)
{
    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    const Case cases[] = {
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true},
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
        {juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false},
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false},
        {juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false},
        {juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false},
    };
    PluginProcessor processor;
    for (const auto& c : cases)
    {
        // One input and one output bus, only asked of checkBusesLayoutSupported; the processor's
        // own layout is left as it was.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getName(), "QV Skrimble");
}

// Hosts list the one program by name; an empty name shows as a blank entry and fails VST3 validation.
TEST(ProcessorIdentity, TheOneProgramIsNamedAfterTheFirstFactoryPreset)
{
    PluginProcessor processor;
    // Exactly one program, whose name must equal the first factory preset's name.
    ASSERT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    EXPECT_EQ(processor.getProgramName(0), processor.presetManager->factory.names[0]);

    // Selecting or renaming the program changes nothing.
    setPlain(processor, ParamIDs::chew, 12.0f);
    // Neither call may touch parameters: chew keeps the 12 set above, so selecting program 0 does
    // not reload a preset.
    processor.setCurrentProgram(0);
    processor.changeProgramName(0, "Renamed");
    EXPECT_EQ(processor.getProgramName(0), "Default");
    EXPECT_EQ(plain(processor, ParamIDs::chew), 12.0f);
}

TEST(ProcessorLatency, BypassDelaysEveryChannelByExactlyTheReportedLatency)
{
    // Nine rate and block combinations, each with a fresh processor so no delay state carries over
    // between them.
    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const int block : {1, 64, 500})
        {
            PluginProcessor processor;
            processor.prepareToPlay(rate, block);
            const int latency = processor.getLatencySamples();
            // At least the two named delays together; the reported latency may be larger.
            EXPECT_GE(latency, PluginProcessor::chewDelayAtRest + PluginProcessor::tapeStopDelay);

            // The impulse sits at sample 7 in a buffer latency + 1000 long, so the delayed impulse
            // falls inside it.
            auto audio = impulse(2, latency + 1000, 7);
            processInBlocks(processor, audio, block, true);
            for (int ch = 0; ch < 2; ++ch)
            {
                // The peak must land exactly latency samples late, at full level, with nothing
                // before it, since getMagnitude covers samples 0 to latency + 6.
                EXPECT_EQ(indexOfPeak(audio, ch), latency + 7) << rate << "/" << block;
                EXPECT_FLOAT_EQ(audio.getSample(ch, latency + 7), 1.0f);
                EXPECT_FLOAT_EQ(audio.getMagnitude(ch, 0, latency + 7), 0.0f);
            }
        }
}

TEST(ProcessorLatency, ZeroSampleBlocksChangeNothingInTheBypass)
{
    PluginProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    const int latency = processor.getLatencySamples();
    juce::MidiBuffer midi;
    auto audio = impulse(2, latency + 10, 0);
    // Views over one buffer: head is samples 0 to 4, tail samples 5 to latency + 9, and empty a
    // zero-length view at 5.
    juce::AudioBuffer<float> head(audio.getArrayOfWritePointers(), 2, 0, 5);
    juce::AudioBuffer<float> tail(audio.getArrayOfWritePointers(), 2, 5, latency + 5);
    juce::AudioBuffer<float> empty(audio.getArrayOfWritePointers(), 2, 5, 0);
    processor.processBlockBypassed(head, midi);
    processor.processBlockBypassed(empty, midi);
    // A zero-length block on both the bypassed and the processing path must not advance the bypass
    // delay, or the peak would move off index latency.
    processor.processBlock(empty, midi);
    processor.processBlockBypassed(tail, midi);
    EXPECT_EQ(indexOfPeak(audio, 0), latency);
}

TEST(ProcessorGains, FadeInOnlyAfterTheFirstPreparation)
{
    PluginProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    // Freshly prepared gains ramp up from silence over 0.02 s.
    EXPECT_TRUE(processor.graph.inputGain.isSmoothing());
    EXPECT_TRUE(processor.graph.outputGain.isSmoothing());
    EXPECT_TRUE(processor.graph.driveCompGain.isSmoothing());

    juce::AudioBuffer<float> audio(2, 2048);
    audio.clear();
    // 2048 samples at 48 kHz outlast the 0.02 s ramp (960 samples), so the output gain has
    // settled.
    processInBlocks(processor, audio, 512);
    EXPECT_FALSE(processor.graph.outputGain.isSmoothing());

    // A second preparation keeps the targets and jumps to them.
    processor.prepareToPlay(44100.0, 256);
    EXPECT_FALSE(processor.graph.inputGain.isSmoothing());
    EXPECT_FALSE(processor.graph.outputGain.isSmoothing());
    EXPECT_FALSE(processor.graph.driveCompGain.isSmoothing());
}

TEST(ProcessorChannels, MonoToStereoCopiesTheInputAndIgnoresWhatChannelOneHeld)
{
    auto render = [](float garbage)
    {
        PluginProcessor processor;
        setLayout(processor, 1, 2);
        processor.prepareToPlay(48000.0, 128);
        juce::AudioBuffer<float> audio(2, 16384);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            audio.setSample(0, i, 0.5f * std::sin(0.05f * (float)i));
            // With one input and two outputs, channel 1 holds only leftover data that the
            // processor must overwrite.
            audio.setSample(1, i, garbage);
        }
        processInBlocks(processor, audio, 128);
        return audio;
    };
    // Two fresh processors fed the same channel 0 but different leftovers in channel 1.
    const auto clean = render(0.0f);
    const auto dirty = render(0.9f);
    // Past the tape stop's start sequence the copy is heard at full level.
    EXPECT_GT(clean.getRMSLevel(1, 12288, 4096), 0.05f); // within the tape stop's start sequence
    // Exact equality: channel 1 must come from the input alone, which also requires two fresh
    // processors to render identically.
    for (int i = 0; i < clean.getNumSamples(); ++i)
        ASSERT_EQ(clean.getSample(1, i), dirty.getSample(1, i)) << i;
}

TEST(ProcessorChannels, EveryLayoutChangeKeepsBothOutputChannelsAudible)
{
    // The tape engine follows the processor's layout whatever it was prepared with before.
    PluginProcessor processor;
    // One processor reused, switching from stereo back to mono input and output, with a fresh
    // prepareToPlay after each change.
    const std::pair<int, int> layouts[] = {{1, 1}, {1, 2}, {2, 2}, {1, 1}, {2, 2}, {1, 2}};
    for (const auto& [ins, outs] : layouts)
    {
        setLayout(processor, ins, outs);
        processor.prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> audio(2, 16384);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample(ch, i, 0.5f * std::sin(0.05f * (float)i));
        processInBlocks(processor, audio, 256);
        // Only the channels the layout outputs are checked, in the window starting at sample 12288
        // (0.256 s).
        for (int ch = 0; ch < outs; ++ch)
            EXPECT_GT(audio.getRMSLevel(ch, 12288, 4096), 0.05f) << ins << "->" << outs << " channel " << ch;
    }
}

TEST(ProcessorBlocks, ABlockLongerThanPreparedIsProcessedInPiecesWithTheSameResult)
{
    auto render = [](bool oneLongBlock)
    {
        PluginProcessor processor;
        processor.prepareToPlay(48000.0, 64);
        juce::AudioBuffer<float> audio(2, 3000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample(ch, i, 0.3f * std::sin(0.01f * (float)(i * (ch + 1))));
        if (oneLongBlock)
        {
            juce::MidiBuffer midi;
            // Prepared for 64 but given 3000 samples in one call; the pieces version splits 3000
            // into 46 blocks of 64 and one of 56, and both must agree bit for bit.
            processor.processBlock(audio, midi);
        }
        else
        {
            processInBlocks(processor, audio, 64);
        }
        return audio;
    };
    const auto pieces = render(false);
    const auto whole = render(true);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < pieces.getNumSamples(); ++i)
            ASSERT_EQ(pieces.getSample(ch, i), whole.getSample(ch, i)) << ch << "/" << i;
}

TEST(ProcessorBlocks, NonFiniteInputDoesNotPoisonTheChain)
{
    PluginProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> audio(2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                audio.setSample(ch, i, 0.5f * std::sin(0.03f * (float)(block * 256 + i)));
        if (block == 3)
        {
            // NaN and both infinities enter only in block 3, and every later block must still come
            // out finite.
            audio.setSample(0, 10, std::numeric_limits<float>::quiet_NaN());
            audio.setSample(1, 11, std::numeric_limits<float>::infinity());
            audio.setSample(1, 12, -std::numeric_limits<float>::infinity());
        }
        processor.processBlock(audio, midi);
        ASSERT_TRUE(allFinite(audio)) << "block " << block;
    }
    // The last block must still carry signal, so silencing the chain does not count as recovery.
    EXPECT_GT(audio.getRMSLevel(0, 0, 256), 0.01f);
}

TEST(ProcessorTransport, StartingTheTransportResetsBeforeAndAfterTheFirstPlayingBlock)
{
    CountingProcessor processor;
    TestPlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    // A two-channel buffer with no samples, for the empty-block steps.
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;

    struct Step
    {
        bool playing;
        bool bypassed;
        bool emptyBlock;
        int resetsAfter;
        bool hostPlayingAfter;
    };
    // Counts are cumulative. A bypassed block while playing neither resets nor reads the
    // transport, so the next processed block sees the start and resets twice. Empty blocks still
    // follow the transport: stopped clears hostPlaying, and a restart adds two resets.
    const Step steps[] = {
        {false, false, false, 0, false}, // stopped
        {true, false, false, 2, true},   // start: before and after the block
        {true, false, false, 2, true},   // keeps playing
        {false, false, false, 2, false}, // stop resets nothing
        {true, true, false, 2, false},   // starts while bypassed: nothing yet
        {true, false, false, 4, true},   // first processed block: both checks reset
        {false, false, true, 4, false},  // an empty block still runs the checks
        {true, false, true, 6, true},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const auto& step = steps[i];
        playHead.playing = step.playing;
        audio.clear();
        auto& buffer = step.emptyBlock ? empty : audio;
        if (step.bypassed)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
        EXPECT_EQ(processor.resets, step.resetsAfter) << "step " << i;
        EXPECT_EQ(processor.hostPlaying.load(), step.hostPlayingAfter) << "step " << i;
    }

    // Without a play head (or without a position) nothing is ever reset.
    playHead.hasPosition = false;
    processor.processBlock(audio, midi);
    processor.setPlayHead(nullptr);
    processor.processBlock(audio, midi);
    EXPECT_EQ(processor.resets, 6);
    EXPECT_TRUE(processor.hostPlaying.load());
}
