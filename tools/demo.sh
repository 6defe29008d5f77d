#!/usr/bin/env bash
# Builds the client and runs its demo. Options are passed to the demo program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_BENCH=OFF >/dev/null
cmake --build build/demo -j "$(nproc)"

echo "demo: the client's own demo is not built yet; running the engine's sample scene headless"
exec build/demo/engine/engine_sample --headless "$@"
