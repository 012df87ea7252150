/*
 * Checks the two-in, two-out speaker module against its zone defaults and against a
 * double-precision reference that repeats its signal path sample by sample. That path is a bypass
 * crossfade, a smoothed fractional-delay echo per channel through a low-pass, two low-pass and two
 * high-pass sections, a peaking section and a fixed output gain. Each test builds a Speaker, which
 * registers the module's zones in a MapUI before init, and runs audio through it in place in fixed
 * blocks. It then compares the result with the reference or checks plain properties: exact
 * pass-through once bypassed, no echo across channels, and bounded output when corners lie above
 * half the rate.
 */
#include "ModuleTestUtils.h"

#include "speakerDSP.h"

#include <array>

namespace
{
/** A speaker module instance (two in, two out) with its zone map. */
struct Speaker
{
    explicit Speaker(int rate)
    {
        // Registers each zone by label and path in zones, which the tests use both to read
        // defaults and to set parameters by label, such as Bypass or LP.
        module->buildUserInterface(&zones);
        module->init(rate);
    }

    void run(std::vector<float>& left, std::vector<float>& right, int blockSize = 512)
    {
        // Walks the buffers in blocks of blockSize with a shorter last block: 4410 samples in
        // blocks of 300 give 14 full blocks and one of 210. The right vector must be at least as
        // long as left.
        for (size_t start = 0; start < left.size(); start += static_cast<size_t>(blockSize))
        {
            const int n = static_cast<int>(std::min(left.size() - start, static_cast<size_t>(blockSize)));
            // The same pointers serve as input and output, so the module works in place and the
            // vectors end up holding the result.
            float* io[2] = {left.data() + start, right.data() + start};
            module->compute(n, io, io);
        }
    }

    std::unique_ptr<dspSpeaker> module = std::make_unique<dspSpeaker>();
    MapUI zones;
};

/** The speaker written out in double precision in the form of its definition (default zones). */
struct SpeakerReference
{
    struct Section
    {
        // The defaults make a pass-through section (b0 = 1, everything else 0); v1 and v2 are the
        // two previous intermediate values.
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, v1 = 0, v2 = 0;

        // Direct form II: the feedback terms form v from the input, and the feed-forward terms
        // form the output from v and its two predecessors; a1 and a2 are subtracted, so they carry
        // the sign of the denominator.
        double process(double u)
        {
            const double v = u - (a1 * v1 + a2 * v2);
            const double y = b0 * v + b1 * v1 + b2 * v2;
            v2 = v1;
            v1 = v;
            return y;
        }
    };

    // Bilinear second-order section with k the reciprocal tangent of the prewarped corner and
    // delta its damping. The low-pass numerator is 1, 2, 1 over d and the high-pass numerator k²,
    // −2k², k² over d, so each has unit gain at its passband end (DC or half the rate).
    static Section butterworth(double k, double delta, bool highPass)
    {
        const double d = k * k + delta * k + 1;
        Section s;
        s.a1 = 2 * (1 - k * k) / d;
        s.a2 = (k * k - delta * k + 1) / d;
        s.b0 = highPass ? k * k / d : 1 / d;
        s.b1 = highPass ? -2 * k * k / d : 2 / d;
        s.b2 = s.b0;
        return s;
    }

    struct Channel
    {
        // Ring buffer of past inputs already scaled by 1 − S; its 16384 slots cover the farthest
        // tap of 12001 samples.
        std::vector<double> line = std::vector<double>(16384, 0.0);
        // Smoothed echo delay in seconds; it is stored in double but updated in float.
        double delay = 0;
        std::array<Section, 6> sections; // echo low-pass, LP1, LP2, HP1, HP2, presence
    };

    explicit SpeakerReference(double rate) : fs(rate)
    {
        const double pi = 3.1415927;
        // Peak for the default Gain of 4: lfx = 0.32 dB, so g ≈ 1.0375. Because lfx is positive,
        // the numerator takes the wider term b1 = g·a1 and the section boosts around 1 kHz; a
        // negative lfx would swap the two terms and cut instead.
        const double lfx = 0.08 * 4.0, g = std::pow(10.0, std::abs(lfx) / 20), center = 1000, q = 1.2;
        const double a1 = (pi / fs) * center / (q * std::sin(2 * pi * center / fs)), b1 = g * a1;
        const double a1s = lfx > 0 ? a1 : b1, b1s = lfx > 0 ? b1 : a1;
        // c is the reciprocal tangent at the centre, and the term 2(1 − c²)/d is shared by the
        // numerator and the denominator.
        const double c = 1 / std::tan(pi * center / fs), d = 1 + a1s * c + c * c;
        Section peak;
        peak.b0 = (1 + b1s * c + c * c) / d;
        peak.b1 = 2 * (1 - c * c) / d;
        peak.b2 = (1 - b1s * c + c * c) / d;
        peak.a1 = 2 * (1 - c * c) / d;
        peak.a2 = (1 - a1s * c + c * c) / d;

        // Corners at the zone defaults of 3500 Hz for LP and 350 Hz for HP, plus the fixed 5 kHz
        // echo low-pass. Each EQ corner gets two sections with different damping.
        const double kL = 1 / std::tan(pi * 3500 / fs), kH = 1 / std::tan(pi * 350 / fs);
        const double kEcho = 1 / std::tan(pi * 5000 / fs);
        // Both channels get identical but separate sections, so their filter states never mix.
        for (auto* ch : {&left, &right})
            ch->sections = {butterworth(kEcho, 1.4142135, false), butterworth(kL, 1.847759, false),
                            butterworth(kL, 0.76536685, false),   butterworth(kH, 1.847759, true),
                            butterworth(kH, 0.76536685, true),    peak};
    }

