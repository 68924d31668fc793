#!/usr/bin/env bash
# Installs what is missing, builds with assertions on and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build
./setup.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" --timeout 600
