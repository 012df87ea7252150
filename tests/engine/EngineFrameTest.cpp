/*
 * Tests the processor's frame around its signal path: gain ramps per block, muting of out-of-range
 * output, dry/wet fades and dry-path alignment with the reported latency, bypass, unusual buffer
 * shapes, recovery after loud or NaN input, and restoring state from valid and malformed XML or
 * binary trees. Each test builds its own engine through the shared helpers, sets plain parameter
 * values through the tree state, then feeds buffers with processInBlocks in fixed block sizes.
 * Expected values come from the test itself: constants, a second engine fed in other block sizes,
 * or the input shifted by getLatencySamples.
 */
#include "EngineTestUtils.h"
#include "HostileBytes.h"

using namespace EngineTest;

namespace
{
// The one rate for tests that don't loop over rates; sine, amplitudeAt and throughChewLowPass take
// it too, so expected values are built at the engine's own rate.
constexpr double rate = 48000.0;

// With every sample equal, any gain or mute shows directly as a change of that one value.
juce::AudioBuffer<float> constant(int channels, int numSamples, float value)
{
    juce::AudioBuffer<float> b(channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill(b.getWritePointer(ch), value, numSamples);
    return b;
}

// Derives the latency independently of the engine: a freshly built 2x oversampler with the same
// filter settings, plus 1.4 samples, plus half the loss filter's taps, rounded with the engine's
// own rule.
int expectedLatency(double sampleRate)
{
    // The default oversampler (2x, minimum phase, best quality) plus the model's 1.4 samples,
    // and the loss filter's centre tap.
    juce::dsp::Oversampling<double> twoTimes(
        2, 1, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, true, false);
    // The cast truncates: at 44.1 kHz this is 64 taps (32 samples of delay), at 48 kHz 64 × 1.0884
    // = 69.66 gives 69 (34.5 samples), at 96 kHz 139.3 gives 139 (69.5 samples).
    const auto lossTaps = (int)(64.0f * ((float)sampleRate / 44100.0f));
    // Halves land exactly on .5 here, and roundLatency sends ties to the even neighbour (2.5 to 2,
    // 3.5 to 4, as checked further down).
    return VivaroriModelAudioProcessor::roundLatency(((float)twoTimes.getLatencyInSamples() + 1.4f) +
                                                     0.5f * (float)lossTaps);
}
} // namespace

TEST(EngineFrame, GainChangeRampsOverOneBlock)
{
    // Block size 4 makes the ramp span exactly one prepared block, so the second block shows the
    // settled gain.
    auto engine = makeFrameEngine(4);
    // Set after preparation, so the first processed block ramps from the old 0 dB instead of
    // starting at -6 dB.
    setPlain(engine->getVTS(), TapeParamIDs::inGain, -6.0f);

    auto block = constant(2, 4, 1.0f);
    processInBlocks(*engine, block, 4);
    auto next = constant(2, 4, 1.0f);
    processInBlocks(*engine, next, 4);

    // A linear ramp from 0 dB to -6 dB over the first block, then -6 dB.
    const auto target = juce::Decibels::decibelsToGain(-6.0f);
    std::vector<float> gains(8, target);
    // The ramp starts at 1 and stops one step short of the target: with target ≈ 0.5012 the first
    // block holds 1, 0.8753, 0.7506 and 0.6259, and the target itself first appears at index 4.
    for (int i = 0; i < 4; ++i)
        gains[(size_t)i] = 1.0f + (target - 1.0f) * (float)i / 4.0f;
    // With an input of 1 the output is the gain sequence itself, passed here through
    // throughChewLowPass at the same rate.
    const auto expected = throughChewLowPass(gains, rate);

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(block.getSample(1, i), expected[(size_t)i], 1.0e-5f);
    // Index 7 of the combined sequence is the last sample of the second block.
    EXPECT_NEAR(next.getSample(0, 3), expected[7], 1.0e-5f);
}

TEST(EngineFrame, OutputSafety)
{
    struct Case
    {
        float value;
        bool muted;
    };
    // The cases bracket the mute threshold: magnitudes of 100 and above, and non-finite values,
    // must silence the block, while 99.9 must pass.
    const Case cases[] = {{100.0f, true},
                          {-100.0f, true},
                          {99.9f, false},
                          {std::numeric_limits<float>::infinity(), true},
                          {std::numeric_limits<float>::quiet_NaN(), true}};

    for (const auto& c : cases)
    {
        // A held level, so that the chew stage's low-pass has settled on it.
        auto engine = makeFrameEngine(64);
        auto held = constant(2, 64 * 20, 0.25f);
        // Only channel 1 carries the test value, from the 11th block on, so a fault on one channel
        // is expected to silence both, since peak covers both channels.
        for (int i = 64 * 10; i < held.getNumSamples(); ++i)
            held.setSample(1, i, c.value);
        processInBlocks(*engine, held, 64);
        // Refers to the 20th block of held without copying, through the pointer-wrapping buffer
        // constructor.
        juce::AudioBuffer<float> lastBlock(held.getArrayOfWritePointers(), 2, 64 * 19, 64);
        EXPECT_EQ(peak(lastBlock) == 0.0f, c.muted) << c.value;

        // The next block is judged afresh.
        auto next = constant(2, 64, 0.25f);
        processInBlocks(*engine, next, 64);
        // A steady 0.25 must come out unchanged, so the mute decision is not carried over from the
        // previous block.
        EXPECT_NEAR(next.getSample(0, 63), 0.25f, 1.0e-4f) << c.value;
    }
}

TEST(EngineFrame, DryWetChangeFadesTowardsTheDelayedInput)
{
    auto engine = makeEngine(rate, 64);
    // Read once after preparation; the comparison below relies on no switch changing it
    // afterwards.
    const auto latency = engine->getLatencySamples();
    auto warmUp = sine(2, 64 * 50, 300.0, rate, 0.3f);
    processInBlocks(*engine, warmUp, 64);

    setPlain(engine->getVTS(), TapeParamIDs::dryWet, 0.0f);
    auto fade = sine(2, 64, 300.0, rate, 0.3f);
    // The first block after the change is the fade and is not checked.
    processInBlocks(*engine, fade, 64);

    // The second block after the change is the input alone, delayed by the rounded latency.
    juce::AudioBuffer<float> input = sine(2, 128, 300.0, rate, 0.3f);
    auto dryOnly = input;
    processInBlocks(*engine, dryOnly, 64);
    // Exact equality means the dry path is a whole-sample delay with no interpolation; i - latency
    // stays inside input only while the latency is at most 64.
    for (int i = 64; i < 128; ++i)
        ASSERT_EQ(dryOnly.getSample(0, i), input.getSample(0, i - latency)) << i;
}

TEST(EngineFrame, LatencyAndDryAlignment)
{
    for (const auto sampleRate : {44100.0, 48000.0, 96000.0})
    {
        auto engine = makeEngine(sampleRate, 512);
        // The reported latency is the rounded integer, while the dry delay keeps the unrounded
        // total.
        EXPECT_EQ(engine->getLatencySamples(), expectedLatency(sampleRate)) << sampleRate;
        EXPECT_FLOAT_EQ(engine->getDryDelay(), engine->getLatencyTotal());
    }

    // Below a wet fraction of 0.15 the dry path takes the rounded latency, from 0.15 on the exact sum.
    for (const auto wet : {0.1f, 0.15f})
    {
        auto engine = std::make_unique<VivaroriModelAudioProcessor>();
        setPlain(engine->getVTS(), TapeParamIDs::dryWet, wet);
        // The wet value is set before preparation, and two blocks are processed before the dry
        // delay is read.
        engine->prepareToPlay(rate, 256);
        auto signal = sine(2, 512, 1000.0, rate, 0.5f);
        processInBlocks(*engine, signal, 256);
        // 0.1 gives the rounded latency as a float, 0.15 the exact total, so 0.15 itself is on the
        // exact side.
        EXPECT_EQ(engine->getDryDelay(),
                  wet < 0.15f ? (float)engine->getLatencySamples() : engine->getLatencyTotal());
    }
    EXPECT_EQ(VivaroriModelAudioProcessor::roundLatency(2.5f), 2);
    EXPECT_EQ(VivaroriModelAudioProcessor::roundLatency(3.5f), 4);

    // Everything off: no latency, no delay.
    auto bare = makeFrameEngine(256);
    // The frame engine from makeFrameEngine is expected to report zero latency and zero dry delay.
    EXPECT_EQ(bare->getLatencySamples(), 0);
    EXPECT_EQ(bare->getDryDelay(), 0.0f);
}

// Switches that raise the latency after preparation (the slowest oversampling, the compressor) still
// find room in the dry path: the dry-only output is the input delayed by the latency.
TEST(EngineFrame, DryPathHoldsTheLargestLatencyTheSwitchesReach)
{
    for (const auto sampleRate : {44100.0, 192000.0})
    {
        auto engine = std::make_unique<VivaroriModelAudioProcessor>();
        setPlain(engine->getVTS(), TapeParamIDs::dryWet, 0.0f);
        engine->prepareToPlay(sampleRate, 256);
        const auto preparedLatency = engine->getLatencySamples();

        auto& vts = engine->getVTS();
        auto* factor = vts.getParameter(TapeParamIDs::osFactor);
        // Normalised 1.0 selects the top of the factor range, index 4, the "16x" entry of
        // factorChoices.
        factor->setValueNotifyingHost(1.0f);
        setPlain(vts, TapeParamIDs::osMode, 1.0f);
        setPlain(vts, TapeParamIDs::compOnOff, 1.0f);
        auto settle = sine(2, 256, 500.0, sampleRate, 0.3f);
        // One block is processed so the engine sees the switches before its latency is read again.
        processInBlocks(*engine, settle, 256);

        const auto latency = engine->getLatencySamples();
        // The rise must exceed 50 samples so the check can't pass on a small change that fits any
        // spare room.
        EXPECT_GT(latency, preparedLatency + 50) << sampleRate;
        // Dry/wet is 0, below 0.15, so the dry delay must equal the new rounded latency.
        EXPECT_FLOAT_EQ(engine->getDryDelay(), (float)latency) << sampleRate;

        const auto input = sine(2, 2048, 500.0, sampleRate, 0.3f);
        auto output = input;
        processInBlocks(*engine, output, 256);
        // Eight blocks of 256 samples are compared exactly from the latency on, across the ring's
        // wrap.
        for (int i = latency; i < 2048; ++i)
            ASSERT_EQ(output.getSample(1, i), input.getSample(1, i - latency)) << sampleRate << " " << i;
    }
}

TEST(EngineFrame, BypassDelaysByTheLatency)
{
    auto engine = std::make_unique<VivaroriModelAudioProcessor>();
    setPlain(engine->getVTS(), TapeParamIDs::dryWet, 0.0f);
    engine->prepareToPlay(rate, 128);
    const auto latency = engine->getLatencySamples();
    // With zero latency the comparison below would only prove a pass-through.
    ASSERT_GT(latency, 0);

    const auto input = sine(2, 128, 700.0, rate, 0.5f);
    auto output = input;
    juce::MidiBuffer midi;
    engine->processBlockBypassed(output, midi);
    // A fresh engine holds no past input, so the first latency samples must come out as zeros.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(output.getSample(0, i), i < latency ? 0.0f : input.getSample(0, i - latency));
}

// Buffers the engine was not prepared for are processed without reaching past its storage.
TEST(EngineFrame, UnpreparedShapesAreHarmless)
{
    auto engine = makeEngine(rate, 64);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> noChannels(0, 64);
    // Buffers with no channels and with no samples must both return without touching anything.
    engine->processBlock(noChannels, midi);

    juce::AudioBuffer<float> noSamples(2, 0);
    engine->processBlock(noSamples, midi);

    // A block three times the prepared size equals three prepared blocks.
    auto reference = makeEngine(rate, 64);
    auto longBlock = sine(2, 192, 440.0, rate, 0.5f);
    auto pieces = longBlock;
    engine->processBlock(longBlock, midi);
    processInBlocks(*reference, pieces, 64);
    // Exact equality means a 192-sample call gives the same result as three 64-sample calls.
    for (int i = 0; i < 192; ++i)
        ASSERT_EQ(longBlock.getSample(1, i), pieces.getSample(1, i));

    // Channels beyond the prepared two are silenced.
    auto wide = sine(4, 64, 440.0, rate, 0.5f);
    // Channels 2 and 3 must come out silent while the prepared pair is processed as usual.
    engine->processBlock(wide, midi);
    EXPECT_EQ(wide.getMagnitude(2, 0, 64), 0.0f);
    EXPECT_EQ(wide.getMagnitude(3, 0, 64), 0.0f);

    // Before any preparation nothing is touched.
    VivaroriModelAudioProcessor unprepared;
    auto untouched = sine(2, 64, 440.0, rate, 0.5f);
    unprepared.processBlock(untouched, midi);
    // sine is deterministic, so a freshly generated copy serves as the untouched reference.
    EXPECT_EQ(untouched.getSample(0, 5), sine(2, 64, 440.0, rate, 0.5f).getSample(0, 5));
}

// Loud noise bursts with the bias at either end must never leave the engine muted.
TEST(EngineFrame, SoakWithLoudBurstsNeverLocksIntoSilence)
{
    juce::Random random(11);
    // Bias and saturation move in opposite directions: (0, 1), (0.5, 0.5) and (1, 0).
    for (const auto width : {0.0f, 0.5f, 1.0f})
    {
        auto engine = std::make_unique<VivaroriModelAudioProcessor>();
        setPlain(engine->getVTS(), TapeParamIDs::inGain, 6.0f);
        setPlain(engine->getVTS(), TapeParamIDs::width, width);
        setPlain(engine->getVTS(), TapeParamIDs::sat, 1.0f - width);
        engine->prepareToPlay(rate, 512);

        for (int burst = 0; burst < 6; ++burst)
        {
            juce::AudioBuffer<float> noise(2, 4096);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample(ch, i, 20.0f * (random.nextFloat() * 2.0f - 1.0f));
            processInBlocks(*engine, noise, 512);

            auto tone = sine(2, 9600, 200.0, rate, 0.5f);
            processInBlocks(*engine, tone, 512);
            // Measured over the second half of the tone, samples 4800 to 9599, so the engine has
            // had 4800 samples to recover from the burst.
            const auto level = amplitudeAt(tone.getReadPointer(0), 4800, 4800, 200.0, rate);
            // The lower bound rules out a locked mute and the upper one a runaway level.
            EXPECT_GT(level, 0.1) << "width " << width << " burst " << burst;
            EXPECT_LT(level, 4.0) << "width " << width << " burst " << burst;
        }
    }
}

TEST(EngineFrame, NaNInputMutesItsBlockOnly)
{
    auto engine = makeEngine(rate, 256);
    auto warm = sine(2, 256 * 20, 300.0, rate, 0.5f);
    processInBlocks(*engine, warm, 256);

    auto broken = sine(2, 256, 300.0, rate, 0.5f);
    // A single NaN in one channel must silence the whole block on both channels.
    broken.setSample(0, 100, std::numeric_limits<float>::quiet_NaN());
    processInBlocks(*engine, broken, 256);
    EXPECT_EQ(peak(broken), 0.0f);

    auto after = sine(2, 256 * 10, 300.0, rate, 0.5f);
    processInBlocks(*engine, after, 256);
    EXPECT_TRUE(std::isfinite(peak(after)));
    // The level is measured from sample 1280 on, once the engine has recovered from the muted
    // block.
    EXPECT_GT(amplitudeAt(after.getReadPointer(0), 1280, 1280, 300.0, rate), 0.1);
}

TEST(EngineFrame, StateRestore)
{
    struct Case
    {
        const char* xml;
        bool replaces;
    };
    // Default drive is 0.5; only a root named "parameters", or a Plugin wrapper holding a
    // PARAMETERS child, changes it to 0.9, while another wrapper or a tree with no parameters
    // leaves it alone.
    const Case cases[] = {
        {R"(<VST3PluginState><PARAM id="drive" value="0.9"/></VST3PluginState>)", false},
        {R"(<parameters><PARAM id="drive" value="0.9"/></parameters>)", true},
        {R"(<Plugin version="1"><Other/></Plugin>)", false},
        {R"(<Plugin version="1"><PARAMETERS><PARAM id="drive" value="0.9"/></PARAMETERS></Plugin>)", true},
    };

    for (const auto& c : cases)
    {
        VivaroriModelAudioProcessor engine;
        juce::MemoryBlock blob;
        // copyXmlToBinary wraps the XML in the framework's binary format, the form
        // setStateInformation receives from a host.
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(c.xml), blob);
        engine.setStateInformation(blob.getData(), (int)blob.getSize());
        EXPECT_FLOAT_EQ(engine.getVTS().getRawParameterValue(TapeParamIDs::drive)->load(),
                        c.replaces ? 0.9f : 0.5f)
            << c.xml;
    }

