#!/usr/bin/env bash
# The soak: every loopback server on its port with one data folder, then
# CLIENTS headless clients, each playing a loop of the road again and again
# for SECONDS: logon (as a guest and with an account of its own, in turn),
# the lobby's bank, settings, horn and chat, the table room, sitting down,
# firing at fish until nets catch some, standing up, back to the lobby and
# to logon. Meanwhile it samples every process's resident memory and open
# descriptors and injects a fault every HALL_SOAK_FAULT_EVERY s (10), in
# turn, through the servers' fault files: split packets, merged packets,
# stalled replies, every link of the table room reset in the middle of the
# game, the message server's links closed, and the web server stopped for
# 3 s. A client that a fault threw out must come back to the lobby or to logon by itself, with a
# notice saying what went wrong; its script then goes on at the loop's
# recover step (back to logon and round again).
#
# At the end it stops the clients (SIGTERM, a clean end) and the servers and
# prints one line per process
#   proc=<name> rss_start_kb=<n> rss_end_kb=<n> growth=<%> fds_start=<n> fds_end=<n> errors=<n>
# and a last line
#   soak: <n> clients, <m> loops, <k> faults, <e> errors
# It passes when no client's script failed for good, every recovery came
# after a notice, every client finished at least one loop, memory grew under
# 5% from the end of the first loop (in long runs: medians of reports, see
# below), descriptors did not grow, and no sanitizer report is in any log.
#
#   tools/soak.sh [--clients N] [--seconds S] [BUILD_DIR]
#
# Defaults: 4 clients, 120 s, build/test. The long run is --seconds 1800.
# When a network namespace can be had without root (a user namespace) the
# whole soak runs in one of its own, so the fixed ports never meet another
# run on the machine; HALL_SOAK_KEEP=DIR keeps the logs; HALL_SOAK_WRAP
# is put before every client's command (a heap profiler, say).
# The whole script is one block, read before it runs: a run goes on as it
# began even if the file changes meanwhile.
{
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${HALL_SOAK_IN_NETNS:-}" ]] && command -v ip > /dev/null && unshare -rn true 2> /dev/null; then
  exec env HALL_SOAK_IN_NETNS=1 unshare -rn bash "$PWD/tools/soak.sh" "$@"
fi
if [[ -n "${HALL_SOAK_IN_NETNS:-}" ]]; then
  ip link set lo up
fi
fault_every=${HALL_SOAK_FAULT_EVERY:-10}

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

# A small quarantine: freed memory that the sanitizer holds back (up to its
# size) would read as growth while it fills. The servers' is smaller still:
# they free little, so a larger one would take most of a run to fill.
asan=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export ASAN_OPTIONS=$asan:quarantine_size_mb=1:thread_local_quarantine_size_kb=64
client_asan=$asan:quarantine_size_mb=4:thread_local_quarantine_size_kb=64
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tools/ubsan.supp}

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

declare -A port_of=() args_of=()
# NAME PORT [ARGS...]: hall_<NAME up to a dash>_server.
launch() {
  local name="$1" faults=()
  [[ $name != web ]] && faults=(--fault-file "$work/$name.fault")
  "$build/servers/hall_${name%%-*}_server" --port "${port_of[$name]}" --data "$work/server" \
    ${args_of[$name]} "${faults[@]}" >> "$work/$name.log" 2>&1 &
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
# Every client has an account of its own besides its guest.
accounts=()
for i in $(seq 1 "$clients"); do accounts+=(--add-account "soakuser$i" "soakpass$i"); done
server logon 9055 "${accounts[@]}"
server tool 9052
server web 9080
server message 9053 --system-horn 4
server room-table 9060 --type 2 --bots 8
server room-match 9061 --type 256

# One loop of a client; the script holds many, the stop ends it. After a
# failed step the player goes on at the next loop's recover step.
loop() {  # LOGON_STEP
  cat <<LOOP
recover 4
call leave-room
wait 1
call back-to-logon
wait-scene LogonScene 60
log soak: loop start
wait 0.5
$1
wait-scene CLobbyScene 40
wait 0.5
call bank-open
wait 0.7
call bank-deposit-500
wait 1
call bank-close
call settings-open
wait 0.3
call settings-close
call horn-open
wait 0.3
call horn-send-demo
wait 0.5
call horn-close
call chat-open
wait 0.5
key back
wait 0.3
call lobby-enter-room
wait-node CGameRoomScene/12/10 40
wait 0.5
call room-sit-free-chair
wait 3
call room-sit-again
wait-node CGameScene 20
wait 1.5
call game-touch-fish
wait 0.8
call game-release-touch
wait 0.3
call game-touch-fish
wait 0.8
call game-release-touch
wait 0.3
call game-touch-fish
wait 0.8
call game-release-touch
wait 0.3
call game-touch-fish
wait 0.8
call game-release-touch
wait 0.5
call room-stand-up
wait 0.5
tap 40 605
wait-scene CLobbyScene 20
wait 0.5
tap 914 589
wait-node CLobbyScene/11 10
wait 0.5
key enter
wait-scene LogonScene 20
wait 0.5
call report-memory
log soak: loop done
LOOP
}
{
  printf "wait-scene SplashLayer 30\nwait-scene LogonScene 60\n"
  for _ in $(seq 1 500); do
    loop "tap-node LogonScene/24/20"
    loop "call logon-account"
  done
  echo quit
} > "$work/soak.script"

for i in $(seq 1 "$clients"); do
  name="client-$i"
  mkdir -p "$work/$name"
  ASAN_OPTIONS=$client_asan HALL_SCRIPT_ACCOUNT="soakuser$i" HALL_SCRIPT_PASSWORD="soakpass$i" \
    ${HALL_SOAK_WRAP:-} "$build/tools/client/hall_client" --headless --size 960x640 --resources "$build/resources" \
    --writable "$work/$name" --script "$work/soak.script" > "$work/$name.log" 2>&1 &
  pid_of[$name]=$!
  names+=("$name")
done

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
fds() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }
loops() { grep -c "^script: .*log soak: loop done" "$work/$1.log" 2>/dev/null || true; }
declare -A rss_start=() fds_start=() rss_end=() fds_end=() rss_low=() rss_high=()

