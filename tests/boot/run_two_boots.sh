#!/bin/sh
# Runs two boots of gvda_boot_run on one application folder of its own (the second finds what the
# first left), each through run_boot.sh with status 0: the first's output must match FIRST, the
# second's SECOND.
#   run_two_boots.sh PROGRAM FIRST SECOND [ARGUMENTS...]
here="$(dirname "$0")"
program="$1" first="$2" second="$3"
shift 3
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
echo "run_two_boots: first boot"
"$here/run_boot.sh" "$program" 0 "$first" --folder "$folder" "$@" || exit 1
echo "run_two_boots: second boot"
"$here/run_boot.sh" "$program" 0 "$second" --folder "$folder" "$@" || exit 1
exit 0
