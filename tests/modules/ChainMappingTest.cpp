/*
 * Checks how the plug-in processor's parameters reach its DSP chain, and what latency and meter
 * readings the chain then gives. A small fixture prepares a PluginProcessor at 48 kHz with
 * 480-sample blocks. It sets parameters in their plain units through the parameter tree and pushes
 * a stereo signal through processBlock or processBlockBypassed, keeping the left channel. The
 * mapping tests read zones and gains straight from the processor's graph. A changed parameter
 * shows there only after setParams runs, while the defaults are already in place right after
 * prepareToPlay.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr int testBlock = 480;

struct PreparedProcessor
{
    // Preparing in the constructor is what lets the defaults test read the mapped zones without
    // calling setParams.
    explicit PreparedProcessor(double rate = testRate, int block = testBlock)
    {
        processor.prepareToPlay(rate, block);
    }

    void set(const char* id, float value)
    {
        auto* p = processor.parameters->getParameter(id);
        // The value is given in the parameter's own units and mapped to 0..1 through its range;
        // for example azimuth 0 degrees becomes 0.5, as checked further down.
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    // Runs a stereo signal through the processor in blocks; returns the left output.
    std::vector<float> run(const std::vector<float>& input, bool bypassed = false)
    {
        std::vector<float> out(input.size());
        juce::AudioBuffer<float> buffer(2, testBlock);
        juce::MidiBuffer midi;
        for (size_t start = 0; start < input.size(); start += testBlock)
        {
            const int n = (int)std::min<size_t>(testBlock, input.size() - start);
            // The last block may be shorter than 480, so the buffer is shrunk in place without
            // reallocating; 25000 samples give 52 full blocks and a final block of 40.
            buffer.setSize(2, n, false, false, true);
            // Both channels get the same input.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom(ch, 0, input.data() + start, n);
            if (bypassed)
                processor.processBlockBypassed(buffer, midi);
            else
                processor.processBlock(buffer, midi);
            // Copying to out at offset start keeps the output aligned sample for sample with the
            // input.
            std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, out.begin() + (long)start);
        }
        return out;
    }

    PluginProcessor processor;
};
} // namespace

TEST(ChainMapping, DefaultSettingsReachZonesAndGains)
{
    PreparedProcessor p;
    auto& g = p.processor.graph;

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Each zone is checked on both channel instances; only the random frequency below differs
        // between them.
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::amount), 65.0f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::depth), 60.0f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::freq), 0.17f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::randHold), 175.0f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::randDepth), 75.0f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::amFreq), 0.03f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::amDepth), 75.0f);
        EXPECT_EQ(g.warp.getZone(i, WarpZones::warp), 0.0f);
        EXPECT_EQ(g.shift.getZone(i, ShiftZones::shift), 0.0f);
        EXPECT_EQ(g.shift.getZone(i, ShiftZones::glide), 50.0f);
        EXPECT_EQ(g.shift.getZone(i, ShiftZones::window), 2048.0f);
        EXPECT_FLOAT_EQ(g.tone.getZone(i, ToneZones::hp), 122.3f);
        EXPECT_FLOAT_EQ(g.tone.getZone(i, ToneZones::lp), 14475.5f);
        EXPECT_EQ(g.tone.getZone(i, ToneZones::tone), 0.0f);
        EXPECT_EQ(g.tone.getZone(i, ToneZones::phase), 0.0f);
        EXPECT_EQ(g.tone.getZone(i, ToneZones::center), 800.0f); // never written
        EXPECT_EQ(g.tapeStop.getZone(i, TapeStopZones::stop), 0.0f);
    }

    // "Mismatch" is on by default: the second channel's randomness runs 1 Hz faster.
    EXPECT_FLOAT_EQ(g.chew.getZone(0, ChewZones::randFreq), 21.9f);
    EXPECT_FLOAT_EQ(g.chew.getZone(1, ChewZones::randFreq), 22.9f);
    EXPECT_EQ(g.speaker.getZone(0, SpeakerZones::bypass), 1.0f);

    // Gains are compared as linear factors; 0.48805 is about -6.2 dB and 2.4746 about +7.9 dB.
    EXPECT_NEAR(g.driveCompGain.getGainLinear(), 0.48805f, 1.0e-4f);
    EXPECT_NEAR(g.outputGain.getGainLinear(), 2.4746f, 1.0e-4f);
    EXPECT_FLOAT_EQ(g.inputGain.getGainLinear(), 1.0f);
}

TEST(ChainMapping, ChangedSettingsReachTheChainAtTheNextCall)
{
    PreparedProcessor p;
    auto& g = p.processor.graph;

    // With stereo at 0 the 1 Hz offset is dropped and both channels' random frequency becomes
    // 21.9.
    p.set(ParamIDs::stereo, 0.0f);
    p.set(ParamIDs::speaker, 1.0f);
    p.set(ParamIDs::stop, 1.0f);
    // Magnetosis drives the warp zone, checked on both instances below.
    p.set(ParamIDs::magnetosis, 1.0f);
    p.set(ParamIDs::shift, -7.5f);
    p.set(ParamIDs::depth, 12.0f);
    p.set(ParamIDs::tone, -40.0f);
    p.set(ParamIDs::phase, 1.0f);
    p.set(ParamIDs::drive, 100.0f);
    p.set(ParamIDs::output, 0.0f);
    p.set(ParamIDs::input, -6.0f);

    // Nothing moves before the mapping runs.
    EXPECT_EQ(g.speaker.getZone(0, SpeakerZones::bypass), 1.0f);
    // setParams copies the parameter values into the graph; the test calls it directly, without
    // processing a block.
    p.processor.setParams();

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::randFreq), 21.9f);
        EXPECT_EQ(g.tapeStop.getZone(i, TapeStopZones::stop), 1.0f);
        EXPECT_EQ(g.warp.getZone(i, WarpZones::warp), 1.0f);
        EXPECT_FLOAT_EQ(g.shift.getZone(i, ShiftZones::shift), -7.5f);
        EXPECT_FLOAT_EQ(g.chew.getZone(i, ChewZones::depth), 12.0f);
        EXPECT_FLOAT_EQ(g.tone.getZone(i, ToneZones::tone), -40.0f);
        EXPECT_EQ(g.tone.getZone(i, ToneZones::phase), 1.0f);
    }
    // Turning the speaker parameter on clears the speaker's bypass zone.
    EXPECT_EQ(g.speaker.getZone(0, SpeakerZones::bypass), 0.0f);
    // Drive 100 gives a compensation of -9 dB (0.35481), and input -6 dB gives 10^(-6/20) =
    // 0.50119.
    EXPECT_NEAR(g.driveCompGain.getGainLinear(), 0.35481f, 1.0e-5f);
    EXPECT_NEAR(g.outputGain.getGainLinear(), 1.6788f, 1.0e-4f);
    EXPECT_NEAR(g.inputGain.getGainLinear(), 0.50119f, 1.0e-5f);
}

TEST(ChainMapping, TapeEngineTakesNormalisedTapeSectionValues)
{
    struct Case
    {
        float drive, drops, azimuth, bias;
        float sat, chewDepth, chewFreq, azimuthValue, width;
    };
    const Case cases[] = {{0.6923f, 0.0f, 0.5f, 0.136f, 0.6923f, 0.0f, 0.0f, 0.5f, 0.136f},
                          {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f}};

    for (const auto& c : cases)
    {
        ChainParameterValues v;
        v.driveNormalised = c.drive;
        v.dropsNormalised = c.drops;
        v.azimuthNormalised = c.azimuth;
        v.biasNormalised = c.bias;
        // Each case pins the order of the five writes and the index each one goes to. In both
        // cases saturation equals drive, width equals bias and azimuth passes through unchanged.
        // Drops at 1 gives a chew depth of 0.5 and a chew frequency of 1.
        const auto w = ParameterMapping::tapeEngineWrites(v).writes;

        EXPECT_EQ(w[0].index, 17);
        EXPECT_EQ(w[0].value, c.sat);
        EXPECT_EQ(w[1].index, 45);
        EXPECT_EQ(w[1].value, c.chewDepth);
        EXPECT_EQ(w[2].index, 46);
        EXPECT_EQ(w[2].value, c.chewFreq);
        EXPECT_EQ(w[3].index, 30);
        EXPECT_EQ(w[3].value, c.azimuthValue);
        EXPECT_EQ(w[4].index, 18);
        EXPECT_EQ(w[4].value, c.width);
    }

    // AZIMUTH 0 degrees sits in the middle of its range.
    PluginProcessor processor;
    auto* azimuth = processor.parameters->getParameter(ParamIDs::azimuth);
    // The normalised value is read back to show that 0 degrees maps to 0.5.
    azimuth->setValueNotifyingHost(azimuth->convertTo0to1(0.0f));
    EXPECT_FLOAT_EQ(azimuth->getValue(), 0.5f);
}

// At rest (no chew wobble, no azimuth, warp and bend off, tape playing since its start sequence passed)
// an impulse leaves the dry path and host bypass exactly the reported latency later: the tape
// engine's latency, the chew module's 128 samples and the tape stop's 2. The wet path runs
// through the engine's oversampling filters, which spread the impulse by a few samples around
// that point.
TEST(ChainLatency, ImpulseArrivesAfterTheReportedLatencyOnEveryPath)
{
    constexpr size_t impulseAt = 24000; // past the tape stop's start sequence (about 170 ms)

    struct Case
    {
        const char* name;
        float mix;
        bool bypassed;
    };
    for (const auto& c : {Case{"dry", 0.0f, false}, Case{"wet", 100.0f, false}, Case{"bypass", 100.0f, true}})
    {
        SCOPED_TRACE(c.name);
        PreparedProcessor p;
        p.set(ParamIDs::chew, 0.0f);
        p.set(ParamIDs::azimuth, 0.0f); // no azimuth delay of the first channel
        p.set(ParamIDs::mix, c.mix);

        std::vector<float> in(impulseAt + 1000, 0.0f);
        in[impulseAt] = 1.0f;
        const auto out = p.run(in, c.bypassed);

        const auto latency = (size_t)p.processor.getLatencySamples();
        EXPECT_EQ(latency, (size_t)(p.processor.graph.tapeModel.getLatencySamples() + 130));
        // Dry and host bypass are checked as pure delays: a single exact 1.0 at impulseAt +
        // latency, with every other sample exactly zero.
        const bool pureDelay = c.mix == 0.0f || c.bypassed;
        if (pureDelay)
        {
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], i == impulseAt + latency ? 1.0f : 0.0f) << i;
            continue;
        }
        // The peak is taken by magnitude because the filter spread around it can swing negative.
        const auto peak = (size_t)std::distance(
            out.begin(), std::max_element(out.begin(), out.end(),
                                          [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_NEAR((double)peak, (double)(impulseAt + latency), 3.0);
        // The last 16 samples before the expected arrival are left unchecked to allow for filter
        // spread. Writing i + 16 on the left avoids an unsigned subtraction.
        for (size_t i = 0; i + 16 < impulseAt + latency; ++i)
            ASSERT_LT(std::abs(out[i]), 1.0e-3f * std::abs(out[peak])) << i;
    }
}

TEST(ChainLatency, SilenceStaysSilentAndTheMeterReadsItsFloor)
{
    PreparedProcessor p;
    std::vector<float> in(4800, 0.0f);
    for (auto v : p.run(in))
        ASSERT_EQ(v, 0.0f);

    // The meter falls to its floor on silence and reads through the tape stop's first zone map.
    EXPECT_EQ(p.processor.getMeterLevel(), p.processor.graph.tapeStop.getZone(0, TapeStopZones::meter));
    // -100 is the meter's floor, which it must reach after 4800 silent samples.
    EXPECT_EQ(p.processor.getMeterLevel(), -100.0f);
}

TEST(ChainLatency, MeterShowsTheOutputPeak)
{
    PreparedProcessor p;
    p.set(ParamIDs::mix, 0.0f); // the delayed dry signal only

    std::vector<float> in(24000, 0.0f);
    // The impulse passes only through the delayed dry path. A peak of 0.5 is 20·log10(0.5) ≈ -6.02
    // dB, which the meter must show.
    in[in.size() - 200] = 0.5f;
    p.run(in);
    EXPECT_NEAR(p.processor.getMeterLevel(), -6.02f, 0.05f);
}
