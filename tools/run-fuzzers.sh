#!/usr/bin/env bash
# Runs every fuzz target built in <build dir> for <seconds> each, from its seed
# corpus (fuzz/<name>/corpus) into a scratch corpus under the build dir.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-20}
status=0
for bin in "$build"/fuzz/*/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  src=fuzz/${name#fuzz_}/corpus
  work="$build/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "$src" ] && seeds=("$src")
  echo "fuzz: $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" >"$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED, see $build/$name.log"; tail -40 "$build/$name.log"; status=1
  fi
done
exit $status
