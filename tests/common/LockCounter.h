#pragma once

// Counts the mutex locks the current thread takes while an instance is alive: every call of
// pthread_mutex_lock and pthread_mutex_trylock (a try counts whether or not it gets the mutex),
// which std::mutex, std::recursive_mutex and juce::CriticalSection lock through. Every test
// program has it (tests/common). Locks of other threads are not counted; scopes may nest, and a
// new scope starts the count at zero.
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();
    ScopedLockCounter(const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator=(const ScopedLockCounter&) = delete;

    int getCount() const;
};
