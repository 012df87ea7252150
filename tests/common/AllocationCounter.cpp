#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>

// With AddressSanitizer or ThreadSanitizer the sanitizer's allocator serves every allocation and
// reports each one to an allocation hook (ThreadSanitizer calls the C allocation functions during
// its own start-up, before a replacement of them could work; GCC 12's leaves aligned_alloc out).
// Otherwise this program replaces the C allocation functions with ones that count and then call
// the C library's own (operator new in the C++ library allocates through them).

namespace
{
thread_local int countingDepth = 0;
thread_local int allocationCount = 0;

void countAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}
} // namespace

ScopedAllocationCounter::ScopedAllocationCounter()
{
    ++countingDepth;
    allocationCount = 0;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --countingDepth;
}

int ScopedAllocationCounter::getCount() const
{
    return allocationCount;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// Declared by the sanitizer runtime (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*,
                                                                              std::size_t),
                                                         void (*onRelease)(const volatile void*));

namespace
{
void onAllocation(const volatile void*, std::size_t)
{
    countAllocation();
}
void onRelease(const volatile void*) {}

// The runtime takes the hooks only in pairs and only a few of them; without them nothing would
// be counted, so the program stops.
bool installHooks()
{
    if (__sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) == 0)
        std::abort();
    return true;
}

[[maybe_unused]] const bool hooksInstalled = installHooks();
} // namespace

#else

#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>

namespace
{
// The next definition of an allocation function after this program's: the C library's.
template <typename Function> Function next(const char* name) noexcept
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using MallocFunction = void* (*)(std::size_t);
using CallocFunction = void* (*)(std::size_t, std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using AlignedAllocFunction = void* (*)(std::size_t, std::size_t);
using PosixMemalignFunction = int (*)(void**, std::size_t, std::size_t);
} // namespace

extern "C"
{
    void* malloc(std::size_t size) noexcept
    {
        static const auto real = next<MallocFunction>("malloc");
        countAllocation();
        return real(size);
    }

    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        static const auto real = next<CallocFunction>("calloc");
        countAllocation();
        return real(count, size);
    }

    void* realloc(void* pointer, std::size_t size) noexcept
    {
        static const auto real = next<ReallocFunction>("realloc");
        countAllocation();
        return real(pointer, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
    {
        static const auto real = next<AlignedAllocFunction>("aligned_alloc");
        countAllocation();
        return real(alignment, size);
    }

    void* memalign(std::size_t alignment, std::size_t size) noexcept
    {
        static const auto real = next<AlignedAllocFunction>("memalign");
        countAllocation();
        return real(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
    {
        static const auto real = next<PosixMemalignFunction>("posix_memalign");
        countAllocation();
        return real(result, alignment, size);
    }
}

#endif
