#!/usr/bin/env bash
# Whole runs of the program on very long input lines, each beside the
# yardstick that reads (or copies) the same bytes, with the program's peak
# resident memory:
#
#   blanks       "1 2 3", 1 GiB of blanks and tabs, "4 5 6" on one typed line
#                (standard input from a file); beside `wc -l` on that file.
#   fault-file   "1 2 3", 1 GiB of blanks, then "x" on one typed line, standard
#                input from a file, the report (the line and a mark line of
#                as many blanks: 2 GiB) going to a file; beside `cat` copying
#                the report's bytes to a file, and `cat` copying the input.
#   fault-pipe   the same line through a pipe; beside the same `cat` of the
#                report, `cat | cat` writing the report's bytes (which then
#                come through a pipe as well), and `cat | cat` copying the
#                input to a file.
#   no-linefeed  a table file of 4 GiB of zero bytes without a line feed (the
#                report shows all of it); beside `cat` copying the report's
#                bytes, and `cat` copying the table, to a file.
#
# Each report is checked byte for byte against the one the program owes.
# The files go to a scratch directory under ${TMPDIR:-/tmp} (about 1 GiB of
# inputs and 1 GiB of report at a time; 4 GiB each for no-linefeed) and are
# removed at the end.
#
# Usage: bench/long_lines.sh [-b build-dir | -p program] [-n runs] [case ...]
#        (default build/ci, 3 runs, every case)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/ci
runs=3
program=
while getopts b:n:p: option; do
  case $option in
    b) build=$OPTARG ;;
    p) program=$OPTARG ;;
    n) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cases=("$@")
