/*
 * Tests the allocation counter first, then uses it to show that the engine allocates nothing while
 * processing blocks or taking parameter changes. A ScopedAllocationCounter counts allocations made
 * on its own thread for as long as it lives. Each check creates one around just the code under
 * test and reads getCount before it goes out of scope. Setup that may allocate, such as the first
 * block, each parameter change or a mix-group change, runs before the counter is created.
 */
#include "AllocationCounter.h"
#include "EngineTestUtils.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <thread>

namespace
{
// Keeps the compiler from leaving out an allocation whose pointer is never used.
void* volatile allocated = nullptr;
} // namespace

// JUCE's HeapBlock and AudioBuffer allocate with the C functions, containers with operator new:
// the counter sees them all, on this thread only.
TEST(AllocationCounter, SeesEveryKindOfAllocationOnThisThreadOnly)
{
    // Each case allocates through a different route and frees the memory in the same lambda. The
    // pointer is stored in the volatile global, so the allocation cannot be dropped as unused.
    const struct
    {
        const char* label;
        std::function<void()> allocate;
    } cases[] = {
        {"new", [] { delete static_cast<int*>(allocated = new int(1)); }},
        {"new[]", [] { delete[] static_cast<int*>(allocated = new int[3]); }},
        {"aligned new",
         []
         {
             // 64-byte alignment is above the default new alignment, so new Wide goes through the
             // aligned operator new overload.
             struct alignas(64) Wide
             {
                 double lanes[8];
             };
             delete static_cast<Wide*>(allocated = new Wide());
         }},
        {"malloc", [] { std::free(allocated = std::malloc(16)); }},
        {"calloc", [] { std::free(allocated = std::calloc(4, 4)); }},
        {"realloc", [] { std::free(allocated = std::realloc(nullptr, 16)); }},
        {"aligned_alloc", [] { std::free(allocated = std::aligned_alloc(64, 128)); }},
        {"HeapBlock",
         []
         {
             // The true argument asks for zeroed memory.
             juce::HeapBlock<float> block(32, true);
             allocated = block.get();
         }},
        {"AudioBuffer",
         []
         {
             juce::AudioBuffer<float> buffer(2, 64);
             allocated = buffer.getWritePointer(0);
         }},
        {"vector",
         []
         {
             std::vector<float> samples(8);
             allocated = samples.data();
         }},
    };
    for (const auto& c : cases)
    {
#if defined(__SANITIZE_THREAD__)
        // Under ThreadSanitizer the aligned_alloc case is reported and skipped rather than failed.
        if (std::string(c.label) == "aligned_alloc")
        {
            std::cout << "aligned_alloc not checked: GCC 12's ThreadSanitizer serves it without calling "
                         "the allocation hook\n";
            continue;
        }
#endif
        // A new counter per case, so each count starts at zero. More than zero is enough, since a
        // library type may allocate more than once.
        ScopedAllocationCounter counter;
        c.allocate();
        EXPECT_GT(counter.getCount(), 0) << c.label;
    }

    // stage passes control between the threads: at 0 the other thread waits, at 1 the counter is
    // alive and the other thread allocates, and at 2 it is done. The counter lives through that
    // malloc, so a zero count shows other threads are not seen.
    std::atomic<int> stage{0};
    std::thread other(
        [&stage]
        {
            while (stage.load() != 1)
                std::this_thread::yield();
            std::free(allocated = std::malloc(16));
            stage = 2;
        });
    {
        ScopedAllocationCounter counter;
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        EXPECT_EQ(counter.getCount(), 0) << "another thread's allocation";
    }
    other.join();
}

// The block path allocates nothing: steady blocks, shorter blocks, switch changes of every stage, mode
// and factor changes.
TEST(EngineAllocation, BlockPathAllocatesNothing)
{
    // One block is processed before any counter exists, so preparation and first-block allocations
    // are not counted.
    auto engine = EngineTest::makeEngine(48000.0, 256);
    auto& vts = engine->getVTS();
    auto signal = EngineTest::sine(2, 256, 440.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;
    engine->processBlock(signal, midi);

    // The first change is empty, to check steady blocks. The rest apply on top of one another, and
    // input filters, compressor and degrade are each switched on and later off, so both directions
    // of each switch are covered.
    std::vector<std::function<void()>> changes{
        [] {},
        [&] { EngineTest::setPlain(vts, TapeParamIDs::hystOnOff, 0.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::hystOnOff, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::mode, 5.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::osFactor, 3.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::dryWet, 0.3f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::midSide, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::inputFilterMakeup, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::inputFiltersOnOff, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::compOnOff, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::degradeOnOff, 1.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::degradeAmount, 0.7f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::compAmount, 6.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::inputFiltersOnOff, 0.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::compOnOff, 0.0f); },
        [&] { EngineTest::setPlain(vts, TapeParamIDs::degradeOnOff, 0.0f); },
    };

    for (size_t i = 0; i < changes.size(); ++i)
    {
        changes[i]();
        // The counter is created after the change is made, so only the blocks are counted.
        ScopedAllocationCounter counter;
        for (const auto length : {256, 100, 1})
        {
            // Blocks of 256, 100 and 1 samples are views over the signal's channels, and each is
            // made inside the counter, so making the view is counted too.
            juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), 2, 0, length);
            engine->processBlock(block, midi);
        }
        EXPECT_EQ(counter.getCount(), 0) << "change " << i;
    }
}

// Parameter changes reach the mix groups on the thread that makes them, the audio thread among
// them: with no group and inside a group they allocate nothing.
TEST(EngineAllocation, ParameterChangesAllocateNothingInAnyGroup)
{
    // A processor that is never prepared: only the parameter path runs here.
    VivaroriModelAudioProcessor engine;
    auto* sat = engine.getVTS().getParameter(TapeParamIDs::sat);
    for (const auto group : {0.0f, 2.0f})
    {
        // Groups 0 and 2 cover no group and a group. handlePendingChanges applies the group change
        // before the counter starts.
        EngineTest::setPlain(engine.getVTS(), TapeParamIDs::mixGroup, group);
        engine.getMixGroups().handlePendingChanges();

        ScopedAllocationCounter counter;
        for (const auto value : {0.1f, 0.9f, 0.4f})
            sat->setValueNotifyingHost(value);
        EXPECT_EQ(counter.getCount(), 0) << "group " << group;
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}
