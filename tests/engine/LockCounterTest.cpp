#include "LockCounter.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// std::mutex and juce::CriticalSection lock through the counted functions; a try counts whether
// or not it gets the mutex.
TEST(LockCounter, SeesEveryLockOnThisThreadOnly)
{
    std::mutex mutex;
    std::recursive_mutex recursive;
    juce::CriticalSection section;
    const struct
    {
        const char* label;
        std::function<void()> lock;
        int locks;
    } cases[] = {
        {"std::mutex", [&] { std::lock_guard<std::mutex> guard(mutex); }, 1},
        {"std::recursive_mutex twice",
         [&]
         {
             std::lock_guard<std::recursive_mutex> outer(recursive);
             std::lock_guard<std::recursive_mutex> inner(recursive);
         },
         2},
        {"CriticalSection", [&] { const juce::ScopedLock lock(section); }, 1},
        {"std::mutex try-lock", [&] { std::unique_lock<std::mutex> guard(mutex, std::try_to_lock); }, 1},
        {"CriticalSection try-lock", [&] { const juce::ScopedTryLock lock(section); }, 1},
        {"nothing", [] {}, 0},
    };
    for (const auto& c : cases)
    {
        ScopedLockCounter counter;
        c.lock();
        EXPECT_EQ(counter.getCount(), c.locks) << c.label;
    }

    // While this thread counts, another one locks the mutex; this one then fails to get it.
    std::atomic<int> stage{0};
    std::thread other(
        [&]
        {
            while (stage.load() != 1)
                std::this_thread::yield();
            std::lock_guard<std::mutex> guard(mutex);
            stage = 2;
            while (stage.load() != 3)
                std::this_thread::yield();
        });
    {
        ScopedLockCounter counter;
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        const auto gotIt = mutex.try_lock();
        stage = 3;
        other.join();
        EXPECT_FALSE(gotIt);
        EXPECT_EQ(counter.getCount(), 1) << "a failed try-lock, and none of the other thread's locks";
    }
}

// An inner scope starts at zero; the outer one goes on counting after it ends.
TEST(LockCounter, ScopesNest)
{
    std::mutex mutex;
    const auto lockOnce = [&] { std::lock_guard<std::mutex> guard(mutex); };

    ScopedLockCounter outer;
    lockOnce();
    {
        ScopedLockCounter inner;
        EXPECT_EQ(inner.getCount(), 0);
        lockOnce();
        EXPECT_EQ(inner.getCount(), 1);
    }
    const auto afterInner = outer.getCount();
    lockOnce();
    EXPECT_EQ(outer.getCount(), afterInner + 1);
}
