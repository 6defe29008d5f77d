#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, the secrets check and a short soak (HALL_SOAK_SECONDS, 60; 0
# skips it); then builds the fuzz targets with clang and runs each one for a
# short, bounded time. Set HALL_FUZZ_SECONDS=0 to skip fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
werror=OFF
[ "${CI:-}" != "" ] && werror=ON

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALL_SANITIZE=ON -DHALL_WERROR=$werror >/dev/null
cmake --build build/test -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tools/ubsan.supp}
ctest --test-dir build/test --output-on-failure -j "$jobs"
bash tools/secrets-check.sh build/test
soak_seconds=${HALL_SOAK_SECONDS:-60}
if [ "$soak_seconds" != "0" ]; then
  bash tools/soak.sh --clients 4 --seconds "$soak_seconds" build/test
fi

fuzz_seconds=${HALL_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" != "0" ] && ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DHALL_FUZZ=ON -DHALL_BENCH=OFF -DHALL_WERROR=$werror >/dev/null
  cmake --build build/fuzz -j "$jobs" --target hall_fuzzers
  bash tools/run-fuzzers.sh build/fuzz "$fuzz_seconds"
fi
echo "test.sh: all tests passed"
