/*
 * Exercises QVUpdateManager against servers on 127.0.0.1. LocalServer answers one request per
 * connection on its own thread, either with a complete body or with a trickle that does not end,
 * and RefusingPort holds a bound port that never listens. UpdateFixture gives each test a manager
 * on its own settings file in a temporary folder, and its check() pumps the message loop until the
 * manager is neither checking nor holding a pending result. The tests cover version parsing and
 * ordering, the status, standard-error line and stored notification key for each answer body, a
 * refused connection followed by a second check, and destroying the manager mid-answer.
 */
#include "ShellTestUtils.h"
#include "QVUpdateManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A one-answer-per-connection HTTP server on 127.0.0.1 for the update check.
class LocalServer : private juce::Thread
{
public:
    enum class Mode
    {
        complete, // the body with its length
        trickle   // the body's first byte, then ten bytes every 50 ms until stopped: fast enough for the
                  // client's low-speed limit, too slow to reach the size limit before the read deadline
    };

    LocalServer(juce::String answerBody, Mode answerMode = Mode::complete)
        : juce::Thread("update test server"), body(std::move(answerBody)), mode(answerMode)
    {
        // Port 0 lets the system pick a free port, which url() reads back with getBoundPort.
        listening = listener.createListener(0, "127.0.0.1");
        startThread();
    }
    // The exit flag is set first, then the listener is closed so that a wait for the next
    // connection can end, and stopThread waits up to 4 seconds.
    ~LocalServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread(4000);
    }

    bool isListening() const { return listening; }
    // Signalled once a trickled answer has begun.
    juce::WaitableEvent answering;
    juce::URL url() const
    {
        return juce::URL("http://127.0.0.1:" + juce::String(listener.getBoundPort()) +
                         "/SKRIMBLEcurrentVersion.json");
    }

private:
    void run() override
    {
        // Connections are served one after another, and each socket closes when its unique_ptr
        // goes out of scope at the end of the loop body.
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            // Null when accepting fails, as once the listener is closed, and the thread then ends.
            if (client == nullptr)
                return;
            readRequest(*client);
            answer(*client);
        }
    }

    // The request is read only so that the client has finished sending before the answer, and its
    // content is ignored. Reading stops at the blank line ending the headers, after 8192
    // characters, when no byte arrives within 2 seconds, or on a failed read.
    static void readRequest(juce::StreamingSocket& client)
    {
        juce::String request;
        char c;
        while (!request.endsWith("\r\n\r\n") && request.length() < 8192 &&
               client.waitUntilReady(true, 2000) == 1 && client.read(&c, 1, false) == 1)
            request += c;
    }

    void send(juce::StreamingSocket& client, const juce::String& text)
    {
        client.write(text.toRawUTF8(), (int)text.getNumBytesAsUTF8());
    }

    void answer(juce::StreamingSocket& client)
    {
        if (mode == Mode::complete)
        {
            // Content-Length counts UTF-8 bytes, so a body of "{}" gives 2, and Connection: close
            // ends the exchange after it.
            send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                             juce::String((int)body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" +
                             body);
            return;
        }
        // With no Content-Length, the body ends only when the connection closes, so the client
        // keeps reading; "{" is the body's first byte.
        send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{");
        // Signalled after the first byte, so the test knows the client is now reading the body.
        answering.signal();
        // Ten spaces every 50 ms is about 200 bytes a second, sent until the thread is asked to
        // exit or the client disconnects.
        while (!threadShouldExit() && client.isConnected())
        {
            // A short or failed write means the client is gone, which ends the answer.
            if (client.write("          ", 10) != 10)
                return;
            wait(50);
        }
    }

    juce::StreamingSocket listener;
    bool listening = false;
    juce::String body;
    Mode mode;
};

