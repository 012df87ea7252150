/*
 * Checks once for a newer published version, on a worker thread, and reports the result on the
 * message thread. checkForUpdates starts a thread that runs run(): connect, read a bounded body
 * within a deadline, and validate it with readAnswer, storing a usable version in receivedVersion.
 * The thread then triggers the async update. handleAsyncUpdate joins the thread, turns the version
 * into status through statusOf, and writes the notification flag to the common settings. The
 * destructor and run share activeStream under streamLock and the cancelled flag, so a blocked
 * request can be cut short.
 */
#include "QVUpdateManager.h"
#include "QVSafeReading.h"
#include "QVStateIDs.h"

namespace
{
// Failures go only to standard error, flushed at once so that lines written by the worker appear
// immediately.
void report(const juce::String& line)
{
    std::cerr << "checkForUpdates: " << line << "\n" << std::flush;
}

// The body is written before its size is checked, so it can exceed maxAnswerBytes by up to one
// chunk before readAnswer refuses it.
constexpr int readChunkBytes = 256;
constexpr int maxVersionParts = 4;
// Nine digits keep each part below 1,000,000,000, inside int range, so getIntValue cannot
// overflow.
constexpr int maxVersionPartDigits = 9;
} // namespace

QVUpdateManager::QVUpdateManager(juce::ApplicationProperties* p) : properties(p) {}

