#pragma once

#include <cstdlib>
#include <unistd.h>

// Gives the benchmark process a home folder of its own and no update check, so that a processor
// it builds touches no user files and no network. Call it before the first processor is built.
inline void isolateBenchmarkProcess()
{
    char folder[] = "/tmp/skrimble-bench-XXXXXX";
    if (mkdtemp(folder) != nullptr)
        setenv("HOME", folder, 1);
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);
}
