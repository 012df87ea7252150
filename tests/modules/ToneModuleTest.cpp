/*
 * Checks the tone module's zones and its output against a double-precision reference that repeats
 * its path per sample: smoothed high-pass and low-pass corners, a two-stage crossover tilt around
 * a centre frequency, and a phase ramp. The reference gets the same parameter values each sample
 * that the module receives through its zones. The tests then compare the two sample by sample or
 * check properties: exact inversion after the phase ramp, the tilt's level change at a low and a
 * high frequency, stability with corners above half the rate, and recovery after NaN input.
 */
#include "ModuleTestUtils.h"

#include "toneDSP.h"

using moduletest::ModuleUnderTest;
using Tone = ModuleUnderTest<dspTone>;

namespace
{
/**
    The tone module written out term by term in double precision, in the form of its
    definition: Butterworth sections with A0, A1, A2 divided per sample, a tangent per sample,
    and the crossover's first-order and damping-1 sections.
*/
struct ToneReference
{
    // The rate is clamped to 1..192000, so a rate of 0 cannot divide by zero in the coefficients.
    explicit ToneReference(int rate) : fs(std::min(std::max(rate, 1), 192000)) {}

    struct Section
    {
        double r1 = 0, r2 = 0;

        // K is the tangent of the prewarped corner, not its reciprocal, so the bilinear terms
        // appear as 1/K². The coefficients are rebuilt on every call because K follows the
        // smoothed corner.
        double lowPass(double in, double K)
        {
            const double a0 = 1 / (K * K) + 1.4142135 / K + 1, a1 = 2 * (1 - 1 / (K * K)),
                         a2 = 1 / (K * K) - 1.4142135 / K + 1;
            const double r = in - (a2 * r2 + a1 * r1) / a0;
            const double y = (r + 2 * r1 + r2) / a0;
            r2 = r1;
            r1 = r;
            return y;
        }

        // Same recursion as lowPass; the numerator 1, −2, 1 divided by K²·a0 gives unit gain at
        // half the rate.
        double highPass(double in, double K)
        {
            const double a0 = 1 / (K * K) + 1.4142135 / K + 1, a1 = 2 * (1 - 1 / (K * K)),
                         a2 = 1 / (K * K) - 1.4142135 / K + 1;
            const double r = in - (a2 * r2 + a1 * r1) / a0;
            const double y = (r - 2 * r1 + r2) / (K * K * a0);
            r2 = r1;
            r1 = r;
            return y;
        }
    };

    struct Crossover
    {
        double in1 = 0, v1 = 0, k1 = 0, s1 = 0, s2 = 0, t1 = 0, t2 = 0;

        // c is the reciprocal tangent at the centre. A first-order low-pass v and high-pass k of
        // the input each feed a damping-1 section with h = 1/(c² + c + 1), giving the two bands.
        // in1, v1 and k1 hold one-sample histories, and s and t hold two-sample histories.
        void split(double in, double c, double& low, double& high)
        {
            const double h = 1 / (c * c + c + 1), b1 = 2 * (1 - c * c), b2 = c * c - c + 1;
            const double v = ((in + in1) - (1 - c) * v1) / (1 + c);
            const double k = (c * (in - in1) - (1 - c) * k1) / (1 + c);
            in1 = in;
            v1 = v;
            k1 = k;
            const double s = v - h * (b2 * s2 + b1 * s1);
            low = h * (s + 2 * s1 + s2);
            s2 = s1;
            s1 = s;
            const double t = k - h * (b2 * t2 + b1 * t1);
            high = h * c * c * (t - 2 * t1 + t2);
            t2 = t1;
            t1 = t;
        }
    };

    double process(double x, double hp, double lp, double tone, double phase, double center)
    {
        const double kPi = 3.1415927 / fs, a = 44.1 / fs, b = 1 - a;
        // The smoothers are updated before use, so the first sample already sees a·target. At 48
        // kHz a = 0.00091875, so an LP of 14475.5 Hz starts at about 13.3 Hz rather than at 0,
        // where the tangent would vanish. gdB heads for 0.08·tone, 8 dB at tone 100.
        gdB = b * gdB + 0.08 * a * tone;
        fh = b * fh + a * hp;
        fl = b * fl + a * lp;
        const double u = hpSection.highPass(lpSection.lowPass(x, std::tan(kPi * fl)), std::tan(kPi * fh));
        const double c = 1 / std::tan(kPi * center);
        double low, high;
        stage1.split(u, c, low, high);
        // Stage one lowers the low band by gdB, and stage two raises the high band of the result
        // by gdB. With gdB settled at 8, the low band is scaled by about 0.398 and the high band
        // by about 2.512.
        const double m = high + std::pow(10.0, -gdB / 20) * low;
        stage2.split(m, c, low, high);
        const double y = low + std::pow(10.0, gdB / 20) * high;
        const double step = 100.0 / fs;
        // r ramps toward phase by 100/fs per sample and snaps once within a step. The output r·y −
        // (1 − r)²·y gives y at r = 1, −y at r = 0 and 0.25·y at r = 0.5.
        r = r + step < phase ? r + step : std::max(r - step, phase);
        return r * y - (1 - r) * (1 - r) * y;
    }

    double fs;
    // All smoothers start at 0, so corners, tilt and phase ramp all begin from zero.
    double gdB = 0, fh = 0, fl = 0, r = 0;
    Section lpSection, hpSection;
    Crossover stage1, stage2;
};
} // namespace

