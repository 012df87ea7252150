#include <benchmark/benchmark.h>

#include "BenchIsolation.h"

// The one entry point of the benchmark program; every benchmarks/*.cpp registers its cases. Every
// engine writes its settings file below HOME, so the whole program runs isolated from the start.
int main(int argc, char** argv)
{
    isolateBenchmarkProcess();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
