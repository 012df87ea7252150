#!/usr/bin/env bash
# The main job, from a fresh clone: installs what is missing, builds the plug-in (VST3, LV2,
# Standalone) and the host tool in Release, synthesises the demo clip and renders it through
# the plug-in.
#   scripts/demo.sh [PRESET]     PRESET: a factory preset name, e.g. "Born in 91"
# Writes out/demo-dry.wav and out/demo-skrimble.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
skrimble_configure build -DCMAKE_BUILD_TYPE=Release
skrimble_build build Skrimble_VST3 Skrimble_LV2 Skrimble_Standalone skrimble-host skrimble-democlip

mkdir -p out
build/bin/skrimble-democlip out/demo-dry.wav
preset_args=()
if [ "$#" -gt 0 ]; then
  preset_args=(--preset "$1")
fi
# The plug-in keeps its settings and presets below the home folder: the demo gives it one of its
# own inside the build folder, so that it leaves the user's files alone.
demo_home="$PWD/build/demo-home"
mkdir -p "$demo_home"
HOME="$demo_home" XDG_CONFIG_HOME="$demo_home/.config" \
  build/bin/skrimble-host render out/demo-dry.wav out/demo-skrimble.wav "${preset_args[@]}"
echo "Rendered out/demo-skrimble.wav (dry clip: out/demo-dry.wav)"