(( ${#cases[@]} )) || cases=(blanks fault-file fault-pipe no-linefeed)
program=${program:-$build/app/bocal}
[[ -x $program ]] || { echo "no program at $program (cmake --preset ci && cmake --build --preset ci)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bocal_long_lines.XXXXXX")
trap 'rm -rf "$work"' EXIT
run_dir=$work/run
mkdir "$run_dir" "$work/times"
gib=$((1 << 30))

# `count` bytes of `byte` (octal escape for printf) on standard output.
fill() { head -c "$2" /dev/zero | tr '\0' "$1"; }

now() { date +%s.%N; }

# Runs a command string in the program's working directory and prints its
# wall-clock time, which is also kept under its label for the summary. The
# program itself runs under /usr/bin/time, which leaves its peak resident
# memory (KiB) and processor time in $work/peak.
timed() {
  local label=$1 command=$2 start end elapsed
  sync  # every run starts without dirty pages of the one before
  start=$(now)
  (cd "$run_dir" && sh -c "$command") || true
  end=$(now)
  elapsed=$(echo "$end - $start" | bc)
  printf '  %-24s %8.2f s\n' "$label" "$elapsed"
  echo "$elapsed" >> "$work/times/$label"
}
peak() {
  awk '/^[0-9]+ / { printf "  bocal itself:            %.1f MiB peak memory, %.2f s of processor time\n", $1 / 1024, $2 + $3 }' \
    "$work/peak"
}
measure() { echo "/usr/bin/time -o $work/peak -f '%M %U %S' $program"; }

# The best and the median time of each label of the case, and the best time
# of bocal against the best of each yardstick. Other work on the machine
# (write-back of earlier runs' gigabytes, above all) only ever adds time, so
# the best runs are the ones compared.
summary() {
  local label best ours=
  echo "  -- over $runs runs: best, median"
  for file in "$work/times"/*; do
    label=$(basename "$file")
    best=$(sort -g "$file" | head -1)
    printf '  %-24s %8.2f s %8.2f s\n' "$label" "$best" \
      "$(sort -g "$file" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
    [[ $label == *bocal ]] && ours=$best
  done
  for file in "$work/times"/*; do
    label=$(basename "$file")
    [[ $label == *bocal || -z $ours ]] && continue
    best=$(sort -g "$file" | head -1)
    printf '  bocal / %-16s %8.2f\n' "$label" "$(echo "$ours / $best" | bc -l)"
  done
  rm -f "$work/times"/*
}

# The report of message 173 for channel `unit` at `statement`, the line given
# as a file, the mark after `position` blanks; `char` is a printf format.
expected_173() {
  local char=$1 unit=$2 statement=$3 line=$4 position=$5
  printf "Invalid decimal character $char was detected (unit= %s).\n" "$unit"
  printf '(the relative position causing an error in a record = %s )\n' "$position"
  cat "$line"
  printf '\n'
  fill ' ' "$position"
  printf '?\n Error occurs at or near line %s of _MAIN__   \n' "$statement"
  printf 'Program Completed\nPress Enter to Continue.\n'
}

check_report() {
  if cmp -s "$1" "$2"; then echo "  report: byte for byte as owed ($(stat -c %s "$1") bytes)"; else
    echo "  report: DIFFERS from the one owed"; cmp "$1" "$2" | head -3 || true; fi
}

# Runs the case's commands (labels[k], commands[k]) `runs` times, each round
# starting one further along the list, so that no command always follows the
# same one: on a virtual machine, memory that the previous command freed can
# make the next writer of gigabytes pay dearly, or not at all. After the
# program's own run, `check` (a command string) looks at what it wrote.
run_case() {
  local n=${#labels[@]} i k j
  for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < n; k++)); do
      j=$(((i + k) % n))
      timed "${labels[j]}" "${commands[j]}"
      if [[ ${labels[j]} == *bocal ]]; then
        peak
        eval "$check"
      fi
      rm -f "$work/copy" "$work/out" "$work/err"
    done
  done
}

cp "$root/tests/fixtures/worked_example.dat" "$run_dir/quenvartis.dat"

for name in "${cases[@]}"; do
  echo "== $name"
  case $name in
    blanks)
      { printf '1 2 3'; fill ' ' $((gib / 2)); printf '\t'; fill ' ' $((gib / 2 - 1)); printf '4 5 6\n4.25\n9.5\n120\n'; } > "$work/in"
      labels=("wc -l" "bocal")
      commands=("wc -l < $work/in > /dev/null" "$(measure) < $work/in > $work/out 2> $work/err")
      check='grep -q cents "$work/out" && grep -q "Program Completed" "$work/err" && echo "  run: complete report, closing prompt"'
      run_case
      rm -f "$work/in"
      ;;
    fault-file | fault-pipe)
      { printf '1 2 3'; fill ' ' "$gib"; printf 'x'; } > "$work/line"
      { cat "$work/line"; printf '\n'; } > "$work/in"
      expected_173 x 5 38 "$work/line" $((gib + 5)) > "$work/owed"
      rm "$work/line"
      labels=("cat of the report")
      commands=("cat $work/owed > $work/copy")
      if [[ $name == fault-file ]]; then
        labels+=("cat to a file" "bocal")
        commands+=("cat $work/in > $work/copy" "$(measure) < $work/in > /dev/null 2> $work/err")
      else
        # The same bytes written by cat when they too come through a pipe.
        labels+=("cat | cat of the report" "cat | cat to a file" "cat | bocal")
        commands+=("cat $work/owed | cat > $work/copy" "cat $work/in | cat > $work/copy"
          "cat $work/in | $(measure) > /dev/null 2> $work/err")
      fi
      check='check_report "$work/err" "$work/owed"'
      run_case
      rm -f "$work/in" "$work/owed"
      ;;
    no-linefeed)
      table=$run_dir/quenvartis.dat
      rm "$table"
      truncate -s $((4 * gib)) "$table"
      expected_173 '\0' 7 28 "$table" 0 > "$work/owed"
      labels=("cat of the report" "cat to a file" "bocal")
      commands=("cat $work/owed > $work/copy" "cat $table > $work/copy"
        "$(measure) < /dev/null > /dev/null 2> $work/err")
      check='check_report "$work/err" "$work/owed"'
      run_case
      rm -f "$work/owed"
      cp "$root/tests/fixtures/worked_example.dat" "$table"
      ;;
    *) echo "unknown case $name" >&2; exit 2 ;;
  esac
  summary
done
