/*
 * Checks that switching the loss stage on adds a rate-dependent term to the processor's total
 * latency, and that the integer latency it reports is that total rounded.
 */
#include <gtest/gtest.h>

#include "TapeColourTestUtils.h"

// The loss filter's centre tap is part of the engine's latency while "loss_onoff" is on.
TEST(EngineColour, LatencyIncludesTheLossTerm)
{
    struct Case
    {
        double rate;
        float lossTerm;
    };

    // Each expected term is half the loss filter's tap count at that rate (64, 69 and 139 in the
    // loss tests), e.g. 69 / 2 = 34.5 at 48 kHz.
    for (const auto c : {Case{44100.0, 32.0f}, Case{48000.0, 34.5f}, Case{96000.0, 69.5f}})
    {
        SCOPED_TRACE(c.rate);
        VivaroriModelAudioProcessor withLoss, withoutLoss;
        auto* lossSwitch = withoutLoss.getVTS().getParameter(TapeParamIDs::lossOnOff);
        // Only the second processor has the loss switch turned off, so the difference of the two
        // totals isolates the loss term.
        lossSwitch->setValueNotifyingHost(0.0f);

        withLoss.prepareToPlay(c.rate, 256);
        withoutLoss.prepareToPlay(c.rate, 256);

        EXPECT_FLOAT_EQ(withLoss.getLatencyTotal() - withoutLoss.getLatencyTotal(), c.lossTerm);
        EXPECT_EQ(withLoss.getLatencySamples(),
                  VivaroriModelAudioProcessor::roundLatency(withLoss.getLatencyTotal()));
    }
}
