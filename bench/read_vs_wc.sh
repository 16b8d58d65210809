#!/bin/sh
# The reader's passes over 1 GiB (blank lines before six values; blanks
# inside the line of six values; a 1 GiB rest of a line thrown away) beside `wc -l` on the same files, and the reader's
# peak memory measured from outside for each pass on its own.
# Usage: bench/read_vs_wc.sh [build directory, default build/ci]
set -eu
"$(dirname "$0")/../scripts/ensure-deps" --bench
build=${1:-build/ci}
bench=$build/bench/bench_read
for pass in SkipBlankLines BlanksInsideALine DiscardLongTail; do
  /usr/bin/time -f "$pass: peak resident memory %M KiB" \
    "$bench" --benchmark_filter="^$pass/" --benchmark_format=csv >/dev/null
done
"$bench" --benchmark_filter='^(SkipBlankLines|BlanksInsideALine|DiscardLongTail|WcLines)'