TEST(ToneModule, ZonesHaveTheirDefaultsLabelsAndPaths)
{
    Tone tone(48000);
    moduletest::expectZones(tone.zones, {
                                            {"Center", "/toneDSP/Center", 800.0f},
                                            {"HP", "/toneDSP/HP", 20.0f},
                                            {"LP", "/toneDSP/LP", 20000.0f},
                                            {"Tone", "/toneDSP/Tone", 0.0f},
                                            {"Phase", "/toneDSP/Phase", 0.0f},
                                        });
}

TEST(ToneModule, FollowsItsDefinitionSampleBySample)
{
    // Single-precision recursions with poles close to 1 (low corners at high rates) drift
    // from the double-precision reference by up to a few 1e-4 on a signal of 0.5; a wrong
    // term would be off by orders of magnitude more.
    constexpr double tolerance = 2.0e-3;

    struct Setting
    {
        float hp, lp, tone, phase;
    };
    // The first setting differs from the zone defaults of 20 and 20000 Hz, so the corner smoothers
    // move from the start. Later settings jump corners, tilt and phase while the state carries
    // over.
    const Setting settings[] = {{122.3f, 14475.5f, 0.0f, 0.0f},
                                {400.0f, 2000.0f, 100.0f, 1.0f},
                                {20.0f, 20000.0f, -60.0f, 1.0f},
                                {800.0f, 5000.0f, 30.0f, 0.0f}};

    for (int rate : {44100, 48000, 96000})
    {
        SCOPED_TRACE(rate);
        Tone tone(rate);
        ToneReference reference(rate);
        // Four parts of rate/10 samples (0.1 s each); neither side is reset between parts.
        const auto in = moduletest::noise(static_cast<size_t>(rate) / 10 * 4);
        const size_t part = in.size() / 4;

        for (size_t p = 0; p < 4; ++p)
        {
            const auto& s = settings[p];
            tone.set("HP", s.hp);
            tone.set("LP", s.lp);
            tone.set("Tone", s.tone);
            tone.set("Phase", s.phase);
            const auto out = tone.run(std::vector<float>(in.begin() + static_cast<long>(p * part),
                                                         in.begin() + static_cast<long>((p + 1) * part)),
                                      256);
            for (size_t i = 0; i < part; ++i)
            {
                const double expected =
                    reference.process(in[p * part + i], s.hp, s.lp, s.tone, s.phase, 800.0);
                ASSERT_NEAR(out[i], expected, tolerance) << p << " " << i;
            }
        }
    }
}

TEST(ToneModule, PhaseSwitchInvertsAfterA10msRamp)
{
    Tone inverted(48000), upright(48000);
    upright.set("Phase", 1.0f);
    const auto in = moduletest::noise(2000);
    const auto a = inverted.run(in);
    const auto b = upright.run(in);

    // At sample 300 the upright ramp of 480 samples (10 ms at 48 kHz) is still running, with r =
    // 0.625 giving 0.484·y against −y. From 480 on, one output is the exact negation of the other.
    EXPECT_NE(b[300], -a[300]);
    for (size_t i = 480; i < in.size(); ++i)
        ASSERT_EQ(b[i], -a[i]) << i;
}

TEST(ToneModule, TiltSettlesAtEightDecibelsPerBand)
{
    auto levelDb = [](float toneValue, double frequency)
    {
        Tone tone(48000);
        tone.set("Tone", toneValue);
        const auto out = tone.run(moduletest::sine(48000, frequency, 48000.0));
        float peak = 0.0f;
        // Peaks are taken over the second half second, long after the tilt smoother's time
        // constant of about 23 ms, and the comparison against tone 0 isolates the tilt.
        for (size_t i = 24000; i < out.size(); ++i)
            peak = std::max(peak, std::abs(out[i]));
        return 20.0 * std::log10(peak);
    };

    // Tone 100 gives +8 dB at 6 kHz and −8 dB at 150 Hz, either side of the 800 Hz centre; tone
    // −100 mirrors the high side.
    EXPECT_NEAR(levelDb(100.0f, 6000.0) - levelDb(0.0f, 6000.0), 8.0, 0.3);
    EXPECT_NEAR(levelDb(100.0f, 150.0) - levelDb(0.0f, 150.0), -8.0, 0.5);
    EXPECT_NEAR(levelDb(-100.0f, 6000.0) - levelDb(0.0f, 6000.0), -8.0, 0.3);
}

TEST(ToneModule, CornersAboveHalfTheRateStayStableAndBadInputPasses)
{
    // The default LP corner of 14475.5 Hz lies above half of 22050 Hz.
    for (int rate : {22050, 8000})
    {
        SCOPED_TRACE(rate);
        Tone tone(rate);
        // At 22050 Hz this LP corner is above the 11025 Hz half rate, and at 8000 Hz it is above
        // 4000 Hz. The test asks for finite output under 4 in magnitude over the second half.
        tone.set("LP", 14475.5f);
        tone.set("HP", 2000.0f);
        const auto out = tone.run(moduletest::noise(20000));
        EXPECT_TRUE(moduletest::allFinite(out));
        for (size_t i = 10000; i < out.size(); ++i)
            ASSERT_LT(std::abs(out[i]), 4.0f);
    }

    // Silence gives silence; a NaN block is forgotten by the next one.
    Tone tone(48000);
    for (float v : tone.run(std::vector<float>(5000, 0.0f)))
        ASSERT_EQ(v, 0.0f);
    tone.run(std::vector<float>(64, std::nanf("")));
    EXPECT_TRUE(moduletest::allFinite(tone.run(moduletest::noise(512))));
}
