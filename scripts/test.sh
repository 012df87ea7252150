#!/usr/bin/env bash
# The test job, from a fresh clone: installs what is missing, builds everything in Release and
# runs the tests, then builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# a second build folder and runs them again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
ccache --zero-stats > /dev/null || true

echo "== Code format"
bash scripts/check-format.sh

echo "== Release build and tests"
# A build leaves the builder's home alone (the compiler cache has its own folder, set above): this
# one runs with HOME at an empty folder and fails when anything appears there.
build_home="$(mktemp -d)"
trap 'rm -rf "$build_home"' EXIT
HOME="$build_home" skrimble_configure build -DCMAKE_BUILD_TYPE=Release
HOME="$build_home" skrimble_build build
if [ -n "$(ls -A "$build_home")" ]; then
  echo "The build wrote to its home folder:" >&2
  find "$build_home" >&2
  exit 1
fi
(cd build && ctest --output-on-failure --timeout 600 -j "$SKRIMBLE_JOBS")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
skrimble_configure build-asan -DCMAKE_BUILD_TYPE=Release -DSKRIMBLE_SANITIZE=ON -DSKRIMBLE_FORMAT_TESTS=OFF
skrimble_build build-asan skrimble-all-tests
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd build-asan && ctest --output-on-failure --timeout 1200 -j "$SKRIMBLE_JOBS")

ccache --show-stats 2>/dev/null | grep -E "Hits|Misses|hit rate" || true
echo "All tests passed."
