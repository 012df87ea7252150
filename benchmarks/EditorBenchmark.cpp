// Opening the editor window: the host's createEditor, one paint of the whole window and its
// destruction. Cold: no picture is decoded yet (the image cache is emptied between runs); warm:
// another editor of the process already holds the pictures. The first opening is timed alone
// (run it on its own, --benchmark_filter=FirstOpen, so that nothing opened a window before it:
// it also makes the typefaces); open and close is the window without painting. The memory case
// reports what one open editor adds to the process's resident memory, and what a second one adds.

#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace
{
struct EditorBench
{
    EditorBench()
    {
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<PluginProcessor>();
        // The timed openings write no settings file.
        auto options = processor->settings.getStorageParameters();
        options.doNotSave = true;
        processor->settings.setStorageParameters(options);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<PluginProcessor> processor;
};

EditorBench& bench()
{
    static EditorBench instance;
    return instance;
}

void openAndPaint(juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
    auto image = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
    benchmark::DoNotOptimize(image.getPixelData());
}

void forgetPictures()
{
    juce::ImageCache::releaseUnusedImages();
}

void BM_EditorWindowFirstOpen(benchmark::State& state)
{
    auto& b = bench();
    for (auto _ : state)
        openAndPaint(*b.processor);
}
BENCHMARK(BM_EditorWindowFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs before the other opening cases, so that the pictures were decoded (and freed) once at most.
double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void BM_EditorMemory(benchmark::State& state)
{
    auto& b = bench();
    double firstEditor = 0.0, secondEditor = 0.0;
    for (auto _ : state)
    {
        forgetPictures();
        malloc_trim(0); // hands what earlier runs freed back, so that it is not counted as reused
        const double before = residentMegabytes();
        std::unique_ptr<juce::AudioProcessorEditor> first(b.processor->createEditor());
        first->createComponentSnapshot(first->getLocalBounds(), true, 1.0f);
        const double withOne = residentMegabytes();
        std::unique_ptr<juce::AudioProcessorEditor> second(b.processor->createEditor());
        second->createComponentSnapshot(second->getLocalBounds(), true, 1.0f);
        const double withTwo = residentMegabytes();
        firstEditor = withOne - before;
        secondEditor = withTwo - withOne;
    }
    state.counters["first_editor_MB"] = firstEditor;
    state.counters["second_editor_MB"] = secondEditor;
}
BENCHMARK(BM_EditorMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EditorOpenCold(benchmark::State& state)
{
    auto& b = bench();
    for (auto _ : state)
    {
        state.PauseTiming();
        forgetPictures();
        state.ResumeTiming();
        openAndPaint(*b.processor);
    }
}
BENCHMARK(BM_EditorOpenCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditorOpenWarm(benchmark::State& state)
{
    auto& b = bench();
    std::unique_ptr<juce::AudioProcessorEditor> first(b.processor->createEditor());
    for (auto _ : state)
        openAndPaint(*b.processor);
}
BENCHMARK(BM_EditorOpenWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditorWindowOpenClose(benchmark::State& state)
{
    auto& b = bench();
    std::unique_ptr<juce::AudioProcessorEditor> first(b.processor->createEditor());
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window(b.processor->createEditor());
        benchmark::DoNotOptimize(window.get());
    }
}
BENCHMARK(BM_EditorWindowOpenClose)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
