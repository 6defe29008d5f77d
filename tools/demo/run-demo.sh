#!/usr/bin/env bash
# The demo: starts the loopback logon, tool, web and room servers on their fixed
# ports with one fresh data folder that they share, runs the client through
# the demo script (splash, guest logon, lobby with the room list, a score
# refresh and the daily gift over the tool channel, the return box back to
# logon, a second logon with the adverts from the web services, the first
# room with its loading bar and the tables with seated bots, sitting down,
# standing up and back to the lobby, the sign-in wheel, the account centre, a
# guest made formal and logged on with its new account, the help hub and its
# panels; one screenshot per step in
# build/<x>/demo-shots/), then stops the servers.
#
#   tools/demo/run-demo.sh [BUILD_DIR] [--window]
#
# BUILD_DIR defaults to build/demo (built if needed). The client runs
# headless unless --window is given; a window needs a display, and without
# one the client runs on a virtual display (xvfb-run).
#
# HALL_DEMO_SCRIPT plays another script, HALL_DEMO_SETTINGS starts the client
# with that settings file, and HALL_DEMO_KEEP names a folder that receives
# everything the servers and the client wrote (their logs included).
set -euo pipefail
cd "$(dirname "$0")/../.."

build="build/demo"
window=0
for arg in "$@"; do
  case "$arg" in
    --window) window=1 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--window]" >&2; exit 2 ;;
    *) build="$arg" ;;
  esac
done
servers=(hall_logon_server hall_tool_server hall_web_server hall_message_server hall_room_server)
missing=0
for program in tools/client/hall_client "${servers[@]/#/servers/}"; do
  [[ -x "$build/$program" ]] || missing=1
done
if [[ $missing -ne 0 ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_BENCH=OFF >/dev/null
  cmake --build "$build" --target hall_client "${servers[@]}" hall_resources -j "$(nproc)"
fi

work="$(mktemp -d)"
shots="$build/demo-shots"
mkdir -p "$shots" "$work/server" "$work/client"
rm -f "$shots"/*.png
pids=()
keep="${HALL_DEMO_KEEP:-}"
cleanup() {
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    cp -a "$work/." "$keep/"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The fixed ports: logon 9055, tool 9052, web services 9080 (the client's
# PayServiceURL and UserServiceURL default to http://127.0.0.1:9080), lobby
# messages 9053, the table room 9060 and the match room 9061 (the logon
# server's list). NAME PORT [ARGS...] runs hall_<NAME up to a dash>_server.
start_server() {
  local name="$1" port="$2"
  shift 2
  # Another program on the port would take the client's requests.
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "demo: port $port is in use; stop what listens there first" >&2
    exit 1
  fi
  echo "demo: starting the $name server on 127.0.0.1:$port"
  "$build/servers/hall_${name%%-*}_server" --port "$port" --data "$work/server" "$@" > "$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "demo: the $name server did not come up; its log:" >&2
  cat "$work/$name.log" >&2
  exit 1
}
# The account "demo" whose password the demo changes, and two friends who
# entered its invitation code (levels 3 and 7).
start_server logon 9055 --add-account demo demo123 --add-account xiaoming friend1 \
  --add-account xiaohong friend2 --invited xiaoming demo 2500 --invited xiaohong demo 6500
start_server tool 9052
start_server web 9080
# The lobby-message (horn) server; its bot sends a system horn every 4 s.
start_server message 9053 --system-horn 4
# The rooms of the logon server's list: the table room (with bots at its
# tables, and a system message into the games every 6 s) and the match
# room. The table's fish game sends a formation wave (the two turning wheels)
# 75 s and a circle burst 87 s after the player's game view is first ready,
# and again every 45 s, so that one comes after the demo's other game steps.
start_server room-table 9060 --type 2 --bots 8 --game-message 6 --formation-at 75 --formation-kind 4 \
  --burst-at 87 --events-every 45
start_server room-match 9061 --type 256 --match-start 3 --match-play 12

# The desktop channel's answer to an app payment: success, reported to the
# pay service's pay notice as a channel's server would.
cat > "$work/client/channel_sdk.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>PayResult</key>
	<integer>0</integer>
	<key>PayNotifyURL</key>
	<string>http://127.0.0.1:9080/AnySDK/PayNotify.aspx</string>
</dict>
</plist>
PLIST
if [[ -n "${HALL_DEMO_SETTINGS:-}" ]]; then
  cp "$HALL_DEMO_SETTINGS" "$work/client/UserSettings.xml"
fi

# The phone binding reads its SMS code where the web server wrote it; the
# invitation code entered is xiaoming's game id (user ids start at 1001 in
# the fresh store, game ids 100000 above them).
export HALL_DEMO_SMS_FILE="$work/server/sms-codes.txt"
export HALL_DEMO_INVITE_CODE=101002
client=("$build/tools/client/hall_client" --size 960x640
  --resources "$build/resources" --writable "$work/client"
  --script "${HALL_DEMO_SCRIPT:-tools/demo/logon-demo.script}" --screenshot-dir "$shots")
status=0
if [[ $window -eq 0 ]]; then
  echo "demo: running the client headless"
  "${client[@]}" --headless 2> "$work/client.log" || status=$?
elif [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "demo: running the client in a window"
  "${client[@]}" 2> "$work/client.log" || status=$?
else
  echo "demo: no display; running the client in a window on a virtual display"
  xvfb-run -a -s "-screen 0 1280x800x24" "${client[@]}" 2> "$work/client.log" || status=$?
fi
cp "$work/client.log" "$build/demo-client.log"
grep -E "logon finished|lobby entered|running headless|window" "$work/client.log" || true
# The award box saves its own picture into the client's writable folder.
saved=$(ls -1 "$work/client"/matchresult_*.png 2>/dev/null | tail -1 || true)
if [[ -n "$saved" ]]; then
  cp "$saved" "$shots/match-award-own-picture.png"
  echo "demo: the award box saved $(basename "$saved")"
elif [[ $status -eq 0 ]]; then
  echo "demo: the award box saved no picture" >&2
  status=1
fi
echo "demo: screenshots in $shots:"
ls -1 "$shots"
# The QR picture the client stored must read back as the player's game id.
if [[ $status -eq 0 && -f "$work/client/erweima_101001.png" ]]; then
  cp "$work/client/erweima_101001.png" "$shots/qr-code-picture.png"
  decoded="$(zbarimg --raw -q "$work/client/erweima_101001.png" 2>/dev/null || true)"
  echo "demo: the QR picture reads '$decoded'"
  if [[ "$decoded" != "101001" ]]; then
    echo "demo: the QR picture does not read back as the game id 101001" >&2
    status=1
  fi
elif [[ $status -eq 0 ]]; then
  echo "demo: no QR picture was stored" >&2
  status=1
fi
if [[ $status -ne 0 ]]; then
  echo "demo: the client ended with $status; its log:"
  tail -40 "$work/client.log"
fi
exit $status
