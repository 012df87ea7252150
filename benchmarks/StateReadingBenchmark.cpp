#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "QVSafeReading.h"

// A large host state: the root and 300,000 PARAM elements, about 9 MB of XML, as a host could hand
// back from a damaged or hand-made project.
static juce::String largeStateXml()
{
    juce::String xml = R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters presetName="x">)";
    xml.preallocateBytes(10 * 1024 * 1024);
    for (int i = 0; i < 300000; ++i)
        xml << R"(<PARAM id="CHEW" value=")" << i % 100 << R"(.0"/>)";
    return xml + "</Parameters>";
}

// The strict reading of the text alone.
static void BM_StateXmlGate(benchmark::State& state)
{
    const auto xml = largeStateXml();
    for (auto _ : state)
        benchmark::DoNotOptimize(QVSafeReading::isReadableXml(xml, QVSafeReading::maxXmlDepth));
    state.SetBytesProcessed(state.iterations() * (int64_t)xml.getNumBytesAsUTF8());
}
BENCHMARK(BM_StateXmlGate)->Unit(benchmark::kMillisecond);

// The whole restore: reading, the framework's parse and the parameter tree's replacement.
static void BM_RestoreLargeState(benchmark::State& state)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(largeStateXml()), chunk);
    PluginProcessor processor;
    for (auto _ : state)
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
}
BENCHMARK(BM_RestoreLargeState)->Unit(benchmark::kMillisecond)->Iterations(3);
