#!/usr/bin/env bash
# The soak: every loopback server on its port (checked free first) with one
# data folder, then CLIENTS headless clients, each playing a loop of the road
# (guest logon, the lobby's bank, settings, horn and chat, the table room,
# sitting and standing, the horn, back to the lobby and to logon) again and
# again for SECONDS. Meanwhile it samples every process's resident memory and
# open descriptors (the least count early and late, as scenes open and
# close links) and injects a fault every 20 s, in turn: the room, the tool
# and the web server stalled for 3 s (stopped and continued) while the
# clients talk to them. At the end it stops the
# clients (SIGTERM, a clean end) and the servers and prints one line per
# process
#   proc=<name> rss_start_kb=<n> rss_end_kb=<n> growth=<%> fds_start=<n> fds_end=<n> errors=<n>
# and a last line
#   soak: <n> clients, <m> loops, <k> faults, <e> errors
# It passes when no client's script failed (a timed-out step, an exit other
# than the stop), every client finished at least one loop, memory grew under
# 5% after the first loop, descriptors did not grow, and no sanitizer report
# is in any log.
#
#   tools/soak.sh [--clients N] [--seconds S] [BUILD_DIR]
#
# Defaults: 4 clients, 120 s, build/test. The long run is --seconds 1800.
set -euo pipefail
cd "$(dirname "$0")/.."

clients=4
seconds=120
build=build/test
while [[ $# -gt 0 ]]; do
  case "$1" in
    --clients) clients="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    -*) echo "usage: $0 [--clients N] [--seconds S] [BUILD_DIR]" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
for program in tools/client/hall_client servers/hall_logon_server servers/hall_tool_server \
  servers/hall_web_server servers/hall_message_server servers/hall_room_server; do
  [[ -x "$build/$program" ]] || { echo "soak: $build/$program is not built" >&2; exit 2; }
done

work="$(mktemp -d)"
mkdir -p "$work/server"
declare -A pid_of=()
names=()
cleanup() {
  for name in "${names[@]}"; do
    local pid="${pid_of[$name]:-}"
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
      kill -CONT "$pid" 2>/dev/null || true
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [[ -n "${HALL_SOAK_KEEP:-}" ]]; then
    mkdir -p "$HALL_SOAK_KEEP"; cp -a "$work/." "$HALL_SOAK_KEEP/"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A small quarantine: freed memory held back by the sanitizer would read as growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}:quarantine_size_mb=4:thread_local_quarantine_size_kb=64
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tools/ubsan.supp}

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

declare -A port_of=() args_of=()
# NAME PORT [ARGS...]: hall_<NAME up to a dash>_server.
launch() {
  local name="$1"
  "$build/servers/hall_${name%%-*}_server" --port "${port_of[$name]}" --data "$work/server" \
    ${args_of[$name]} >> "$work/$name.log" 2>&1 &
  pid_of[$name]=$!
  for _ in $(seq 1 100); do
    port_busy "${port_of[$name]}" && return 0
    kill -0 "${pid_of[$name]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "soak: the $name server did not come up:" >&2; tail -20 "$work/$name.log" >&2; exit 1
}
server() {
  local name="$1" port="$2"; shift 2
  if port_busy "$port"; then
    echo "soak: port $port is in use; stop what listens there first" >&2; exit 1
  fi
  port_of[$name]=$port; args_of[$name]="$*"; names+=("$name")
  launch "$name"
}
server logon 9055
server tool 9052
server web 9080
server message 9053 --system-horn 4
server room-table 9060 --type 2 --bots 8
server room-match 9061 --type 256

# One loop of a client; the script holds many, the stop ends it.
loop='log soak: loop start
wait-scene LogonScene 60
wait 0.5
tap-node LogonScene/24/20
wait-scene CLobbyScene 40
wait 1
call bank-open
wait 1
call bank-deposit-500
wait 1
call bank-close
call settings-open
wait 0.5
call settings-close
call horn-open
wait 0.5
call horn-send-demo
wait 1
call horn-close
call chat-open
wait 1
key back
wait 0.3
call lobby-enter-room
wait-node CGameRoomScene/12/10 40
wait 1
call room-sit-free-chair
wait 2
call room-stand-up
wait 1
tap 40 605
wait-scene CLobbyScene 20
wait 1
tap 914 589
wait-node CLobbyScene/11 10
wait 0.5
key enter
wait-scene LogonScene 20
log soak: loop done'
{
  echo "wait-scene SplashLayer 30"
  for _ in $(seq 1 1000); do echo "$loop"; done
  echo quit
} > "$work/soak.script"

for i in $(seq 1 "$clients"); do
  name="client-$i"
  mkdir -p "$work/$name"
  "$build/tools/client/hall_client" --headless --size 960x640 --resources "$build/resources" \
    --writable "$work/$name" --script "$work/soak.script" > "$work/$name.log" 2>&1 &
  pid_of[$name]=$!
  names+=("$name")
