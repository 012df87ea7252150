#pragma once
#include <JuceHeader.h>

// Result of the start-up update check.
enum UpdateStatus
{
    noAnswer = 0,
    upToDate = 1,
    updateAvailable = 2
};

// Checks once, on a worker thread, whether a newer version is published.
class QVUpdateManager
{
public:
    explicit QVUpdateManager(juce::ApplicationProperties* settings);

    void checkForUpdates(const juce::URL& address);

    juce::Value status;
    juce::ApplicationProperties* settings = nullptr;
};
