# Shared build settings for the project's scripts: source this file.
# The compiler cache lives outside the clone so that a fresh clone still hits it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/skrimble-ccache}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
SKRIMBLE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$SKRIMBLE_ROOT"
SKRIMBLE_JOBS="${SKRIMBLE_JOBS:-$(nproc)}"

# skrimble_configure BUILD_DIR [cmake args...]
skrimble_configure() {
  local dir="$1"; shift
  cmake -S "$SKRIMBLE_ROOT" -B "$SKRIMBLE_ROOT/$dir" -G Ninja \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@"
}

# skrimble_build BUILD_DIR [targets...]
skrimble_build() {
  local dir="$1"; shift
  if [ "$#" -gt 0 ]; then
    cmake --build "$SKRIMBLE_ROOT/$dir" -j "$SKRIMBLE_JOBS" --target "$@"
  else
    cmake --build "$SKRIMBLE_ROOT/$dir" -j "$SKRIMBLE_JOBS"
  fi
}
