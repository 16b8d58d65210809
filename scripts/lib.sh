# What the scripts of scripts/ share; each one sources it first:
#   source "$(dirname "$0")/lib.sh"
# It sets $root, the top of the checkout, and defines the functions below.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# need_deps STAGE [ENSURE-DEPS ARGUMENTS]: installs what the stage needs
# (scripts/ensure-deps), or stops it naming what is missing.
need_deps() {
  local stage=$1
  shift
  if ! "$root/scripts/ensure-deps" "$@"; then
    echo "$stage: cannot run without the packages named above." >&2
    exit 1
  fi
}

# given_or_tracked PATTERN... -- [FILE...]: sets the array files to the
# FILEs given or, when none is, to every tracked file matching a PATTERN.
given_or_tracked() {
  local patterns=()
  while [[ $1 != -- ]]; do
    patterns+=("$1")
    shift
  done
  shift
  if (($#)); then
    files=("$@")
  else
    mapfile -t files < <(git -C "$root" ls-files "${patterns[@]}")
  fi
}

# ci_build TARGET...: the named targets of the ci build (preset ci), which
# scripts/test builds whole; up to date, this costs a second.
ci_build() {
  (cd "$root" && cmake --preset ci >/dev/null && cmake --build --preset ci --target "$@")
}

# same_digest NAME RUNNER...: what the program computes in floating point
# (tests/host_digest.cc: the numeric fields, the token conversion and the
# wide value) must be the same bits natively and in the build NAME, whose
# digest program RUNNER... starts (its emulator or launcher, then the
# program). Fails the stage when they differ.
same_digest() {
  local name=$1 native other
  shift
  ci_build host_digest >/dev/null
  native=$("$root/build/ci/tests/host_digest" 1000000)
  other=$("$@" 1000000)
  echo "$native"
  if [[ "$native" != "$other" ]]; then
    echo "$name build computes different bits:" >&2
    echo "$other" >&2
    exit 1
  fi
  echo "$name build: identical"
}

# tests_labelled TREE REGEX: the names of the tests of the build in TREE
# whose labels match REGEX, on one line ("none" when there are none).
# Call it before the run: a listing takes the place of the run's log.
tests_labelled() {
  local names
  names=$(ctest --test-dir "$1" -N -L "$2" | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
  echo "${names:-none}"
}

# list_skipped TREE...: every test case that skipped itself in the last
# ctest run of each build tree, with the reason it gave, one per line; says
# so when none did, so that a stage never leaves a case out silently.
list_skipped() {
  local tree log found=no
  for tree in "$@"; do
    log="$tree/Testing/Temporary/LastTest.log"
    if [[ ! -f "$log" ]]; then
      echo "  (no test log in $tree)"
      continue
    fi
    # gtest writes the reason on the line after "Skipped".
    if awk '/^\[ RUN      \] / { name = $4 }
            skipped { print "  " name ": " $0; skipped = 0; any = 1 }
            /: Skipped$/ { skipped = 1 }
            END { exit !any }' "$log"; then
      found=yes
    fi
  done
  [[ $found == yes ]] || echo "  none"
}

# check_windows_imports TRIPLE EXE: EXE needs no DLL beyond those Windows
# ships (objdump of the MinGW-w64 toolchain TRIPLE).
check_windows_imports() {
  local imports
  imports=$("$1-objdump" -p "$2" | sed -n 's/^\tDLL Name: //p')
  echo "$imports"
  if grep -viqE '^(kernel32|msvcrt|ntdll|advapi32|user32|ucrtbase|api-ms-win-.*)\.dll$' <<<"$imports"; then
    echo "$(basename "$2") imports a DLL that Windows does not ship" >&2
    exit 1
  fi
}

# The counted checks of check-package and check-release: each prints its
# verdict; the script ends with `finish NAME`, which fails when one failed.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
finish() {
  if ((failures)); then
    echo "$1: $failures failed"
    exit 1
  fi
  echo "$1: all passed"
}

# golden_run [--closing-prompt] NAME TABLE COMMAND...: the worked example
# (tests/fixtures/worked_example.in) answered to the program COMMAND starts,
# in a fresh directory under $work holding a copy of TABLE as the table
# file: exit status 0, the report tests/golden/worked_example.out byte for
# byte and the table file unchanged. --closing-prompt: standard error must
# be the closing prompt and nothing else, too.
golden_run() {
  local prompt=no
  if [[ $1 == --closing-prompt ]]; then
    prompt=yes
    shift
  fi
  local name=$1 table=$2 run status before=$failures
  shift 2
  run=$(mktemp -d "$work/run.XXXXXX")
  cp "$table" "$run/quenvartis.dat"
  status=0
  (cd "$run" && "$@" <"$root/tests/fixtures/worked_example.in" >stdout 2>stderr) || status=$?
  [[ "$status" -eq 0 ]] || fail "$name: exit status $status"
  cmp "$run/stdout" "$root/tests/golden/worked_example.out" ||
    fail "$name: report differs from tests/golden/worked_example.out"
  if [[ $prompt == yes ]]; then
    printf 'Program Completed\nPress Enter to Continue.\n' | cmp "$run/stderr" - ||
      fail "$name: standard error is not the closing prompt"
  fi
  cmp "$run/quenvartis.dat" "$table" || fail "$name: the table file changed"
  local what="the worked example byte for byte, exit status 0, the table unchanged"
  [[ $prompt == no ]] || what+=", the closing prompt"
  ((failures == before)) && pass "$name: $what"
  return 0
}
