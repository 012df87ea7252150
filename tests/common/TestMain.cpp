#include <JuceHeader.h>
#include <gtest/gtest.h>

// Every test program runs with JUCE's message manager and GUI support initialised,
// so processors, timers, images and asynchronous messages work headlessly. Its home folder and
// the update check are set up before main (TestHome.cpp).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
