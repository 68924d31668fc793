#!/usr/bin/env bash
# Installs what is missing, builds with assertions on and runs every test, each test executable in a few
# shards of GoogleTest's sharding rather than a process per test;
# every test runs a second time under AddressSanitizer (leak checks on) and UndefinedBehaviorSanitizer,
# sharded the same way;
# the threaded tests of the core and the canvas (suites named "...Threaded", built there as one executable of
# their source files) run a third time under ThreadSanitizer, in shards too, built with clang where it has the
# thread sanitizer (with INKTHISTLE_TSAN_ALL=1: every test executable is built there and every test runs);
# then every fuzz harness runs for INKTHISTLE_FUZZ_SECONDS (20 s by default) under libFuzzer.
# With clang, the sanitizer tree is a clang tree whose libraries carry the fuzzer's coverage, so it builds the
# tests and the harnesses from one compile; without clang it is a GCC tree and the harnesses run on the
# standalone driver.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build
./setup.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0" \
  -DINKTHISTLE_TEST_SHARD_FILES=3
# Whether clang++ has the runtime library of the named sanitizer.
clang_has() {
  command -v clang++ > /dev/null && clang++ -print-file-name="libclang_rt.$1-x86_64.a" 2> /dev/null | grep -q /
}
# fresh_for_compiler <tree> <cache entry> <compiler>: a tree configured with another compiler starts afresh.
fresh_for_compiler() {
  if [ -f "$1/CMakeCache.txt" ] && ! grep -q "^$2:INTERNAL=$3\$" "$1/CMakeCache.txt"; then
    rm -rf "$1"
  fi
}
libfuzzer=0
if clang_has fuzzer; then
  libfuzzer=1
fi
sanitizer_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
  -DINKTHISTLE_TEST_SHARD_FILES=3)
if [ $libfuzzer -eq 1 ]; then
  asan_compiler=clang++
  sanitizer_args+=(-DCMAKE_CXX_COMPILER=clang++ -DINKTHISTLE_FUZZ=ON -DINKTHISTLE_FUZZ_TESTS=ON)
else
  asan_compiler=c++
  sanitizer_args+=(-DINKTHISTLE_SANITIZE=ON -DINKTHISTLE_BENCH=OFF -DINKTHISTLE_FUZZ_DRIVER=ON)
fi
fresh_for_compiler build/asan INKTHISTLE_ASAN_COMPILER $asan_compiler
./setup.sh build/asan "${sanitizer_args[@]}" -DINKTHISTLE_ASAN_COMPILER:INTERNAL=$asan_compiler
tsan_targets="threaded_tests"
tsan_filter=(-R '^threaded')
if [ "${INKTHISTLE_TSAN_ALL:-0}" = 1 ]; then
  tsan_targets=""
  tsan_filter=()
fi
# clang where it has the thread sanitizer: it builds this tree in about three quarters of GCC's time, and its
# runs cost less too.
tsan_compiler=c++
tsan_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DINKTHISTLE_TSAN=ON
  -DINKTHISTLE_BENCH=OFF -DINKTHISTLE_TEST_SHARD_FILES=3)
if clang_has tsan; then
  tsan_compiler=clang++
  tsan_args+=(-DCMAKE_CXX_COMPILER=clang++)
fi
fresh_for_compiler build/tsan INKTHISTLE_TSAN_COMPILER $tsan_compiler
INKTHISTLE_BUILD_TARGETS="$tsan_targets" ./setup.sh build/tsan "${tsan_args[@]}" \
  -DINKTHISTLE_TSAN_COMPILER:INTERNAL=$tsan_compiler
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" --timeout 600 || status=1
echo "Under sanitizers:"
# intercept_tls_get_addr=0: clang 14's leak checker reads a stale dynamic-TLS range on this glibc once worker
# threads have come and gone, and its tracer crashes at exit; static TLS and stacks are still scanned.
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0 ctest --test-dir build/asan -LE fuzz --output-on-failure \
  --parallel "$(nproc)" --timeout 2400 || status=1
echo "Under the thread sanitizer:"
# no_huge_pages_for_shadow=0: the shadow in huge pages, so that a dozen threads touching fresh shadow at once
# do not queue on the page tables' locks (that wait was most of this run's CPU time on 15 cores).
TSAN_OPTIONS=allocator_may_return_null=1:no_huge_pages_for_shadow=0 ctest --test-dir build/tsan "${tsan_filter[@]}" --output-on-failure \
  --parallel "$(nproc)" --timeout 900 || status=1
echo "Fuzzing:"
ctest --test-dir build/asan -L fuzz --output-on-failure --parallel "$(nproc)" --timeout 3600 || status=1
exit $status
