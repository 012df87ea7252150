#include <benchmark/benchmark.h>

// The one entry point of the benchmark program; every benchmarks/*.cpp registers its cases. Every
// engine writes its settings file below HOME, so the whole program runs with a home folder of its
// own and no update check, set up before any static object is built (tests/common/TestHome.cpp).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
