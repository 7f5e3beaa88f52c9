#!/bin/sh
# Runs one boot of gvda_boot_run, prints its failure lines and its last 40 lines, and
# checks how it ends: its exit status and a line of its output. A run that reaches an unwritten
# game function, or in which a walk over game data ends at its bound (data that never ends), fails,
# naming it.
#   run_boot.sh PROGRAM STATUS PATTERN [ARGUMENTS...]
program="$1" status="$2" pattern="$3"
shift 3
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$program" "$@" >"$log" 2>&1
got=$?
grep 'FAIL' "$log"
tail -n 40 "$log"
if grep -q '^not implemented: ' "$log"; then
  echo "run_boot: the boot reaches an unwritten function: $(grep -m1 '^not implemented: ' "$log")"
  exit 1
fi
if grep -q 'ended at its bound' "$log"; then
  echo "run_boot: a walk over game data ended at its bound: $(grep -m1 'ended at its bound' "$log")"
  exit 1
fi
if [ "$got" -ne "$status" ]; then
  echo "run_boot: exit status $got, expected $status"
  exit 1
fi
if ! grep -Eq "$pattern" "$log"; then
  echo "run_boot: no line matches: $pattern"
  exit 1
fi
exit 0
