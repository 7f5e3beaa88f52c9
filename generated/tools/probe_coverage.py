#!/usr/bin/env python3
"""How much of the game code the probe runs reached.

Usage: probe_coverage.py MANIFEST_DIR CALLS_FILE...

Each CALLS_FILE holds the "call probe: 0xADDRESS NAME GROUP" lines of one probe run (as
scripts/probe-calls writes them to build/probe/calls-IMAGE.txt); its run is named by the file
name. Prints the distinct functions each run reached and all runs together, out of the host
functions of the manifest, then the manifest groups that no run reaches (with the number of functions of each).
"""
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamecode  # noqa: E402

LINE = re.compile(r"^call probe: 0x[0-9A-F]{8} (\S+) ")


def run_name(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return stem[len("calls-"):] if stem.startswith("calls-") else stem


def reached(path):
    with open(path) as f:
        return {m.group(1) for m in map(LINE.match, f) if m}


def percent(part, whole):
    return f"{100.0 * part / whole:.1f}%" if whole else "-"


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    tables = gamecode.read_manifest(argv[0])
    functions = set(gamecode.host_functions(tables))
    groups = collections.defaultdict(set)
    for stem, rows in tables.items():
        if stem == gamecode.OS_TABLE:
            continue
        for r in rows:
            groups[r["group"] or "-"].add(r["name"])
    total = len(functions)
    union = set()
    for path in argv[1:]:
        names = reached(path) & functions
        union |= names
        print(f"{run_name(path)}: {len(names)} of {total} functions ({percent(len(names), total)})")
    print(f"all runs: {len(union)} of {total} functions ({percent(len(union), total)})")
    never = sorted((g for g, names in groups.items() if not names & union), key=gamecode.group_key)
    print(f"groups no run reaches: {len(never)} of {len(groups)}, each with its number of functions:")
    line = " "
    for g in never:
        item = f" {g} ({len(groups[g])})"
        if len(line) + len(item) > 100:
            print(line)
            line = " "
        line += item
    if never:
        print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
