#pragma once
#include <JuceHeader.h>
#include <atomic>
#include <mutex>
#include <thread>

// Result of the start-up update check.
enum UpdateStatus
{
    noAnswer = 0,
    upToDate = 1,
    updateAvailable = 2
};

// Checks once, on a worker thread, whether a newer version is published. The worker fetches a
// small JSON object whose member for this system ("mac", "win", "linux") names the latest
// version, and hands a usable version to the message thread, which compares it with the
// product's version and publishes the result in `status`.
class QVUpdateManager : public juce::AsyncUpdater
{
public:
    explicit QVUpdateManager(juce::ApplicationProperties* properties);
    // Cancels a request still in flight and waits for the worker, which ends within about a
    // second of the cancellation.
    ~QVUpdateManager() override;

    // Starts the one background check of this instance; a second call only reports that the
    // worker is busy.
    void checkForUpdates(const juce::URL& address);
    void handleAsyncUpdate() override;
    // The update has been seen: "notification_menu_show" becomes false and the file is saved.
    void setSeen();
    // Whether the worker is still at work (requesting, reading or parsing).
    bool isChecking() const { return checking.load(); }

    static constexpr const char* notificationKey = "notification_menu_show";
    // Largest answer that is read; anything longer is no answer.
    static constexpr int maxAnswerBytes = 4096;
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maxRedirects = 5;
    // Longest time the worker spends reading the answer after connecting.
    static constexpr int readDeadlineMs = 10000;

    // The numeric parts of a version text: one to four dot-separated whole numbers without
    // signs or blanks ("1.0.1"); empty for anything else.
    static juce::Array<int> parseVersion(const juce::String& text);
    // Negative, zero or positive as version a is older than, equal to or newer than b
    // (missing parts count as 0). Both must be well-formed.
    static int compareVersions(const juce::Array<int>& a, const juce::Array<int>& b);
    // The member of the published object for the running system, or empty when unknown.
    static juce::String systemMemberName();

    // What the check makes of an answer's body: the version it names, or (version empty) the line
    // the worker reports. addressText names the address in that line.
    struct Answer
    {
        juce::String version;
        juce::String problem;
    };
    static Answer readAnswer(const void* body, size_t sizeInBytes, const juce::String& addressText);
    // The status a version read from an answer leads to (noAnswer for a malformed one).
    static UpdateStatus statusOf(const juce::String& version);

    juce::Value status;
    // True from the start of the check until the message thread has learnt its end (answer or
    // failure); the menu tells a running check from a failed one by it.
    juce::Value running;
    juce::String latestVersion;
    std::unique_ptr<std::thread> worker;
    juce::ApplicationProperties* properties = nullptr;
    juce::String receivedVersion;

private:
    void run(juce::URL address);
    bool isCancelled() const { return cancelled.load(); }

    std::atomic<bool> cancelled{false};
    std::atomic<bool> checking{false};
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr; // guarded by streamLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVUpdateManager)
};
