/*
 * Checks the vectorised hysteresis model, which steps two independent channels as the two lanes of
 * a `Batch`, against several references: fixed worked numbers, its cooked constants, a scalar
 * `HysteresisReference` run per lane, its own per-sample path, silence, and runaway input. Each
 * state comes from `makeState`, which sets the rate, cooks the parameters and only then resets. A
 * test feeds one field `H` per sample through `process` and reads each lane of the returned
 * magnetisation `M` with `lane`. Because the model keeps history from sample to sample, every
 * comparison runs a whole sequence through one state rather than checking isolated samples.
 */
#include <gtest/gtest.h>

#include "HysteresisProcessing.h"
#include "HysteresisReference.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Batch = HysteresisModel::Batch;

// The worked numbers and the reference comparison both hold only at this rate, so `makeState`
// defaults to it.
constexpr double workedRate = 96000.0;
constexpr std::array<HysteresisSolver, 4> numericalSolvers{HysteresisSolver::RK2, HysteresisSolver::RK4,
                                                           HysteresisSolver::NR4, HysteresisSolver::NR8};

// Packs two scalars into a two-lane `Batch`; `load_aligned` needs the 16-byte alignment given to
// the array.
Batch lanes(double lane0, double lane1)
{
    alignas(16) const double v[2]{lane0, lane1};
    return Batch::load_aligned(v);
}

// Reads one lane back through an aligned store; `i` must be 0 or 1.
double lane(Batch b, int i)
{
    alignas(16) double v[2];
    b.store_aligned(v);
    return v[i];
}

HysteresisProcessing makeState(double drive, double width, double sat, bool v1 = false,
                               double rate = workedRate)
{
    HysteresisProcessing state;
    state.setSampleRate(rate);
    state.cookParams(drive, width, sat, v1);
    state.reset();
    return state;
}

/** Two different test signals for the two lanes: a loud low sine with a quiet high partial, and a swept sine.
 */
std::vector<std::array<double, 2>> makeFields(int numSamples, double amplitude)
{
    // Lane 0 gets a 110 Hz sine scaled by `amplitude` plus a fixed 0.05 partial at 7 kHz that is
    // not scaled. Lane 1 gets a chirp whose phase is 2π(200 + 4000t)t, so its instantaneous
    // frequency is 200 + 8000t: about 533 Hz by sample 4000.
    std::vector<std::array<double, 2>> fields((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / workedRate;
        fields[(size_t)i] = {amplitude * std::sin(2 * M_PI * 110 * t) + 0.05 * std::sin(2 * M_PI * 7000 * t),
                             0.5 * amplitude * std::sin(2 * M_PI * (200 + 4000 * t) * t)};
    }
    return fields;
}
} // namespace

// `Batch(x)` puts the same field in both lanes, so the two lanes must come out bitwise equal as
// well as matching the table to 1e-6.
TEST(HysteresisModel, WorkedExampleForEverySolver)
{
    struct Row
    {
        HysteresisSolver solver;
        std::array<double, 4> expected;
    };
    const Row rows[] = {
        {HysteresisSolver::RK2, {0.070267, 0.147892, 0.224162, 0.173778}},
        {HysteresisSolver::RK4, {0.067100, 0.149119, 0.222538, 0.177665}},
        {HysteresisSolver::NR4, {0.069615, 0.156617, 0.230820, 0.188503}},
        {HysteresisSolver::NR8, {0.069615, 0.156617, 0.230820, 0.188503}},
    };
    // The field rises and falls back to 0.2, and the output depends on the path: for RK2 it is
    // 0.147892 on the way up and 0.173778 on the way down. NR4 and NR8 agree to all six digits.
    const double fields[] = {0.1, 0.2, 0.3, 0.2};

    for (const auto& row : rows)
    {
        auto state = makeState(0.5, 0.5, 0.5);
        for (int i = 0; i < 4; ++i)
        {
            const auto M = state.process(row.solver, Batch(fields[i]));
            EXPECT_NEAR(lane(M, 0), row.expected[(size_t)i], 1.0e-6)
                << "solver " << (int)row.solver << " sample " << i;
            EXPECT_EQ(lane(M, 0), lane(M, 1));
        }
    }
}

