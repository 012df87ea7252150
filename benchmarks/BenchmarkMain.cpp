#include <benchmark/benchmark.h>

#include <cstdlib>

// The one entry point of the benchmark program; every benchmarks/*.cpp registers its cases.
// Every engine and processor it builds writes its settings below HOME: the program runs with a
// fresh one of its own and without the update check, so that it touches no user files and no network.
int main(int argc, char** argv)
{
    char home[] = "/tmp/skrimble-bench-XXXXXX";
    if (mkdtemp(home) != nullptr)
        setenv("HOME", home, 1);
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