    double channel(Channel& ch, double x, double delayMs)
    {
        // p is the one-pole smoothing coefficient 1 − 44.1/fs, about 0.99908 at 48 kHz.
        const double p = 1 - 44.1 / fs;
        // The line stores the input scaled by 1 − S, so a fully bypassed channel writes zeros and
        // its echo dies out.
        const double w = x * (1 - S);
        ch.line[iota % 16384] = w;
        // The delay smoother runs in single precision, as in the module: its rounding moves the
        // read position of the noise-like echo by more than every other term together.
        const float smoothed = static_cast<float>(p) * static_cast<float>(ch.delay) +
                               static_cast<float>(0.0441 / fs) * static_cast<float>(delayMs);
        ch.delay = smoothed;
        // The smoother settles at delayMs/1000 seconds: for 10 ms at 48 kHz, D = 480 samples. D is
        // then split into the integer i and the fraction f to interpolate linearly between the
        // taps i and i + 1 samples back.
        const double D = ch.delay * fs;
        const int i = static_cast<int>(D);
        const double f = D - std::floor(D);
        // Both taps are clamped to at most 12001 samples back. iota starts at a multiple of 16384,
        // and 2^32 is one too, so the unsigned subtraction still lands on the right slot.
        const double tap =
            (1 - f) * ch.line[(iota - static_cast<unsigned>(std::min(std::max(i, 0), 12001))) % 16384] +
            f * ch.line[(iota - static_cast<unsigned>(std::min(i, 12000)) - 1) % 16384];
        // The echo tap is scaled by the smoothed amount m and low-passed in section 0, then added
        // to the dry w, so dry and echo share the remaining five sections.
        double y = w + ch.sections[0].process(tap * m);
        for (size_t s = 1; s < 6; ++s)
            y = ch.sections[s].process(y);
        // With S = 1 this is 1·x plus 0·y, which returns the input exactly as long as y is finite.
        return S * x + (1 - S) * 1.5848932 * y;
    }

    void process(double& l, double& r, double bypass)
    {
        const double step = 100 / fs;
        // S moves toward bypass by at most 100/fs per sample and snaps to it once within one step.
        // At 48 kHz a step is about 0.00208, so going from 0 to 1 takes 480 samples (10 ms); from
        // S = 0.999 the next value is max(0.9969, 1) = 1.
        S = S + step < bypass ? S + step : std::max(S - step, bypass);
        // m glides toward 0.441/44.1 · 35 = 0.35 for the default amount of 35.
        m = (1 - 44.1 / fs) * m + (0.441 / fs) * 35;
        // Left and right use the default slapback delays of 10 and 13 ms. iota advances once per
        // sample pair, so both channels write to the same slot index.
        l = channel(left, l, 10);
        r = channel(right, r, 13);
        ++iota;
    }

    // S is the bypass crossfade, 0 for the speaker path and 1 for the dry input; m is the smoothed
    // echo amount.
    double fs, S = 0, m = 0;
    unsigned iota = 16384 * 64;
    Channel left, right;
};
} // namespace

TEST(SpeakerModule, ZonesHaveTheirDefaultsLabelsAndPaths)
{
    Speaker speaker(48000);
    moduletest::expectZones(speaker.zones, {
                                               {"Bypass", "/speakerDSP/Bypass", 0.0f},
                                               {"HP", "/speakerDSP/EQ/HP", 350.0f},
                                               {"LP", "/speakerDSP/EQ/LP", 3500.0f},
                                               {"Gain", "/speakerDSP/EQ/Gain", 4.0f},
                                               {"Center", "/speakerDSP/EQ/Center", 1000.0f},
                                               {"Q", "/speakerDSP/EQ/Q", 1.2f},
                                               {"SlapbackDelayL", "/speakerDSP/SlapbackDelayL", 10.0f},
                                               {"SlapbackDelayR", "/speakerDSP/SlapbackDelayR", 13.0f},
                                               {"SlapbackAmount", "/speakerDSP/SlapbackAmount", 35.0f},
                                           });
    EXPECT_EQ(speaker.module->getNumInputs(), 2);
    EXPECT_EQ(speaker.module->getNumOutputs(), 2);
}

