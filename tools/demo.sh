#!/usr/bin/env bash
# Builds the client and the loopback servers and runs the client's demo
# against them (see tools/demo/run-demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_BENCH=OFF >/dev/null
cmake --build build/demo -j "$(nproc)"

exec bash tools/demo/run-demo.sh build/demo "$@"