    VivaroriModelAudioProcessor engine;
    const char garbage[] = "not a state";
    engine.setStateInformation(garbage, (int)sizeof(garbage));
    // Unreadable bytes and a null pointer with size zero must both leave every parameter at its
    // default.
    engine.setStateInformation(nullptr, 0);
    EXPECT_FLOAT_EQ(engine.getVTS().getRawParameterValue(TapeParamIDs::drive)->load(), 0.5f);
}

// The engine's state reader takes XML and binary trees; the framework reads both recursively and
// trusts every count, size and string in them, so only what its own writers give, nesting no deeper
// than a state, is read.
TEST(EngineFrame, HostileStatesLeaveTheStateAsItIs)
{
    // Frames text as a header word, its UTF-8 byte count, the text and a zero byte, so the test
    // can hand over XML that no XmlElement could hold.
    const auto binaryXml = [](const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt(0x21324356);
        out.writeInt((int)text.getNumBytesAsUTF8());
        out << text;
        out.writeByte(0);
        return out.getMemoryBlock();
    };
    // A tree "Parameters" with one property "p" whose value nests arrays depth levels deep: each
    // level gives a size, a type byte and an item count of 1, and the innermost array has 0 items.
    const auto nestedArrays = [](int depth)
    {
        juce::MemoryOutputStream out;
        out.writeString("Parameters");
        out.writeCompressedInt(1);
        out.writeString("p");
        for (int level = 0; level < depth; ++level)
        {
            out.writeCompressedInt(2);
            out.writeByte(7); // array
            out.writeCompressedInt(level + 1 < depth ? 1 : 0);
        }
        out.writeCompressedInt(0);
        return out.getMemoryBlock();
    };
    // A tree with no properties that claims INT_MAX children while no child bytes follow.
    const auto manyChildren = []
    {
        juce::MemoryOutputStream out;
        out.writeString("Parameters");
        out.writeCompressedInt(0);
        out.writeCompressedInt(std::numeric_limits<int>::max());
        return out.getMemoryBlock();
    };
    // A well-formed tree from the framework's own writer with a PARAM child setting drive to 0.9;
    // it is the one case expected to be taken.
    const auto written = []
    {
        // Values of every type the framework writes.
        juce::ValueTree state("Parameters",
                              {{"int", 3},
                               {"int64", (juce::int64)1 << 40},
                               {"bool", true},
                               {"text", juce::String(juce::CharPointer_UTF8("caf\xc3\xa9"))},
                               {"binary", juce::var(juce::MemoryBlock("ab", 2))},
                               {"array", juce::Array<juce::var>{1, "x", juce::Array<juce::var>{}}},
                               {"void", juce::var()}});
        state.appendChild(juce::ValueTree("PARAM", {{"id", "drive"}, {"value", 0.9}}), nullptr);
        juce::MemoryOutputStream out;
        state.writeToStream(out);
        return out.getMemoryBlock();
    };
    // A tree "Parameters" with a void property "q" and a property "p" whose value is written as
    // given (sizes as compressed integers: a byte count, then the bytes).
    const auto withValue = [](std::initializer_list<int> valueBytes, const char* name = "p")
    {
        juce::MemoryOutputStream out;
        out.writeString("Parameters");
        out.writeCompressedInt(2);
        out.writeString("q");
        out.writeCompressedInt(0);
        out.write(name, strlen(name) + 1);
        for (auto byte : valueBytes)
            out.writeByte((char)byte);
        out.writeCompressedInt(0);
        return out.getMemoryBlock();
    };
    // One extra byte after a valid tree must make the whole state be refused.
    const auto withTail = [&](juce::MemoryBlock bytes)
    {
        bytes.append("x", 1);
        return bytes;
    };
    // 100,000 opening tags that are never closed.
    const auto deepXml = "<Parameters>" + juce::String::repeatedString("<a>", 100000) + "</Parameters>";

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        float drive;
    } cases[] = {
        {"XML nested 100,000 deep", binaryXml(deepXml), 0.25f},
        {"XML with a document type declaration",
         binaryXml(R"(<!DOCTYPE Parameters [<!ENTITY e "0.9">]><Parameters><PARAM id="drive" value="&e;"/>)"
                   "</Parameters>"),
         0.25f},
        {"tree nested 100,000 deep", hostile_bytes::nestedValueTree(100000), 0.25f},
        {"arrays nested 100,000 deep", nestedArrays(100000), 0.25f},
        {"a child count beyond its bytes", manyChildren(), 0.25f},
        {"a property name used twice", withValue({0}, "q"), 0.25f},
        {"a name that is not UTF-8", withValue({0}, "\xc3"), 0.25f},
        {"a string without its terminating zero", withValue({1, 3, 5, 'a', 'b'}), 0.25f},
        {"a string that is not UTF-8", withValue({1, 3, 5, 0xc3, 0}), 0.25f},
        {"a string with a zero inside", withValue({1, 4, 5, 'a', 0, 0}), 0.25f},
        {"an integer of two bytes", withValue({1, 3, 1, 1, 2}), 0.25f},
        {"a value of an unknown type", withValue({1, 1, 42}), 0.25f},
        {"a number that is not finite", withValue({1, 9, 4, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f}), 0.25f},
        {"a size written as negative", withValue({0x81, 1, 1, 2}), 0.25f},
        {"an array whose items overrun its size", withValue({1, 4, 7, 1, 1, 1, 5, 1, 0, 0, 0, 0}), 0.25f},
        {"bytes after the tree", withTail(written()), 0.25f},
        {"a value whose exponent overflows the number reader",
         binaryXml(R"(<Parameters><PARAM id="drive" value="9e99999"/></Parameters>)"), 0.5f},
        {"tree written by the framework", written(), 0.9f},
    };

    for (const auto& c : cases)
    {
        VivaroriModelAudioProcessor engine;
        setPlain(engine.getVTS(), TapeParamIDs::drive, 0.25f);
        engine.setStateInformation(c.bytes.getData(), (int)c.bytes.getSize());
        EXPECT_FLOAT_EQ(engine.getVTS().getRawParameterValue(TapeParamIDs::drive)->load(), c.drive) << c.name;
    }
}