// A port on 127.0.0.1 that refuses every connection: bound, never listening, and held (so that
// nothing else can take it) for as long as the object lives.
class RefusingPort
{
public:
    RefusingPort()
    {
        // Port 0 in the address lets bind pick a free loopback port, and getsockname reads the
        // chosen one back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // With no listen call, connections to this port are refused for as long as it stays bound.
        if (handle >= 0 && bind(handle, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (handle >= 0)
            close(handle);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port = 0; // 0 when no port could be bound

private:
    // Initialised before the constructor body runs; it is -1 on failure, which every use checks
    // first.
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
};

// A manager on a settings file of its own.
struct UpdateFixture
{
    // The settings go to QVSkrimble.settings inside the temporary folder, given as a full path.
    UpdateFixture()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "QVSkrimble";
        options.filenameSuffix = "settings";
        options.folderName = folder.getFile().getFullPathName();
        properties.setStorageParameters(options);
    }

    // Checks the address and runs the message loop until the result is handled or the worker
    // gave up; returns the status. The deadline only ends a hang.
    int check(const juce::URL& url)
    {
        // Starts the check; the loop below drives the message thread so that the result can be
        // handled there.
        manager->checkForUpdates(url);
        // 120 seconds is far longer than a normal check and only stops a hung test.
        const auto end = juce::Time::getMillisecondCounter() + 120000;
        while ((manager->isChecking() || manager->isUpdatePending()) &&
               juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        // Read after the loop, once the result has been handled or the deadline has passed.
        return (int)manager->status.getValue();
    }

    juce::PropertiesFile& settings() { return *properties.getCommonSettings(true); }

    shelltest::TempFolder folder;
    juce::ApplicationProperties properties;
    // Declared after properties, so it is built after them and destroyed before them and the
    // folder.
    std::unique_ptr<QVUpdateManager> manager = std::make_unique<QVUpdateManager>(&properties);
};
} // namespace

TEST(UpdateCheck, VersionsCompareNumerically)
{
    // Components come back as integers, in order.
    EXPECT_EQ(QVUpdateManager::parseVersion("1.0.1"), juce::Array<int>({1, 0, 1}));
    // Each of these yields an empty array.
    for (const char* malformed :
         {"", "v1.0.0", "1.0.0 ", "1..0", "1.0.0.0.0", "-1.0", "1.0a", "1234567890.0", "Object"})
        EXPECT_TRUE(QVUpdateManager::parseVersion(malformed).isEmpty()) << malformed;
    const auto compare = [](const char* a, const char* b)
    {
        return QVUpdateManager::compareVersions(QVUpdateManager::parseVersion(a),
                                                QVUpdateManager::parseVersion(b));
    };
    EXPECT_LT(compare("0.9.0", "1.0.0"), 0);
    // A shorter version equals the same version with trailing zeros.
    EXPECT_EQ(compare("1.0", "1.0.0"), 0);
    // Components compare as numbers: 10 is above 9, though "10" sorts before "9" as text.
    EXPECT_GT(compare("1.0.10", "1.0.9"), 0);
}

TEST(UpdateCheck, AnswersGiveTheirStatus)
{
    const struct
    {
        const char* label;
        juce::String body;
        int status;
        const char* line; // expected on standard error, "" for none
    } cases[] = {
        {"same version", "{\"mac\": \"9.9.9\", \"win\": \"9.9.9\", \"linux\": \"1.0.0\"}", upToDate, ""},
        {"newer version", "{\"linux\": \"1.0.1\"}", updateAvailable, ""},
        {"older version", "{\"linux\": \"0.9.0\"}", upToDate, ""},
        {"number", "{\"linux\": 1.1}", updateAvailable, ""},
        {"leading v", "{\"linux\": \"v1.0.0\"}", noAnswer, "checkForUpdates: malformed version"},
        {"member missing", "{\"mac\": \"1.0.1\"}", noAnswer, "checkForUpdates: property \"linux\" not found"},
        {"empty member", "{\"linux\": \"\"}", noAnswer, "checkForUpdates: property \"linux\" not found"},
        {"object member", "{\"linux\": {\"v\": \"1.0.1\"}}", noAnswer, "not found"},
        {"array", "[\"1.0.1\"]", noAnswer, "checkForUpdates: Did not receive an object"},
        {"not JSON", "<html>hello</html>", noAnswer, "checkForUpdates: Did not receive an object"},
        {"deep nesting", juce::String::repeatedString("[", 3000), noAnswer,
         "checkForUpdates: Did not receive an object"},
        {"huge body",
         "{\"linux\": \"1.0.1\", \"pad\": \"" + juce::String::repeatedString("x", 100000) + "\"}", noAnswer,
         "checkForUpdates: Answer too large"},
        {"empty body", "", noAnswer, "checkForUpdates: Unable to read text stream"},
        {"a byte-order mark alone", juce::String(juce::CharPointer_UTF8("\xef\xbb\xbf")), noAnswer,
         "checkForUpdates: Unable to read text stream"},
        {"a number beyond 64 bits", "{\"linux\": 99999999999999999999}", noAnswer,
         "checkForUpdates: Did not receive an object"},
        {"a member named twice", "{\"linux\": [\"1e3081111110\"], \"linux\": [0e3]}", noAnswer,
         "checkForUpdates: Did not receive an object"},
        {"a character beyond U+FFFF escaped as a pair",
         "{\"note\": \"\\ud83c\\udfb8\", \"linux\": \"1.0.1\"}", updateAvailable, ""},
        {"half a pair", "{\"note\": \"\\ud83c\", \"linux\": \"1.0.1\"}", noAnswer,
         "checkForUpdates: Did not receive an object"},
        {"a member name with an escape", "{\"li\\u006eux\": \"1.0.1\"}", noAnswer,
         "checkForUpdates: Did not receive an object"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh server and fixture for each case, so no answer or stored key carries over.
        LocalServer server(c.body);
        ASSERT_TRUE(server.isListening());
        UpdateFixture f;
        // Standard error is captured only around the check, where the case's expected line is
        // looked for.
        testing::internal::CaptureStderr();
        const int status = f.check(server.url());
        const auto errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        // running is back to false for every body, whether the check succeeded or not.
        EXPECT_FALSE((bool)f.manager->running.getValue())
            << "the end of every check reaches the message thread";
        if (juce::String(c.line).isNotEmpty())
            EXPECT_NE(errors.find(c.line), std::string::npos) << errors;
        // latestVersion is filled exactly when the answer gave a status other than noAnswer.
        EXPECT_EQ(f.manager->latestVersion.isNotEmpty(), c.status != noAnswer);
        if (c.status == upToDate)
            EXPECT_EQ(f.settings().getValue(QVUpdateManager::notificationKey), "0");
        if (c.status == updateAvailable)
            EXPECT_EQ(f.settings().getValue(QVUpdateManager::notificationKey), "1");
        if (c.status != noAnswer)
            EXPECT_TRUE(f.settings().getFile().existsAsFile()) << "saved at once";
    }
}

TEST(UpdateCheck, AnExistingNotificationKeyIsNotSetAgain)
{
    LocalServer server("{\"linux\": \"2.0.0\"}");
    UpdateFixture f;
    // A key already stored as false must survive an update answer: it still reads "0" after 2.0.0
    // is found.
    f.settings().setValue(QVUpdateManager::notificationKey, false);
    EXPECT_EQ(f.check(server.url()), updateAvailable);
    EXPECT_EQ(f.settings().getValue(QVUpdateManager::notificationKey), "0");
}

TEST(UpdateCheck, NoServerAndSecondCheck)
{
    RefusingPort refusing;
    // A port of 0 means none could be bound, and the test cannot run.
    ASSERT_NE(refusing.port, 0);
    UpdateFixture f;
    testing::internal::CaptureStderr();
    // A refused connection gives noAnswer and an "Unable to connect" line.
    EXPECT_EQ(f.check(juce::URL("http://127.0.0.1:" + juce::String(refusing.port) +
                                "/SKRIMBLEcurrentVersion.json")),
              noAnswer);
    EXPECT_FALSE((bool)f.manager->running.getValue()) << "a failed check no longer runs";
    // Started without driving the message loop, and standard error from both calls is read
    // together right after.
    f.manager->checkForUpdates(juce::URL("http://127.0.0.1:1/"));
    const auto errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("checkForUpdates: Unable to connect to URL \"http://127.0.0.1:"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("checkForUpdates: HTTP thread already busy - skipping this update check\n"),
              std::string::npos);
}

TEST(UpdateCheck, DestroyingTheManagerDuringASlowAnswerDoesNotWaitLong)
{
    // Trickle mode sends "{" and then spaces, never a full body.
    LocalServer server("", LocalServer::Mode::trickle);
    UpdateFixture f;
    f.manager->checkForUpdates(server.url());
    // Waits until the first byte has gone out, so the worker is mid-read when the manager is
    // destroyed.
    ASSERT_TRUE(server.answering.wait(120000));
    EXPECT_TRUE(f.manager->isChecking());
    EXPECT_TRUE((bool)f.manager->running.getValue());

    // Left alone, the worker would read until its deadline; cancelled, it ends within moments. The
    // bound lies far above that and well below the deadline.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Destroying the manager must cancel the read, and half of readDeadlineMs is the limit checked
    // next.
    f.manager.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, QVUpdateManager::readDeadlineMs / 2.0);
}
