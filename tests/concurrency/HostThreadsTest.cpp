// A host drives the plug-in from several threads at once: the audio thread processes blocks under
// the callback lock, an automation thread moves parameters with gestures, the message thread opens
// and closes the window, loads presets and saves and restores the state, and a worker saves the
// state as hosts do for autosave. The run fails on a crash, a hang, a message thread that calls
// itself again and again, audio that is not finite, or an audio thread that allocates or locks.
#include "AllocationCounter.h"
#include "LockCounter.h"
#include "../processor/ProcessorFixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace testing_support;

namespace
{
using Clock = std::chrono::steady_clock;

// How long the threads run together: a few seconds in the test suite; the ThreadSanitizer
// script asks for longer through SKRIMBLE_HOST_THREADS_SECONDS.
double runSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable("SKRIMBLE_HOST_THREADS_SECONDS", {});
    const double seconds = text.getDoubleValue();
    return seconds > 0.0 ? seconds : 3.0;
}

// A thread that makes no progress for this long counts as hung (the sanitizer builds open the
// window many times slower than a Release build).
constexpr auto hangLimit = std::chrono::seconds(120);

// Rounds of the message thread's work, however long they take.
constexpr int minimumRounds = 40;

// The deepest the message thread may be below the test when the parameter tree calls a listener;
// a listener that makes the tree call it again from inside the call goes far beyond.
constexpr std::ptrdiff_t stackLimitBytes = 512 * 1024;

[[noreturn]] void stopProgram(const char* why)
{
    std::fprintf(stderr, "host threads: %s\n", why);
    std::fflush(stderr);
    std::abort();
}

// How deep the message thread is when the parameter tree calls its listeners.
struct StackDepthProbe : juce::ValueTree::Listener
{
    explicit StackDepthProbe(const char* top) : base(top) {}

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { measure(); }
    void valueTreeRedirected(juce::ValueTree&) override { measure(); }

    void measure()
    {
        if (!juce::MessageManager::existsAndIsCurrentThread())
            return;
        const auto depth = base - static_cast<const char*>(__builtin_frame_address(0));
        deepest = std::max(deepest, depth);
        if (depth > stackLimitBytes)
            stopProgram("the message thread re-enters the parameter tree's listeners without end");
    }

    const char* base;
    std::ptrdiff_t deepest = 0;
};

// Counts what one thread has done; the watchdog reads it.
struct Progress
{
    const char* name;
    std::atomic<long> steps{0};
};

// Ends the program when one of the threads stops making progress (a deadlock or an endless loop).
class Watchdog
{
public:
    explicit Watchdog(std::initializer_list<Progress*> watched) : progress(watched)
    {
        thread = std::thread([this] { run(); });
    }
    ~Watchdog()
    {
        finished = true;
        thread.join();
    }

private:
    void run()
    {
        std::vector<long> last(progress.size(), -1);
        std::vector<Clock::time_point> since(progress.size(), Clock::now());
        while (!finished)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (size_t i = 0; i < progress.size(); ++i)
            {
                const auto steps = progress[i]->steps.load();
                if (steps != last[i])
                {
                    last[i] = steps;
                    since[i] = Clock::now();
                }
                else if (Clock::now() - since[i] > hangLimit)
                {
                    std::fprintf(stderr, "host threads: the %s thread made no progress\n", progress[i]->name);
                    stopProgram("hang");
                }
            }
        }
    }

    std::vector<Progress*> progress;
    std::atomic<bool> finished{false};
    std::thread thread;
};

void fillWithNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, 0.5f * (random.nextFloat() - 0.5f));
}
} // namespace

