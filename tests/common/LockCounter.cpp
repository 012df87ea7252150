#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

// This program defines the two locking functions, ahead of the C library's (and of a sanitizer
// runtime's interceptors, which must still see every lock): each counts and then calls the next
// definition. Everything here is plain data with constant initialisation, as a lock may be taken
// before any static object is built.

namespace
{
thread_local int countingDepth = 0;
thread_local int lockCount = 0;

using LockFunction = int (*)(pthread_mutex_t*);
std::atomic<LockFunction> nextLock{nullptr};
std::atomic<LockFunction> nextTryLock{nullptr};

LockFunction next(std::atomic<LockFunction>& function, const char* name) noexcept
{
    auto found = function.load(std::memory_order_acquire);
    if (found == nullptr)
    {
        found = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, name));
        function.store(found, std::memory_order_release);
    }
    return found;
}

void countLock() noexcept
{
    if (countingDepth > 0)
        ++lockCount;
}
} // namespace

ScopedLockCounter::ScopedLockCounter()
{
    ++countingDepth;
    lockCount = 0;
}

ScopedLockCounter::~ScopedLockCounter()
{
    --countingDepth;
}

int ScopedLockCounter::getCount() const
{
    return lockCount;
}

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
    {
        countLock();
        return next(nextLock, "pthread_mutex_lock")(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
    {
        countLock();
        return next(nextTryLock, "pthread_mutex_trylock")(mutex);
    }
}
