#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs what is missing, then configures and builds.
# Usage: setup.sh <build-dir> <cmake args...>
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build ccache pkgconf libtcmalloc-minimal4
  qtbase5-dev libqt5webkit5-dev liblua5.1-0-dev liblcms2-dev libtinyxml-dev picojson-dev
  libboost-dev zlib1g-dev libdeflate-dev libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libvips-dev xvfb
  clang libclang-rt-14-dev locales mold fonts-dejavu-core fonts-ipafont-gothic qttranslations5-l10n fonts-noto-cjk
  ffmpeg imagemagick python3-psd-tools
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q < /dev/null
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" < /dev/null
fi

# A locale whose decimal separator is a comma, for the tests of number text.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 > /dev/null 2>&1 || true
fi

# INKTHISTLE_BUILD_TARGETS (space-separated) builds only those targets.
build_dir="$1"; shift
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/inkthistle-ccache}"
# No base folder: a precompiled header records the absolute paths of the headers it was made from, so a
# clone in another folder must not take one made in this one (its headers would count as other files).
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
mkdir -p "$(dirname "$build_dir")"
# A new tree builds with Ninja, whose own bookkeeping costs far less than make's (about 100 CPU-seconds less a
# cold tree, and most of a minute of wall time); a tree configured before keeps its generator.
generator=()
if [ ! -f "$build_dir/CMakeCache.txt" ] && command -v ninja > /dev/null; then
  generator=(-G Ninja)
fi
cmake -S . -B "$build_dir" "${generator[@]}" "$@" > "$build_dir.configure.log" 2>&1 || { cat "$build_dir.configure.log"; exit 1; }
targets=()
for t in ${INKTHISTLE_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
