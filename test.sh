#!/usr/bin/env bash
# Installs what is missing, builds with assertions on and runs every test;
# every test runs a second time under AddressSanitizer (leak checks on) and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build
./setup.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1"
./setup.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
  -DINKTHISTLE_SANITIZE=ON -DINKTHISTLE_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" --timeout 600 || status=1
echo "Under sanitizers:"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 ctest --test-dir build/asan --output-on-failure --parallel "$(nproc)" --timeout 900 \
  || status=1
exit $status