# A fault file is written whole under another name, then renamed.
fault_to() {  # SERVER COMMAND
  echo "$2" > "$work/$1.fault.new" && mv "$work/$1.fault.new" "$work/$1.fault"
}
faults=0
fault() {  # one fault, in turn
  case $((faults % 9)) in
    0) echo "soak: fault $faults: the table room splits its packets for 5 s"; fault_to room-table "split 5" ;;
    1) # In the middle of the game: once a client is firing (or 15 s at most).
       for _ in $(seq 1 150); do
         for log in "$work"/client-*.log; do
           tail -n 2 "$log" | grep -q "call game-" && break 2
         done
         sleep 0.1
       done
       echo "soak: fault $faults: the table room resets every link, in the middle of the game"
       fault_to room-table reset ;;
    2) echo "soak: fault $faults: the table room merges its packets for 5 s"; fault_to room-table "merge 5" ;;
    3) echo "soak: fault $faults: the tool server stalls its replies for 3 s"; fault_to tool "stall 3" ;;
    4) echo "soak: fault $faults: the logon server splits its packets for 5 s"; fault_to logon "split 5" ;;
    5) echo "soak: fault $faults: the table room stalls its replies for 3 s"; fault_to room-table "stall 3" ;;
    6) echo "soak: fault $faults: the message server closes every link"; fault_to message close ;;
    7) echo "soak: fault $faults: the message server merges its packets for 5 s"; fault_to message "merge 5" ;;
    8) echo "soak: fault $faults: the web server stops for 3 s"
       kill -STOP "${pid_of[web]}"; sleep 3; kill -CONT "${pid_of[web]}" ;;
  esac
  faults=$((faults + 1))
} >> "$work/soak.log"

