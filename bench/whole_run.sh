#!/usr/bin/env bash
# Times a whole run of the worked example (input and output redirected)
# against a statically linked C program that only returns 0: the median of
# interleaved runs of each. Usage: bench/whole_run.sh [RUNS [OTHER_BOCAL...]]
# (RUNS defaults to 2000); other builds of the program given after RUNS, an
# earlier one say, are timed in the same interleaved runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-2000}
others=("${@:2}")
"$root/scripts/ensure-deps" --bench
build="$root/build/ci"
cmake --preset ci -S "$root" >/dev/null
cmake --build "$build" --target bocal >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/spawn_timer" "$root/bench/spawn_timer.c"
printf 'int main(void) { return 0; }\n' > "$work/nothing.c"
cc -O2 -static -o "$work/nothing" "$work/nothing.c"
cp "$root/tests/fixtures/worked_example.dat" "$work/quenvartis.dat"
cp "$root/tests/fixtures/worked_example.in" "$work/answers"
# Every timed program is started from the same directory as the floor: where
# the binary lies (another file system, another cache) costs more than the
# whole run itself.
timed=("$work/nothing")
for program in "$build/app/bocal" "${others[@]}"; do
  copy="$work/bin$(( ${#timed[@]} ))/$(basename "$program")"
  mkdir -p "$(dirname "$copy")"
  cp "$program" "$copy"
  timed+=("$copy")
  echo "$copy: $program"
done
"$work/spawn_timer" "$runs" "$work/answers" "$work" "${timed[@]}"