done

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
fds() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }
loops() { grep -c "soak: loop done" "$work/$1.log" 2>/dev/null || true; }
declare -A rss_start=() fds_start=() rss_end=() fds_end=()

faults=0
fault() {  # one fault, in turn
  case $((faults % 3)) in
    0) echo "soak: fault $faults: the room server stalls 3 s"
       kill -STOP "${pid_of[room-table]}"; sleep 3; kill -CONT "${pid_of[room-table]}" ;;
    1) echo "soak: fault $faults: the tool server stalls 3 s"
       kill -STOP "${pid_of[tool]}"; sleep 3; kill -CONT "${pid_of[tool]}" ;;
    2) echo "soak: fault $faults: the web server stalls 3 s"
       kill -STOP "${pid_of[web]}"; sleep 3; kill -CONT "${pid_of[web]}" ;;
  esac
  faults=$((faults + 1))
} >> "$work/soak.log"

start=$SECONDS
next_fault=$((start + 20))
while (( SECONDS - start < seconds )); do
  sleep 1
  for name in "${names[@]}"; do
    pid=${pid_of[$name]}
    # The start sample is taken once the process finished its first loop
    # (servers: once any client did), so that warming up is not counted.
    if [[ -z "${rss_start[$name]:-}" ]]; then
      if { [[ $name == client-* ]] && (( $(loops "$name") >= 1 )); } ||
         { [[ $name != client-* ]] && grep -q "soak: loop done" "$work"/client-*.log; }; then
        rss_start[$name]=$(rss "$pid"); fds_start[$name]=$(fds "$pid")
      fi
    fi
    # Descriptors come and go with the scenes; the least count of the first
    # half (after the start sample) and of the last quarter are compared.
    if [[ -n "${rss_start[$name]:-}" ]] && kill -0 "$pid" 2>/dev/null; then
      rss_end[$name]=$(rss "$pid")
      n=$(fds "$pid")
      elapsed=$((SECONDS - start))
      if (( elapsed * 2 < seconds )) && (( n < fds_start[$name] )); then fds_start[$name]=$n; fi
      if (( elapsed * 4 >= seconds * 3 )) && { [[ -z "${fds_end[$name]:-}" ]] || (( n < fds_end[$name] )); }; then
        fds_end[$name]=$n
      fi
    fi
  done
  if (( SECONDS >= next_fault && SECONDS - start < seconds - 15 )); then
    fault
    next_fault=$((SECONDS + 20))
  fi
done

# Stop the clients first (a clean end) and see how they ended.
declare -A code_of=()
for i in $(seq 1 "$clients"); do
  name="client-$i"
  kill "${pid_of[$name]}" 2>/dev/null || true
done
for i in $(seq 1 "$clients"); do
  name="client-$i"
  code=0; wait "${pid_of[$name]}" || code=$?
  code_of[$name]=$code
done

errors_total=0
loops_total=0
failed=0
for name in "${names[@]}"; do
  log="$work/$name.log"
  errors=$(grep -cE "ERROR: (Address|Leak)Sanitizer|runtime error:|script: .*timed out|script: .*no node" "$log" || true)
  if [[ $name == client-* ]]; then
    n=$(loops "$name"); loops_total=$((loops_total + n))
    # The stop ends a client with 0 (or by the signal); anything else failed.
    if [[ ${code_of[$name]} -ne 0 && ${code_of[$name]} -ne 143 ]]; then errors=$((errors + 1)); fi
    if (( n < 1 )); then errors=$((errors + 1)); fi
  fi
  rs=${rss_start[$name]:-0}; re=${rss_end[$name]:-0}
  fs=${fds_start[$name]:-0}; fe=${fds_end[$name]:-$fs}
  growth=0
  (( rs > 0 )) && growth=$(( (re - rs) * 100 / rs ))
  # Growth needs a start sample and more than the first loop to mean anything.
  if (( rs > 0 && growth >= 5 )); then errors=$((errors + 1)); fi
  # The samples catch links in flight: a server may hold one more for each
  # client, a client one more; a leak grows past that.
  slack=1
  [[ $name != client-* ]] && slack=$clients
  if (( rs > 0 && fe > fs + slack )); then errors=$((errors + 1)); fi
  errors_total=$((errors_total + errors))
  echo "proc=$name rss_start_kb=$rs rss_end_kb=$re growth=$growth% fds_start=$fs fds_end=$fe errors=$errors"
  if (( errors > 0 )); then failed=1; echo "--- $name:"; grep -E "Sanitizer|runtime error|timed out|no node" "$log" | head -5 || true; tail -5 "$log"; fi
done
[[ -f "$work/soak.log" ]] && cat "$work/soak.log"
echo "soak: $clients clients, $loops_total loops, $faults faults, $errors_total errors"
exit $failed
