#include <benchmark/benchmark.h>

// The one entry point of the benchmark program; every benchmarks/*.cpp registers its cases.
BENCHMARK_MAIN();