TEST(SpeakerModule, FollowsItsDefinitionSampleBySampleThroughABypassSwitch)
{
    // Single-precision sections against the double-precision reference: a few 1e-5 on a
    // signal of 0.5, far below what a wrong term would give.
    constexpr double tolerance = 1.0e-4;

    for (int rate : {44100, 48000, 96000})
    {
        SCOPED_TRACE(rate);
        Speaker speaker(rate);
        // Module and reference get the same noise and keep their state across both halves, so the
        // bypass ramp in the second half starts from a running speaker path.
        SpeakerReference reference(rate);

        const auto inL = moduletest::noise(static_cast<size_t>(rate) / 5, 1);
        const auto inR = moduletest::noise(inL.size(), 2);
        // 0.2 s of noise per channel with different seeds, split in halves: 4800 samples each at
        // 48 kHz.
        const size_t half = inL.size() / 2;

        for (size_t part = 0; part < 2; ++part)
        {
            const float bypass = part == 0 ? 0.0f : 1.0f;
            speaker.zones.setParamValue("Bypass", bypass);
            std::vector<float> l(inL.begin() + static_cast<long>(part * half),
                                 inL.begin() + static_cast<long>((part + 1) * half));
            std::vector<float> r(inR.begin() + static_cast<long>(part * half),
                                 inR.begin() + static_cast<long>((part + 1) * half));
            // At 44.1 kHz the half of 4410 samples ends in a block of 210, so a short final block
            // is covered too.
            speaker.run(l, r, 300);

            for (size_t i = 0; i < half; ++i)
            {
                double el = inL[part * half + i], er = inR[part * half + i];
                reference.process(el, er, bypass);
                ASSERT_NEAR(l[i], el, tolerance) << part << " " << i;
                ASSERT_NEAR(r[i], er, tolerance) << part << " " << i;
            }

            // Bypassed and settled, the output is the input exactly.
            if (bypass == 1.0f)
                for (size_t i = static_cast<size_t>(rate) / 100; i < half; ++i)
                    ASSERT_EQ(l[i], inL[half + i]) << i;
        }
    }
}

TEST(SpeakerModule, LongBypassPassesTheInputAndSwitchingBackFollowsTheDefinition)
{
    // A second of bypass lets the speaker path fall silent (the echo lines fill with zeros and the
    // filters die away); meanwhile the echo smoothers keep gliding, as the switch back shows.
    constexpr int rate = 48000;
    Speaker speaker(rate);
    SpeakerReference reference(rate);
    speaker.zones.setParamValue("Bypass", 1.0f);

    struct Segment
    {
        float bypass;
        size_t length;
    };
    // seed is pre-incremented, so the four segments draw seeds 6 to 13: fresh noise for every
    // segment and channel.
    unsigned seed = 5;
    for (const auto& segment :
         {Segment{1.0f, 48000}, Segment{0.0f, 9600}, Segment{1.0f, 60000}, Segment{0.0f, 9600}})
    {
        SCOPED_TRACE(segment.bypass);
        speaker.zones.setParamValue("Bypass", segment.bypass);
        const auto inL = moduletest::noise(segment.length, ++seed);
        const auto inR = moduletest::noise(segment.length, ++seed);
        auto l = inL, r = inR;
        speaker.run(l, r, 512);

        for (size_t i = 0; i < segment.length; ++i)
        {
            double el = inL[i], er = inR[i];
            reference.process(el, er, segment.bypass);
            ASSERT_NEAR(l[i], el, 1.0e-4) << i;
            ASSERT_NEAR(r[i], er, 1.0e-4) << i;
            // 480 samples is the 10 ms bypass ramp at 48 kHz; after it, a bypassed left output
            // must equal its input bit for bit.
            if (segment.bypass == 1.0f && i >= 480)
            {
                ASSERT_EQ(l[i], inL[i]) << i;
            }
        }
    }
}

TEST(SpeakerModule, EchoStaysInItsChannelAndSilenceStaysSilent)
{
    Speaker speaker(48000);
    std::vector<float> l(4800, 0.0f), r(4800, 0.0f);
    // A single impulse on the left at sample 100. EXPECT_NE only asks for some left response by
    // sample 200.
    l[100] = 1.0f;
    speaker.run(l, r);
    EXPECT_NE(l[200], 0.0f);
    // Exact zeros on the right show that nothing from the left leaks across.
    for (float v : r)
        ASSERT_EQ(v, 0.0f);
}

TEST(SpeakerModule, CornersAboveHalfTheRateStayStable)
{
    // At 8 kHz the 5 kHz echo low-pass and the 3.5 kHz corner sit at or above half the rate.
    Speaker speaker(8000);
    // 20000 Hz lies far above the 4 kHz half rate. The test asks only for finite output bounded by
    // 8 over the second half second.
    speaker.zones.setParamValue("LP", 20000.0f);
    auto l = moduletest::noise(8000, 3), r = moduletest::noise(8000, 4);
    speaker.run(l, r);
    EXPECT_TRUE(moduletest::allFinite(l));
    for (size_t i = 4000; i < l.size(); ++i)
        ASSERT_LT(std::abs(l[i]), 8.0f);
}
