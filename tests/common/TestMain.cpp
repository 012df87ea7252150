#include <JuceHeader.h>
#include <gtest/gtest.h>
#include <cstdlib>

// Every test program runs with JUCE's message manager and GUI support initialised,
// so processors, timers, images and asynchronous messages work headlessly.
int main(int argc, char** argv)
{
    // No test reaches the update server: every processor a test builds skips the check.
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
