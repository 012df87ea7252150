#pragma once

// Counts the heap allocations the current thread makes while an instance is alive: every form of
// operator new and every C allocation function (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign), which JUCE's HeapBlock and AudioBuffer use. Every test program has
// it (tests/common). Allocations of other threads are not counted; scopes may nest, and a new
// scope starts the count at zero.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    int getCount() const;
};
