#pragma once

// Every test program and the benchmark program run with a home folder of their own, set before
// any static object of the program is built (the shell folder is fixed during static
// initialisation): the one ctest gives the program (HOME equal to SKRIMBLE_TEST_HOME, both set by
// tests/CMakeLists.txt), or else a fresh temporary folder, removed when the program exits. The XDG
// folders (configuration, data, cache, state) point inside it, whatever the caller had set, so no
// test or benchmark reaches the user's files; the update check is off as well.

// The name of the variable that marks a HOME as a test program's own.
inline constexpr const char* testHomeMarker = "SKRIMBLE_TEST_HOME";

// The home folder the program runs with (an absolute path).
const char* testHomeFolder();