TEST(HysteresisModel, CookedConstants)
{
    auto state = makeState(0.5, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(state.getMs(), 1.25);
    EXPECT_DOUBLE_EQ(state.getA(), 1.25 / 3.01);
    EXPECT_DOUBLE_EQ(state.getC(), std::sqrt(0.5) - 0.01);
    EXPECT_DOUBLE_EQ(state.getK(), 0.47875);
    EXPECT_DOUBLE_EQ(state.getUpperLimit(), 20.0);

    // The same drive, width and saturation cooked with the `v1` flag give constants on a far
    // larger scale: Ms is 62500 and the limit is 100000 instead of 1.25 and 20.
    state.cookParams(0.5, 0.5, 0.5, true);
    EXPECT_DOUBLE_EQ(state.getK(), 27000.0);
    EXPECT_DOUBLE_EQ(state.getC(), 0.17);
    EXPECT_DOUBLE_EQ(state.getMs(), 62500.0);
    EXPECT_DOUBLE_EQ(state.getA(), 62500.0 / 20.01);
    EXPECT_DOUBLE_EQ(state.getUpperLimit(), 100000.0);
}

// The vectorised model (one division per evaluation, its own exponential) against the equations
// evaluated directly, per lane, across the parameter range and for every numerical solver.
TEST(HysteresisModel, MatchesScalarReference)
{
    struct Setting
    {
        double drive, width, sat, amplitude;
        bool v1;
    };
    const Setting settings[] = {
        {0.5, 0.5, 0.5, 1.0, false},
        {1.0, 0.0, 1.0, 8.0, false}, // hardest drive, most saturation, least reversible
        {0.0, 1.0, 0.0, 0.3, false}, // no drive: tiny Q, small-argument branch
        {0.8, 0.9, 0.2, 3.0, false},
        {0.5, 0.5, 0.5, 10.0 * 10000.0, true},
    };

    const auto fields = makeFields(4000, 1.0);
    for (const auto& setting : settings)
    {
        for (auto solver : numericalSolvers)
        {
            // Only RK4 is compared in `v1` mode; the other solvers are skipped for that row.
            if (setting.v1 && solver != HysteresisSolver::RK4)
                continue;

            auto state = makeState(setting.drive, setting.width, setting.sat, setting.v1);
            // Each reference is scalar and keeps its own history, so each lane needs its own
            // reference.
            std::array<HysteresisReference, 2> refs;
            for (auto& ref : refs)
            {
                ref.setSampleRate(workedRate);
                ref.cookParams(setting.drive, setting.width, setting.sat, setting.v1);
            }

            double worst = 0.0, peak = 0.0;
            for (const auto& f : fields)
            {
                const auto H = lanes(f[0] * setting.amplitude, f[1] * setting.amplitude);
                const auto M = state.process(solver, H);
                for (int l = 0; l < 2; ++l)
                {
                    const auto expected =
                        refs[(size_t)l].process((int)solver, f[(size_t)l] * setting.amplitude);
                    worst = std::max(worst, std::abs(lane(M, l) - expected));
                    peak = std::max(peak, std::abs(expected));
                }
            }

            EXPECT_GT(peak, 0.0);
            // The bound is relative to the largest reference output, with an absolute floor of
            // 1e-7. For example, a peak of 20 allows an error of 2e-6, while a peak of 0.5 still
            // allows 1e-7.
            EXPECT_LE(worst, 1.0e-7 * std::max(1.0, peak))
                << "drive " << setting.drive << " width " << setting.width << " sat " << setting.sat
                << " solver " << (int)solver;
        }
    }
}

TEST(HysteresisModel, BlockPathEqualsSampleSteps)
{
    const auto fields = makeFields(512, 2.0);
    for (auto solver : numericalSolvers)
    {
        auto perSample = makeState(0.7, 0.4, 0.6);
        auto perBlock = makeState(0.7, 0.4, 0.6);
        std::vector<Batch> block;
        for (const auto& f : fields)
            block.push_back(lanes(f[0], f[1]));

        // `processBlock` overwrites `block` in place with the magnetisation, so afterwards
        // `block[i]` holds the output for sample `i`.
        perBlock.processBlock(solver, block.data(), (int)block.size());
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const auto M = perSample.process(solver, lanes(fields[i][0], fields[i][1]));
            // Equality here is exact, not approximate: the block path must take exactly the same
            // arithmetic steps as per-sample calls.
            ASSERT_EQ(lane(M, 0), lane(block[i], 0));
            ASSERT_EQ(lane(M, 1), lane(block[i], 1));
        }
    }
}

TEST(HysteresisModel, SilenceStaysAtRest)
{
    for (auto solver : numericalSolvers)
    {
        auto state = makeState(0.5, 0.5, 0.5);
        for (int i = 0; i < 64; ++i)
        {
            const auto M = state.process(solver, Batch(0.0));
            // A zero field from rest must give exactly zero output, and the stored previous field
            // must also stay exactly zero.
            ASSERT_EQ(lane(M, 0), 0.0);
            ASSERT_EQ(lane(M, 1), 0.0);
        }
        EXPECT_EQ(lane(state.getPrevHd(), 0), 0.0);
    }
}

// Loud broadband input drives the magnetisation past the limit on either side; a lane must
// restart from rest whichever side it leaves on, and a non-finite field must not stick.
TEST(HysteresisModel, RunawayLaneRecovers)
{
    for (auto solver : numericalSolvers)
    {
        auto state = makeState(0.5, 0.0, 0.5); // bias at its most: width as used 0
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> noise(-8.0, 8.0);

        // 20000 samples of uniform noise in [-8, 8) in each lane; the magnitude in each lane must
        // stay within 20 throughout.
        for (int i = 0; i < 20000; ++i)
        {
            const auto M = state.process(solver, lanes(noise(rng), noise(rng)));
            ASSERT_LE(std::abs(lane(M, 0)), 20.0);
            ASSERT_LE(std::abs(lane(M, 1)), 20.0);
        }

        // One sample with NaN in lane 0 and infinity in lane 1. The output is discarded; only the
        // recovery afterwards is checked.
        state.process(
            solver, lanes(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()));

        double peak = 0.0;
        // 9600 samples is 0.1 s at 96 kHz of a 100 Hz unit sine. Only the second half counts, so
        // both lanes must have left any stuck state and be swinging between 0.1 and 2.5.
        for (int i = 0; i < 9600; ++i)
        {
            const auto M = state.process(solver, Batch(std::sin(2 * M_PI * 100 * i / workedRate)));
            if (i > 4800)
                peak = std::max({peak, std::abs(lane(M, 0)), std::abs(lane(M, 1))});
        }
        EXPECT_GT(peak, 0.1) << "solver " << (int)solver;
        EXPECT_LT(peak, 2.5) << "solver " << (int)solver;
    }
}
