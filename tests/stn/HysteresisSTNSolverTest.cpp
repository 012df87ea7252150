/*
 * Tests the neural (STN) solver inside HysteresisProcessing. Setting the rate and cooking the
 * parameters picks one grid cell and a rate scale. Run in closed loop, the solver tracks the RK2
 * solver at the product defaults. An empty network leaves the magnetisation where it was. Each
 * state is set up in the order setSampleRate, cookParams and, before a run from rest, reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "HysteresisProcessing.h"

namespace
{
using Batch = HysteresisModel::Batch;

// Reads one of the two doubles packed in a Batch by storing the batch to a 16-byte-aligned array;
// i must be 0 or 1.
double lane(Batch b, int i)
{
    alignas(16) double v[2];
    b.store_aligned(v);
    return v[i];
}

// The product's defaults: DRIVE 69.23 % drives "sat", BIAS 13.6 % drives "width"; the model takes
// 1 - "width", and "drive" stays at 0.5.
constexpr double defaultDrive = 0.5;
// BIAS 13.6 % becomes "width" 0.136, so the model is given 1 - 0.136 = 0.864.
constexpr double defaultModelWidth = 1.0 - 0.136;
constexpr double defaultSat = 0.6923;
} // namespace

TEST(HysteresisSTNSolver, StateSelectsTheCellAndRateScale)
{
    struct Case
    {
        double modelWidth, sat, rate;
        size_t row, column;
        double rateScale;
    };
    // Each expected cell fits floor(modelWidth × 10) and floor(sat × 20): 0.25 gives row 2, 0.999
    // gives column 19, and 0.864 with 0.6923 gives (8, 13). The rate scale is 96000 divided by the
    // rate: 1 at 96 kHz and 0.5 at 192 kHz.
    const Case cases[]{
        {0.0, 1.0, 96000.0, 0, 20, 1.0},               // "width" 1, sat 1
        {1.0, 0.0, 88200.0, 10, 0, 96000.0 / 88200.0}, // "width" 0
        {0.25, 0.999, 192000.0, 2, 19, 0.5},           // "width" 0.75
        {defaultModelWidth, defaultSat, 96000.0, 8, 13, 1.0},
    };

    auto state = std::make_unique<HysteresisProcessing>();
    for (const auto& c : cases)
    {
        state->setSampleRate(c.rate);
        state->cookParams(defaultDrive, c.modelWidth, c.sat, false);
        EXPECT_EQ(state->stn.widthIndex, c.row) << c.modelWidth;
        EXPECT_EQ(state->stn.satIndex, c.column) << c.sat;
        EXPECT_DOUBLE_EQ(state->stn.rateScale, c.rateScale) << c.rate;
    }

    // The selection is made in "V1" as well.
    state->cookParams(defaultDrive, 0.55, 0.3, true);
    // 0.55 × 10 gives row 5 and 0.3 × 20 gives column 6, the same rule as with "V1" off.
    EXPECT_EQ(state->stn.widthIndex, 5u);
    EXPECT_EQ(state->stn.satIndex, 6u);
}

TEST(HysteresisSTNSolver, FollowsRK2AtTheProductDefaults)
{
    // Both solvers in closed loop on the same tones (lane 0: 1 kHz, lane 1: 150 Hz), from rest.
    auto neural = std::make_unique<HysteresisProcessing>();
    auto numerical = std::make_unique<HysteresisProcessing>();
    for (auto* s : {neural.get(), numerical.get()})
    {
        s->setSampleRate(96000.0);
        s->cookParams(defaultDrive, defaultModelWidth, defaultSat, false);
        s->reset();
    }

    // Per-lane sums of squared reference output and squared difference, taken over 9600 samples,
    // which is 0.1 s at 96 kHz.
    double signal[2]{}, error[2]{};
    for (int n = 0; n < 9600; ++n)
    {
        alignas(16) const double h[2]{0.5 * std::sin(2.0 * M_PI * 1000.0 * n / 96000.0),
                                      0.5 * std::sin(2.0 * M_PI * 150.0 * n / 96000.0)};
        const auto H = Batch::load_aligned(h);
        const auto expected = numerical->process(HysteresisSolver::RK2, H);
        const auto got = neural->process(HysteresisSolver::STN, H);
        for (int i = 0; i < 2; ++i)
        {
            signal[i] += lane(expected, i) * lane(expected, i);
            error[i] += (lane(got, i) - lane(expected, i)) * (lane(got, i) - lane(expected, i));
        }
    }

    for (int i = 0; i < 2; ++i)
        EXPECT_GT(10.0 * std::log10(signal[i] / error[i]), 12.0) << "lane " << i;
}

TEST(HysteresisSTNSolver, UnloadedNetworkHoldsTheMagnetisation)
{
    auto state = std::make_unique<HysteresisProcessing>();
    state->setSampleRate(96000.0);
    state->cookParams(defaultDrive, 0.5, 0.5, false);
    state->reset();
    // Sixteen RK2 steps on a rising input (0 to 0.75) move the magnetisation away from zero, so
    // the held value can be told apart.
    for (int n = 0; n < 16; ++n)
        state->process(HysteresisSolver::RK2, Batch(0.05 * n));
    const double before = lane(state->getPrevM(), 0);
    ASSERT_NE(before, 0.0);

    // Width 0.5 and sat 0.5 selected cell [5][10]; emptying it leaves an unloaded network, and STN
    // must return the previous magnetisation exactly in both lanes.
    state->stn.networks[5][10] = {};
    const auto M = state->process(HysteresisSolver::STN, Batch(0.3));
    EXPECT_EQ(lane(M, 0), before);
    EXPECT_EQ(lane(M, 1), before);
}