QVUpdateManager::~QVUpdateManager()
{
    // Set before the lock is taken. run tests the flag under the same lock before publishing its
    // stream, so either it returns or its stream is cancelled here.
    cancelled = true;
    {
        std::lock_guard<std::mutex> lock(streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    if (worker != nullptr && worker->joinable())
        worker->join();
    worker.reset();
    // Drops a callback the worker may have triggered before it saw the cancellation.
    cancelPendingUpdate();
}

void QVUpdateManager::checkForUpdates(const juce::URL& address)
{
    // worker stays non-null from the start of the check until a successful answer is handled, and
    // it stays after a failure, so any later call stops here.
    if (worker != nullptr)
    {
        std::cerr << "checkForUpdates: HTTP thread already busy - skipping this update check\n" << std::flush;
        return;
    }

    // Results are reset and checking is raised before the thread exists, so isChecking is true as
    // soon as this returns.
    latestVersion = {};
    status = (int)noAnswer;
    checking = true;
    running = true;
    worker = std::make_unique<std::thread>(
        [this, address]
        {
            run(address);
            // The message thread learns of every end of the check, a failed one too. The update is
            // pending before the check stops counting as running, so that a caller who waits while
            // either is true never sees a gap between the two.
            if (!isCancelled())
                triggerAsyncUpdate();
            checking = false;
        });
}

juce::String QVUpdateManager::systemMemberName()
{
    // Windows and macOS are matched by their family bit, whatever the release. Linux is matched by
    // exact value, and any other system yields an empty name.
    const auto type = juce::SystemStats::getOperatingSystemType();
    if ((type & juce::SystemStats::Windows) != 0)
        return "win";
    if ((type & juce::SystemStats::MacOSX) != 0)
        return "mac";
    if (type == juce::SystemStats::Linux)
        return "linux";
    return {};
}

juce::Array<int> QVUpdateManager::parseVersion(const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens(text, ".", "");
    if (parts.isEmpty() || parts.size() > maxVersionParts)
        return {};

    juce::Array<int> numbers;
    for (const auto& part : parts)
    {
        // Signs, blanks, empty parts and parts over nine digits are refused, so "1.-2" or " 1"
        // parse as empty.
        if (part.isEmpty() || part.length() > maxVersionPartDigits || !part.containsOnly("0123456789"))
            return {};
        numbers.add(part.getIntValue());
    }
    return numbers;
}

int QVUpdateManager::compareVersions(const juce::Array<int>& a, const juce::Array<int>& b)
{
    // Parts compare as numbers: 1.2 against 1.10 gives -1, and 1.0 against 1.0.0 gives 0.
    for (int i = 0; i < juce::jmax(a.size(), b.size()); ++i)
    {
        const int x = a[i], y = b[i]; // out-of-range parts read as 0
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void QVUpdateManager::run(juce::URL address)
{
    const auto addressText = address.toString(true);
    // false requests a GET.
    juce::WebInputStream stream(address, false);
    stream.withConnectionTimeout(connectionTimeoutMs).withNumRedirectsToFollow(maxRedirects);
    {
        // Testing cancellation under streamLock leaves the destructor no gap between the test and
        // publishing the pointer. After publishing, its cancel() can interrupt a blocking connect
        // or read.
        std::lock_guard<std::mutex> lock(streamLock);
        if (isCancelled())
            return;
        activeStream = &stream;
    }
    // Must run before stream goes out of scope on every path after publishing, so the destructor
    // never cancels a dead stream.
    const auto forgetStream = [this]
    {
        std::lock_guard<std::mutex> lock(streamLock);
        activeStream = nullptr;
    };

    // A refused or failed connection can still "connect" without any HTTP status.
    if (!stream.connect(nullptr) || stream.isError() || stream.getStatusCode() == 0 || isCancelled())
    {
        forgetStream();
        if (!isCancelled())
            report("Unable to connect to URL \"" + addressText + "\"");
        return;
    }

    // Read a bounded answer within a deadline; a slow or endless body is no answer.
    juce::MemoryOutputStream body;
    // The deadline is tested only after a read returns, so one blocked read can run past it.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)readDeadlineMs;
    char chunk[readChunkBytes];
    bool tooSlow = false;
    while (!isCancelled())
    {
        const int read = stream.read(chunk, (int)sizeof(chunk));
        if (read <= 0)
            break;
        body.write(chunk, (size_t)read);
        if (body.getDataSize() > (size_t)maxAnswerBytes)
            break; // too large: readAnswer refuses it
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            tooSlow = true;
            break;
        }
    }
    forgetStream();
    if (isCancelled())
        return;

    // Even a complete body is discarded if the deadline passed during the last read.
    if (tooSlow)
    {
        report("Answer too slow from URL \"" + addressText + "\"");
        return;
    }

    const auto answer = readAnswer(body.getData(), body.getDataSize(), addressText);
    if (answer.version.isEmpty())
    {
        report(answer.problem);
        return;
    }
    // Written only on success, before the worker triggers the update; handleAsyncUpdate joins
    // first, so its read follows this write.
    receivedVersion = answer.version;
}

QVUpdateManager::Answer QVUpdateManager::readAnswer(const void* body, size_t sizeInBytes,
                                                    const juce::String& addressText)
{
    // An empty version is how callers tell a refusal.
    const auto refuse = [](const juce::String& problem) { return Answer{{}, problem}; };

    if (sizeInBytes > (size_t)maxAnswerBytes)
        return refuse("Answer too large from URL \"" + addressText + "\"");

    juce::String text;
    if (!QVSafeReading::decodeText(body, sizeInBytes, text) || text.isEmpty())
        return refuse("Unable to read text stream from URL \"" + addressText + "\"");

    juce::var answer;
    // The top level must be an object; an array or plain value is refused even if it parses.
    if (!QVSafeReading::parseJson(text, QVSafeReading::maxJsonDepth, answer) ||
        answer.getDynamicObject() == nullptr)
        return refuse("Did not receive an object");

    const auto member = systemMemberName();
    if (member.isEmpty())
        return refuse("Unknown OS");

    const auto& value = answer[juce::Identifier(member)];
    // A JSON number is accepted as its text, so 2 reads as "2". Booleans, arrays, objects and a
    // missing member give an empty version.
    const auto version = (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
                             ? value.toString()
                             : juce::String();
    if (version.isEmpty())
        return refuse("property \"" + member + "\" not found");
    if (parseVersion(version).isEmpty())
        return refuse("malformed version \"" + version + "\"");

    return {version, {}};
}

UpdateStatus QVUpdateManager::statusOf(const juce::String& version)
{
    const auto received = parseVersion(version);
    if (received.isEmpty())
        return noAnswer;
    // A received "1.0.1" against "1.0.0" compares as 1 and gives updateAvailable. "1.0" or "0.9"
    // give upToDate.
    return compareVersions(received, parseVersion(StateIDs::versionValue)) > 0 ? updateAvailable : upToDate;
}

void QVUpdateManager::handleAsyncUpdate()
{
    // The worker's last steps follow its trigger, so this join waits only briefly.
    if (worker != nullptr && worker->joinable())
        worker->join();
    running = false;
    // After a failed check the finished thread object stays: this instance checks only once.
    if (receivedVersion.isNotEmpty())
        worker.reset();

    // After a failure latestVersion is empty, statusOf gives noAnswer, and status keeps the
    // noAnswer set at the start.
    latestVersion = receivedVersion;
    const auto received = statusOf(latestVersion);
    if (received == noAnswer)
        return;

    if (received == updateAvailable)
    {
        status = (int)updateAvailable;
        if (properties == nullptr)
            return;
        if (auto* settings = properties->getCommonSettings(true))
        {
            // Only an absent key becomes true; a stored false from setSeen or an earlier true is
            // left as it is.
            if (!settings->containsKey(notificationKey))
            {
                settings->setValue(notificationKey, true);
                settings->setNeedsToBeSaved(true);
                settings->saveIfNeeded();
            }
        }
        return;
    }

    status = (int)upToDate;
    setSeen();
}

void QVUpdateManager::setSeen()
{
    // Without properties, or when getCommonSettings returns null, nothing is stored.
    if (properties == nullptr)
        return;
    if (auto* settings = properties->getCommonSettings(true))
    {
        settings->setValue(notificationKey, false);
        settings->setNeedsToBeSaved(true);
        settings->saveIfNeeded();
    }
}
