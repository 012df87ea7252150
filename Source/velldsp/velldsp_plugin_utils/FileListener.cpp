/*
 * Implements the polling of FileListener. The constructor records the file's time at once, so a
 * file that already exists causes no call on the first tick; each tick reads the time again and
 * calls the subclass only when it has grown.
 */
#include "FileListener.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <sys/stat.h>
#endif

namespace velldsp
{
FileListener::FileListener(const juce::File& file, int pollPeriodMs)
    : listenerFile(file), fileModificationTime(getModificationTimeMs(file))
{
    startTimer(pollPeriodMs);
}

FileListener::~FileListener()
{
    stopTimer();
}

juce::int64 FileListener::getModificationTimeMs(const juce::File& file)
{
    if (file == juce::File())
        return 0;

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
#if JUCE_MAC
    const auto& time = info.st_mtimespec;
#else
    const auto& time = info.st_mtim;
#endif
    // Nanoseconds are truncated to whole milliseconds: 2 s and 999999999 ns give 2999.
    return (juce::int64)time.tv_sec * 1000 + (juce::int64)time.tv_nsec / 1000000;
#else
    // Elsewhere the framework's modification time is used, with a missing file reading as 0.
    return file.exists() ? file.getLastModificationTime().toMilliseconds() : 0;
#endif
}

void FileListener::timerCallback()
{
    const auto newTime = getModificationTimeMs(listenerFile);
    // An equal time causes no call.
    if (newTime > fileModificationTime)
    {
        fileModificationTime = newTime;
        listenerFileChanged();
    }
}
} // namespace velldsp
