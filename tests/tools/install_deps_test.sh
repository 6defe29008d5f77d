#!/usr/bin/env bash
# tools/install-deps.sh with every package missing and an apt-get that finds
# the package lock held for its first calls: the installer waits while the
# lock is held, fails at once on any other error, and gives up after its
# tries.
set -uo pipefail
script=${1:?install-deps.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"

# Nothing is installed.
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
# Call n (counted in $work/count) fails with the lock held when n is one of
# LOCKED, fails otherwise when n is BROKEN, and succeeds in every other case.
cat >"$bin/apt-get" <<'FAKE'
#!/bin/sh
n=$(( $(cat "$WORK/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$WORK/count"
echo "$1" >>"$WORK/calls"
if echo " $LOCKED " | grep -q " $n "; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ "$n" -eq "$BROKEN" ]; then
  echo "E: Unable to locate package nothing-like-this" >&2
  exit 100
fi
exit 0
FAKE
chmod +x "$bin"/*

failures=0
# name, calls finding the lock held, failing call, tries, expected status
# (0 or 1 for any failure), expected apt-get commands in order
run_case() {
  local name=$1 locked=$2 broken=$3 tries=$4 want_status=$5 want_calls=$6 status calls
  rm -f "$work/count" "$work/calls"
  WORK=$work LOCKED=$locked BROKEN=$broken HALL_APT_LOCK_POLL=0 HALL_APT_LOCK_TRIES=$tries \
    PATH="$bin:$PATH" bash "$script" >"$work/out" 2>&1
  status=$?
  calls=$(tr '\n' ' ' <"$work/calls" 2>/dev/null | sed 's/ $//')
  if { [ "$want_status" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$want_status" != 0 ] && [ "$status" -eq 0 ]; } ||
     [ "$calls" != "$want_calls" ]; then
    echo "FAIL $name: status $status, calls '$calls' (wanted status $want_status, calls '$want_calls')"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case "free lock" "" 0 5 0 "update install"
run_case "update waits" "1 2" 0 5 0 "update update update install"
run_case "install waits" "2 3 4" 0 5 0 "update install install install install"
run_case "lock held past the tries" "1 2 3 4 5" 0 3 1 "update update update"
run_case "other failure ends at once" "" 1 5 1 "update"
run_case "failure after a wait" "2" 3 5 1 "update install install"
[ "$failures" -eq 0 ]
