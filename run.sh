#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Inkthistle.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build
./setup.sh build/release -DCMAKE_BUILD_TYPE=Release -DINKTHISTLE_TESTS=OFF -DINKTHISTLE_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting on Qt's offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
exec build/release/bin/inkthistle "$@"
