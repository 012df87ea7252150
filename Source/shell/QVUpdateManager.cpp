#include "QVUpdateManager.h"
#include "QVSafeReading.h"
#include "QVStateIDs.h"

namespace
{
void report(const juce::String& line)
{
    std::cerr << "checkForUpdates: " << line << "\n" << std::flush;
}

constexpr int readChunkBytes = 256;
constexpr int maxVersionParts = 4;
constexpr int maxVersionPartDigits = 9;
} // namespace

QVUpdateManager::QVUpdateManager(juce::ApplicationProperties* p) : properties(p) {}

QVUpdateManager::~QVUpdateManager()
{
    cancelled = true;
    {
        std::lock_guard<std::mutex> lock(streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    if (worker != nullptr && worker->joinable())
        worker->join();
    worker.reset();
    cancelPendingUpdate();
}

void QVUpdateManager::checkForUpdates(const juce::URL& address)
{
    if (worker != nullptr)
    {
        std::cerr << "checkForUpdates: HTTP thread already busy - skipping this update check\n" << std::flush;
        return;
    }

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
        if (part.isEmpty() || part.length() > maxVersionPartDigits || !part.containsOnly("0123456789"))
            return {};
        numbers.add(part.getIntValue());
    }
    return numbers;
}

int QVUpdateManager::compareVersions(const juce::Array<int>& a, const juce::Array<int>& b)
{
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
    juce::WebInputStream stream(address, false);
    stream.withConnectionTimeout(connectionTimeoutMs).withNumRedirectsToFollow(maxRedirects);
    {
        std::lock_guard<std::mutex> lock(streamLock);
        if (isCancelled())
            return;
        activeStream = &stream;
    }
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
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)readDeadlineMs;
    char chunk[readChunkBytes];
    bool tooLarge = false, tooSlow = false;
    while (!isCancelled())
    {
        const int read = stream.read(chunk, (int)sizeof(chunk));
        if (read <= 0)
            break;
        body.write(chunk, (size_t)read);
        if (body.getDataSize() > (size_t)maxAnswerBytes)
        {
            tooLarge = true;
            break;
        }
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            tooSlow = true;
            break;
        }
    }
    forgetStream();
    if (isCancelled())
        return;

    if (tooLarge || tooSlow)
    {
        report(juce::String(tooLarge ? "Answer too large from URL \"" : "Answer too slow from URL \"") +
               addressText + "\"");
        return;
    }

    const auto text = body.toString();
    if (text.isEmpty())
    {
        report("Unable to read text stream from URL \"" + addressText + "\"");
        return;
    }

    juce::var answer;
    if (!QVSafeReading::parseJson(text, QVSafeReading::maxJsonDepth, answer) ||
        answer.getDynamicObject() == nullptr)
    {
        report("Did not receive an object");
        return;
    }

    const auto member = systemMemberName();
    if (member.isEmpty())
    {
        report("Unknown OS");
        return;
    }

    const auto& value = answer[juce::Identifier(member)];
    const auto version = (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
                             ? value.toString()
                             : juce::String();
    if (version.isEmpty())
    {
        report("property \"" + member + "\" not found");
        return;
    }
    if (parseVersion(version).isEmpty())
    {
        report("malformed version \"" + version + "\"");
        return;
    }

    receivedVersion = version;
}

void QVUpdateManager::handleAsyncUpdate()
{
    if (worker != nullptr && worker->joinable())
        worker->join();
    running = false;
    // After a failed check the finished thread object stays: this instance checks only once.
    if (receivedVersion.isNotEmpty())
        worker.reset();

    latestVersion = receivedVersion;
    const auto received = parseVersion(latestVersion);
    if (received.isEmpty())
        return;

    if (compareVersions(received, parseVersion(StateIDs::versionValue)) > 0)
    {
        status = (int)updateAvailable;
        if (properties == nullptr)
            return;
        if (auto* settings = properties->getCommonSettings(true))
        {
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
    if (properties == nullptr)
        return;
    if (auto* settings = properties->getCommonSettings(true))
    {
        settings->setValue(notificationKey, false);
        settings->setNeedsToBeSaved(true);
        settings->saveIfNeeded();
    }
}
