#!/usr/bin/env bash
# The logon demo: starts the loopback logon server on its own port with a
# fresh data folder, runs the client headless through the demo script
# (splash, guest logon, lobby; one screenshot per scene in
# build/<x>/demo-shots/), then stops the server.
#
#   tools/demo/run-demo.sh [BUILD_DIR]     (default build/demo, built if needed)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${1:-build/demo}"
if [[ ! -x "$build/tools/client/hall_client" || ! -x "$build/servers/hall_logon_server" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_BENCH=OFF >/dev/null
  cmake --build "$build" --target hall_client hall_logon_server hall_resources -j "$(nproc)"
fi

work="$(mktemp -d)"
shots="$build/demo-shots"
mkdir -p "$shots" "$work/server" "$work/client"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "demo: starting the logon server on 127.0.0.1:9055"
"$build/servers/hall_logon_server" --port 9055 --data "$work/server" &
server_pid=$!
for _ in $(seq 1 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/9055) 2>/dev/null; then
    break
  fi
  sleep 0.1
done

echo "demo: running the client headless"
status=0
"$build/tools/client/hall_client" --headless --size 960x640 \
  --resources "$build/resources" --writable "$work/client" \
  --script tools/demo/logon-demo.script --screenshot-dir "$shots" \
  2> "$work/client.log" || status=$?
grep -E "placeholder lobby|logon finished|lobby entered" "$work/client.log" || true
echo "demo: screenshots in $shots:"
ls -1 "$shots"
if [[ $status -ne 0 ]]; then
  echo "demo: the client ended with $status; its log:"
  tail -40 "$work/client.log"
fi
exit $status