TEST(HostThreads, AudioAutomationMessageAndWorkerThreadsRunTogether)
{
    constexpr int blockSize = 256;
    StackDepthProbe probe(static_cast<const char*>(__builtin_frame_address(0)));
    PluginProcessor processor;
    processor.parameters->state.addListener(&probe);
    TestPlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(48000.0, blockSize);

    Progress audioProgress{"audio"}, automationProgress{"automation"}, messageProgress{"message"},
        workerProgress{"worker"};
    std::atomic<bool> stop{false};
    std::atomic<bool> nonFinite{false};
    std::atomic<int> audioAllocations{0};
    std::atomic<int> audioLocks{0};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random(1);
            while (!stop)
            {
                fillWithNoise(buffer, random);
                // The transport starts and stops now and then.
                playHead.playing = (audioProgress.steps / 64) % 2 == 1;
                {
                    const juce::ScopedLock callbackLock(processor.getCallbackLock());
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    processor.processBlock(buffer, midi);
                    audioAllocations += allocations.getCount();
                    audioLocks += locks.getCount();
                }
                if (!allFinite(buffer))
                    nonFinite = true;
                ++audioProgress.steps;
            }
        });

    std::thread automation(
        [&]
        {
            const auto& parameters = processor.getParameters();
            juce::Random random(2);
            while (!stop)
            {
                auto* parameter = parameters[random.nextInt(parameters.size())];
                parameter->beginChangeGesture();
                for (int i = 0; i < 4; ++i)
                    parameter->setValueNotifyingHost(random.nextFloat());
                parameter->endChangeGesture();
                ++automationProgress.steps;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });

    std::atomic<bool> unreadableState{false};
    std::thread worker(
        [&]
        {
            while (!stop)
            {
                juce::MemoryBlock chunk;
                processor.getStateInformation(chunk);
                if (!QVProcessor::parseStateChunk(chunk.getData(), (int)chunk.getSize()).isValid())
                    unreadableState = true;
                ++workerProgress.steps;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    {
        Watchdog watchdog({&audioProgress, &automationProgress, &messageProgress, &workerProgress});
        std::unique_ptr<juce::AudioProcessorEditor> window;
        juce::Random random(3);
        const int factoryCount = processor.presetManager->factory.presets.size();
        int openings = 0, presetLoads = 0, restores = 0;
        const auto end = Clock::now() + std::chrono::duration<double>(runSeconds());
        // The message thread takes turns: the window, a preset, a save and restore, a pause; a
        // slow machine still gets a few rounds of each.
        for (int round = 0; Clock::now() < end || round < minimumRounds; ++round)
        {
            switch (round % 4)
            {
                case 0:
                    if (window == nullptr)
                    {
                        window.reset(processor.createEditorIfNeeded());
                        ++openings;
                    }
                    else
                    {
                        window.reset();
                    }
                    break;
                case 1:
                    processor.presetManager->loadFactoryPreset(random.nextInt(factoryCount));
                    ++presetLoads;
                    break;
                case 2:
                {
                    juce::MemoryBlock chunk;
                    processor.getStateInformation(chunk);
                    processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
                    ++restores;
                    break;
                }
                default:
                    break;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            ++messageProgress.steps;
        }
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

        stop = true;
        audio.join();
        automation.join();
        worker.join();
        processor.parameters->state.removeListener(&probe);

        EXPECT_GT(openings, 0);
        EXPECT_GT(presetLoads, 0);
        EXPECT_GT(restores, 0);
        std::printf("host threads: %ld blocks, %ld gestures, %ld worker saves, %d window openings, %d preset "
                    "loads, %d restores; message thread at most %ld bytes deep in the tree's listeners\n",
                    audioProgress.steps.load(), automationProgress.steps.load(), workerProgress.steps.load(),
                    openings, presetLoads, restores, (long)probe.deepest);
    }

    EXPECT_FALSE(nonFinite) << "the audio thread produced samples that are not finite";
    EXPECT_FALSE(unreadableState) << "a state saved by the worker could not be read back";
    EXPECT_EQ(audioAllocations.load(), 0) << "the audio thread allocated";
    EXPECT_EQ(audioLocks.load(), 0) << "the audio thread took a lock";
    EXPECT_GT(audioProgress.steps.load(), 0);
    EXPECT_GT(automationProgress.steps.load(), 0);
    EXPECT_GT(workerProgress.steps.load(), 0);
}
