#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when any is missing.
set -euo pipefail

PACKAGES=(cmake g++ pkg-config ninja-build ccache
  juce-modules-source juce-tools libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
  zlib1g-dev libflac-dev libvorbis-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libcurl4-gnutls-dev libgtest-dev libbenchmark-dev faust libxsimd-dev nlohmann-json3-dev fonts-inter
  xvfb xauth x11-utils imagemagick lilv-utils python3 clang-format patch)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
for attempt in 1 2 3 4 5; do
  if $SUDO apt-get update -q && \
     $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --no-upgrade "${missing[@]}"; then
    exit 0
  fi
  echo "apt-get failed (attempt $attempt), waiting for the package lock..."
  sleep 15
done
exit 1
