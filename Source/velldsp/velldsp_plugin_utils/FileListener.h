#pragma once

#include <JuceHeader.h>

namespace velldsp
{
/**
 * Polls a file's modification time on the message thread and calls listenerFileChanged()
 * whenever the time is later than the one last seen. A missing file reads as time 0, so a
 * deleted file or a time that went backwards causes no call.
 */
class FileListener : private juce::Timer
{
public:
    FileListener(const juce::File& file, int pollPeriodMs);
    ~FileListener() override;

    const juce::File& getListenerFile() const noexcept { return listenerFile; }

    /** Modification time in milliseconds since 1970 (seconds and nanoseconds of the file system's
        status); 0 when the path is empty or cannot be examined. */
    static juce::int64 getModificationTimeMs(const juce::File& file);

protected:
    virtual void listenerFileChanged() = 0;

private:
    void timerCallback() override;

    const juce::File listenerFile;
    juce::int64 fileModificationTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FileListener)
};
} // namespace velldsp
