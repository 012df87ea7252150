#!/usr/bin/env bash
# The ThreadSanitizer job, from a fresh clone: installs what is missing, builds the test programs
# with ThreadSanitizer in build-tsan/ and runs them through ctest with every report collected in
# build-tsan/tsan-logs/. Then it reads the reports: it fails when a report has a frame in the
# project's Source/ folder in any of its stacks (the accesses, the location, where a mutex or a
# thread was created), and prints those reports; it prints a summary of the others. It also fails
# when a test fails, and prints what ThreadSanitizer wrote when it stopped a program (a crash).
#
# A report is suppressed (scripts/tsan-suppressions.txt) only when it lies wholly inside JUCE or
# the system libraries; see that file for the rules. SKRIMBLE_TSAN_SUPPRESSIONS=/dev/null runs
# without them, to check that nothing they hide has a frame of the project.
#
# Every test runs, the pure DSP ones too: none is slow enough under ThreadSanitizer to be left out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
root="$PWD"
build_dir=build-tsan
log_dir="$root/$build_dir/tsan-logs"
suppressions="${SKRIMBLE_TSAN_SUPPRESSIONS:-$root/scripts/tsan-suppressions.txt}"

echo "== ThreadSanitizer build"
skrimble_configure "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSKRIMBLE_SANITIZE_THREAD=ON -DSKRIMBLE_FORMAT_TESTS=OFF
skrimble_build "$build_dir" skrimble-all-tests

echo "== ThreadSanitizer tests"
rm -rf "$log_dir"
mkdir -p "$log_dir"
# Every report of every program is written to its own log (tsan.<pid>) and the program goes on
# (halt_on_error=0); a report leaves the program's exit status alone (exitcode=0): this script
# decides from the logs. Options given by the caller come first; these override them.
export TSAN_OPTIONS="${TSAN_OPTIONS:-} halt_on_error=0 second_deadlock_stack=1 exitcode=0 \
log_path=$log_dir/tsan suppressions=$suppressions print_suppressions=0"
# The host-threads test runs its four threads for 20 seconds here (a few in the other builds).
export SKRIMBLE_HOST_THREADS_SECONDS="${SKRIMBLE_HOST_THREADS_SECONDS:-20}"
tests_status=0
(cd "$build_dir" && ctest --output-on-failure --timeout 1800 -j "$SKRIMBLE_JOBS") || tests_status=$?

echo "== ThreadSanitizer reports"
reports_status=0
python3 - "$root" "$root/$build_dir" "$log_dir" <<'EOF' || reports_status=$?
import collections, os, re, sys

root, build_dir, log_dir = sys.argv[1:4]
source_dir = os.path.join(root, "Source") + os.sep
tests_dir = os.path.join(root, "tests") + os.sep
stop_pattern = re.compile(r"^==\d+==(ERROR|FATAL): ThreadSanitizer")
frame_pattern = re.compile(r"^\s+#\d+ (?P<function>.*?) (?P<place>\S+) \((?P<module>[^)]*)\)\s*$")


def where(place, module):
    """The place of a frame as "file:line" (resolved against the build folder) and its kind."""
    path = place.split(":")[0]
    in_library = ".so" in module.split("+")[0]
    if path == "<null>":
        return place, "system" if in_library else "other"
    resolved = os.path.normpath(path if os.path.isabs(path) else os.path.join(build_dir, path))
    shown = resolved[len(root) + 1 :] if resolved.startswith(root + os.sep) else resolved
    shown += place[len(path) :]
    if resolved.startswith(source_dir):
        return shown, "Source"
    if resolved.startswith(tests_dir):
        return shown, "tests"
    if resolved.startswith("/usr/share/juce/modules/"):
        return shown, "JUCE"
    if in_library or resolved.startswith("/usr/"):
        return shown, "system"
    return shown, "other"


def read_reports(path):
    """The reports of one log, each as its lines; a stop of the program (a signal, a fatal error)
    counts as a report too."""
    report = None
    with open(path, errors="replace") as log:
        for line in log:
            if line.startswith("WARNING: ThreadSanitizer:") or stop_pattern.search(line):
                report = [line]
            elif report is not None:
                report.append(line)
                if line.startswith("SUMMARY: ThreadSanitizer:"):
                    yield report
                    report = None
    if report is not None:
        yield report


Distinct = collections.namedtuple("Distinct", "text kinds programs count")
distinct = collections.OrderedDict()
stops = []
for name in sorted(os.listdir(log_dir)):
    for report in read_reports(os.path.join(log_dir, name)):
        if stop_pattern.search(report[0]):
            stops.append("".join(report))
            continue
        frames = []  # (kind, module) of every frame
        for line in report:
            match = frame_pattern.match(line)
            if match:
                frames.append((where(match["place"], match["module"])[1], match["module"].split("+")[0]))
        # Reports are the same when their first two stacks start at the same places.
        tops, previous = [], None
        for line in report:
            if frame_pattern.match(line) and previous is not None and not frame_pattern.match(previous):
                tops.append(frame_pattern.match(line)["place"])
            previous = line
        key = (re.sub(r" \(pid=\d+\)", "", report[0].strip()), tuple(tops[:2]))
        kinds = {kind for kind, _ in frames}
        programs = {module for _, module in frames if module.startswith("skrimble-")}
        if key in distinct:
            old = distinct[key]
            distinct[key] = old._replace(programs=old.programs | programs, count=old.count + 1)
        else:
            distinct[key] = Distinct("".join(report), kinds, programs, 1)

for text in stops:
    print("--- ThreadSanitizer stopped a program (its test fails):")
    print(text)

in_source = [d for d in distinct.values() if "Source" in d.kinds]
others = [d for d in distinct.values() if "Source" not in d.kinds]
for d in in_source:
    print(f"--- Report with a frame in Source/ ({d.count}x, in {', '.join(sorted(d.programs))}):")
    print(d.text)

if others:
    print(f"Other reports ({len(others)} distinct):")
    for d in others:
        area = "tests/" if "tests" in d.kinds else "other code" if "other" in d.kinds else "JUCE/system only"
        summary = d.text.strip().splitlines()[-1].replace("SUMMARY: ThreadSanitizer: ", "")
        print(f"  {d.count}x [{area}] {summary} (in {', '.join(sorted(d.programs)) or '?'})")

total = sum(d.count for d in distinct.values())
print(f"{total} reports, {len(distinct)} distinct, {len(in_source)} with a frame in Source/.")
sys.exit(3 if in_source else 0)
EOF

if [ "$tests_status" -ne 0 ]; then
  echo "Some tests failed under ThreadSanitizer." >&2
fi
if [ "$reports_status" -eq 3 ]; then
  echo "ThreadSanitizer found races with a frame in Source/ (reports above; logs in $log_dir)." >&2
elif [ "$reports_status" -ne 0 ]; then
  echo "Reading the ThreadSanitizer logs in $log_dir failed." >&2
fi
if [ "$tests_status" -ne 0 ] || [ "$reports_status" -ne 0 ]; then
  exit 1
fi
echo "ThreadSanitizer: all tests passed, no report with a frame in Source/."
