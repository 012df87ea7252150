#include "EngineTestUtils.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocationCount{0};
} // namespace

// Every allocation of this test program passes here; only those made while counting are counted.
void* operator new(std::size_t size)
{
    if (countingAllocations.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (auto* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// The block path allocates nothing: steady blocks, shorter blocks, switch changes, mode and factor changes.
TEST(EngineAllocation, BlockPathAllocatesNothing)
{
    auto engine = EngineTest::makeEngine(48000.0, 256);
    auto& vts = engine->getVTS();
    auto signal = EngineTest::sine(2, 256, 440.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;
    engine->processBlock(signal, midi);

    std::vector<std::function<void()>> changes{
        [] {},
        [&] { EngineTest::setPlain(vts, TapeParamIDs::hystOnOff, 0.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::hystOnOff, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::mode, 5.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::osFactor, 3.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::dryWet, 0.3f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::midSide, 1.0f); },
    };

    for (auto& change : changes)
    {
        change();
        countingAllocations = true;
        for (const auto length : {256, 100, 1})
        {
            juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), 2, 0, length);
            engine->processBlock(block, midi);
        }
        countingAllocations = false;
        EXPECT_EQ(allocationCount.exchange(0), 0);
    }
}
