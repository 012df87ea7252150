/*
 * Replaces the global operator new and delete for the test binary, so that a
 * ScopedAllocationCounter counts the allocations made on its own thread while it lives. Every form
 * goes through malloc and free. The counters are thread_local, so other threads' allocations are
 * never counted.
 */
#include "TapeColourTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
// The depth lets counters nest; each new counter resets the shared count to zero.
thread_local int countingDepth = 0;
thread_local int allocationCount = 0;

void* allocate(std::size_t size)
{
    if (countingDepth > 0)
        ++allocationCount;

    // A zero-size request asks malloc for 1 byte, so that a zero-size new does not get a null
    // pointer and throw.
    if (auto* p = std::malloc(size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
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

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
// The nothrow forms turn the bad_alloc from allocate into nullptr.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

TEST(AllocationCounter, SeesAllocationsOnThisThread)
{
    ScopedAllocationCounter counter;
    // A vector of 16 to 31 floats must allocate while the counter is live.
    std::vector<float> samples((size_t)juce::Random::getSystemRandom().nextInt({16, 32}));
    samples.back() = 1.0f;
    EXPECT_GT(counter.getCount(), 0);
    EXPECT_EQ(samples.back(), 1.0f);
}
