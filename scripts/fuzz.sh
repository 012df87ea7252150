#!/usr/bin/env bash
# The fuzzing job, from a fresh clone: installs what is missing (clang and its runtime libraries
# among them), builds the libFuzzer targets of fuzz/ in build-fuzz/ (option SKRIMBLE_FUZZ: clang,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each target for SECONDS (default 60),
# several at once, each from a fresh copy of its seed corpus (fuzz/corpus/<target>/, never written).
#
# A crash, a sanitizer report, a failed check of a target, a hang (-timeout), an input that needs
# too much memory (-rss_limit_mb, -malloc_limit_mb) or a leak is a finding: libFuzzer writes the
# input to build-fuzz/findings/<target>/ and this script fails, printing the input's path and the
# end of the target's log. It prints every target's executions and coverage either way.
#
#   scripts/fuzz.sh [SECONDS]     # SKRIMBLE_FUZZ_JOBS targets at once (default: SKRIMBLE_JOBS, all cores)
#   build-fuzz/bin/fuzz-<target> build-fuzz/findings/<target>/crash-...   # replays one input
#
# A replayed target makes its own temporary home folder unless HOME and SKRIMBLE_TEST_HOME name the
# same folder (tests/common/TestHome.cpp); it never reaches the network.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

bash scripts/install-deps.sh
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  installed=0
  for attempt in 1 2 3 4 5; do
    if $SUDO apt-get update -q && \
       $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --no-upgrade "${missing[@]}"; then
      installed=1
      break
    fi
    echo "apt-get failed (attempt $attempt), waiting for the package lock..."
    sleep 15
  done
  [ "$installed" -eq 1 ] || exit 1
fi

source scripts/env.sh
root="$PWD"
build_dir=build-fuzz

echo "== Fuzzing build"
# -O1 as fuzzing builds commonly use: fast to build, still quick to run.
skrimble_configure "$build_dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
  -DSKRIMBLE_FUZZ=ON -DSKRIMBLE_BUILD_TESTS=OFF
skrimble_build "$build_dir" skrimble-fuzzers

# target, longest input, dictionary (fuzz/dictionaries/<name>.dict, - for none). The longest input is
# well beyond the seeds and the formats' own limits where they have one (the update answer: 4096).
targets=(
  "state-chunk 32768 xml"
  "preset-text 32768 xml"
  "favourites 8192 json"
  "update-answer 8192 json"
  "engine-settings 8192 json"
  "engine-state 32768 xml"
  "vst3-state 32768 xml"
  "lv2-state 32768 -"
  "settings-file 32768 xml"
  "standalone-settings 32768 xml"
)

run_dir="$root/$build_dir/fuzz-run"
findings_dir="$root/$build_dir/findings"
rm -rf "$run_dir"
mkdir -p "$run_dir"

# Runs one target; its log is $run_dir/<target>/fuzz.log.
run_target() {
  local name="$1" max_len="$2" dict="$3"
  local work="$run_dir/$name"
  local findings="$findings_dir/$name"
  rm -rf "$findings"
  mkdir -p "$work/home" "$findings"
  cp -r "$root/fuzz/corpus/$name" "$work/corpus"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1536 -max_len="$max_len"
    -print_final_stats=1 -artifact_prefix="$findings/")
  [ "$dict" != "-" ] && options+=(-dict="$root/fuzz/dictionaries/$dict.dict")
  local status=0
  # UndefinedBehaviorSanitizer prints the stack of its report too.
  (cd "$work" && HOME="$work/home" SKRIMBLE_TEST_HOME="$work/home" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-} print_stacktrace=1" \
    "$root/$build_dir/bin/fuzz-$name" "${options[@]}" corpus >fuzz.log 2>&1) || status=$?
  echo "$status" >"$work/status"
}

echo "== Fuzzing, $seconds s per target"
parallel="${SKRIMBLE_FUZZ_JOBS:-$SKRIMBLE_JOBS}"
for entry in "${targets[@]}"; do
  read -r name max_len dict <<<"$entry"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  run_target "$name" "$max_len" "$dict" &
done
wait

failed=()
printf '%-20s %12s %10s %8s %8s %8s\n' target executions "execs/s" cov ft "rss MB"
for entry in "${targets[@]}"; do
  read -r name _ _ <<<"$entry"
  status="$(cat "$run_dir/$name/status" 2>/dev/null || echo 1)"
  log="$run_dir/$name/fuzz.log"
  stat_of() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  done_line="$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")"
  printf '%-20s %12s %10s %8s %8s %8s\n' "$name" "$(stat_of number_of_executed_units)" \
    "$(stat_of average_exec_per_sec)" "${cov:--}" "${ft:--}" "$(stat_of peak_rss_mb)"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings_dir/$name")" ]; then
    failed+=("$name")
  fi
done

for name in "${failed[@]}"; do
  echo
  echo "--- Finding in $name (log: $run_dir/$name/fuzz.log):"
  found="$(ls -A "$findings_dir/$name")"
  if [ -n "$found" ]; then
    for input in $found; do
      echo "input: $findings_dir/$name/$input"
    done
  else
    echo "(the target stopped without writing an input)"
  fi
  # The report's first line and the top of its stack.
  grep -m1 -A10 -E '^(==[0-9]+== ?ERROR|fuzz check failed|.*runtime error)' "$run_dir/$name/fuzz.log" || true
  echo "replay: $build_dir/bin/fuzz-$name <input>"
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "Fuzzing: no finding in ${#targets[@]} targets."