start=$SECONDS
next_fault=$((start + fault_every))
while (( SECONDS - start < seconds )); do
  sleep 1
  for name in "${names[@]}"; do
    pid=${pid_of[$name]}
    # The start sample is taken once the process finished its first loop
    # (servers: once every client did), so that warming up is not counted.
    if [[ -z "${rss_start[$name]:-}" ]]; then
      if { [[ $name == client-* ]] && (( $(loops "$name") >= 1 )); } ||
         { [[ $name != client-* ]] && (( $(grep -l "^script: .*log soak: loop done" "$work"/client-*.log 2>/dev/null | wc -l) >= clients )); }; then
        rss_start[$name]=$(rss "$pid"); fds_start[$name]=$(fds "$pid")
      fi
    fi
    # Descriptors come and go with the scenes; the least count of the first
    # half (after the start sample) and of the last quarter are compared.
    if [[ -n "${rss_start[$name]:-}" ]] && kill -0 "$pid" 2>/dev/null; then
      rss_end[$name]=$(rss "$pid")
      (( rss_end[$name] > ${rss_high[$name]:-0} )) && rss_high[$name]=${rss_end[$name]}
      (( ${rss_low[$name]:-0} == 0 || rss_end[$name] < rss_low[$name] )) && rss_low[$name]=${rss_end[$name]}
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
    next_fault=$((SECONDS + fault_every))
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
catches_total=0
recoveries_total=0
failed=0
for name in "${names[@]}"; do
  log="$work/$name.log"
  errors=$(grep -cE "ERROR: (Address|Leak)Sanitizer|runtime error:|script: failed|neither at logon nor in the lobby" "$log" || true)
  extra=""
  if [[ $name == client-* ]]; then
    n=$(loops "$name"); loops_total=$((loops_total + n))
    catches=$(grep -c "own catch:" "$log" || true); catches_total=$((catches_total + catches))
    recoveries=$(grep -c "script: recovering" "$log" || true); recoveries_total=$((recoveries_total + recoveries))
    # A recovery must follow what the fault did, since the loop began: a
    # notice with the failure text (a link lost, a connect that failed or
    # timed out), the horn link's end (the lobby goes on without it), or the
    # room's refusal of a chair another client took first (all clients race
    # for the same free chairs, and a stalled room makes the view late).
    silent=$(awk '/soak: loop start/ {told = 0}
                  /notice.*toast: .*(与服务器断开连接|连接服务器失败|连接服务器超时)/ {told = 1}
                  /notice.*toast: 椅子已经有人了/ {told = 1}
                  /horn link ended/ {told = 1}
                  /script: recovering/ {if (!told) n++} END {print n + 0}' "$log")
    errors=$((errors + silent))
    # The stop ends a client with 0 (or by the signal); anything else failed.
    if [[ ${code_of[$name]} -ne 0 && ${code_of[$name]} -ne 143 ]]; then errors=$((errors + 1)); fi
    if (( n < 1 )); then errors=$((errors + 1)); fi
    extra=" loops=$n catches=$catches recoveries=$recoveries unexplained=$silent rss_sampled_kb=${rss_low[$name]:-0}..${rss_high[$name]:-0}"
  fi
  rs=${rss_start[$name]:-0}; re=${rss_end[$name]:-0}
  reported=()
  if [[ $name == client-* ]]; then
    # A client's memory goes up and down with its scenes (the game's
    # pictures are the most): it is compared where every loop ends, at
    # logon, from the end of the first loop to the end of the last.
    mapfile -t reported < <(sed -n 's/.*script: memory rss_kb=\([0-9]*\).*/\1/p' "$log")
    if (( ${#reported[@]} >= 10 )); then
      # Long runs: one report swings by a few per cent with what the
      # allocator keeps of the freed game pictures while the heap in use
      # stays flat, and the caches fill over the first guest and account
      # loops. The median of the reports of loops 2 to 6 is compared with
      # the median of the last five.
      rs=$(printf '%s\n' "${reported[@]:1:5}" | sort -n | sed -n 3p)
      re=$(printf '%s\n' "${reported[@]: -5}" | sort -n | sed -n 3p)
    elif (( ${#reported[@]} > 0 )); then
      rs=${reported[0]}; re=${reported[-1]}
    fi
  fi
  fs=${fds_start[$name]:-0}; fe=${fds_end[$name]:-$fs}
  growth=0
  (( rs > 0 )) && growth=$(( (re - rs) * 100 / rs ))
  if (( rs > 0 && growth >= 5 )); then errors=$((errors + 1)); fi
  # The samples catch links in flight: a server may hold one more for each
  # client, a client one more; a leak grows past that.
  slack=1
  [[ $name != client-* ]] && slack=$clients
  if (( rs > 0 && fe > fs + slack )); then errors=$((errors + 1)); fi
  errors_total=$((errors_total + errors))
  echo "proc=$name rss_start_kb=$rs rss_end_kb=$re growth=$growth% fds_start=$fs fds_end=$fe errors=$errors"
  [[ -n "$extra" ]] && echo "  $name:$extra"
  if [[ $name == client-* ]] && (( ${#reported[@]} < 2 )); then
    echo "  $name: one loop only, so no growth after it was measured"
  fi
  if (( errors > 0 )); then
    failed=1; echo "--- $name:"
    grep -E "Sanitizer|runtime error|script: failed|neither at logon|timed out|no node|could not run" "$log" | head -8 || true
    tail -5 "$log"
  fi
done
[[ -f "$work/soak.log" ]] && cat "$work/soak.log"
echo "soak: $catches_total catches, $recoveries_total recoveries after faults"
echo "soak: $clients clients, $loops_total loops, $faults faults, $errors_total errors"
exit $failed
}
