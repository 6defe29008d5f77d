#!/usr/bin/env bash
# Runs every fuzz target built in <build dir> for <seconds> each. Each run
# starts from the target's checked-in seeds (fuzz/<name>/corpus: real replies
# of the loopback servers, written by tools/fuzzseeds, and kept findings)
# together with what earlier runs added to a scratch corpus under the build
# dir; new inputs go to the scratch corpus only.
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
  count=0
  if [ -d "$src" ]; then
    seeds=("$src")
    count=$(find "$src" -type f | wc -l)
  fi
  echo "fuzz: $name for ${seconds}s from $count seeds"
  if ! "$bin" -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" >"$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED, see $build/$name.log"; tail -40 "$build/$name.log"; status=1
  fi
done
exit $status
