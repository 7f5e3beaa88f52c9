#!/usr/bin/env python3
"""How much of the game code the probe runs reached.

Usage: probe_coverage.py MANIFEST_DIR [--landed FILE [--record]] CALLS_FILE...

Each CALLS_FILE holds the "call probe: 0xADDRESS NAME GROUP" lines of one probe run (as
scripts/probe-calls writes them to build/probe/calls-IMAGE.txt); its run is named by the file
name. Prints the distinct functions each run reached and all runs together, out of the host
functions of the manifest, then the manifest groups that no run reaches (with the number of functions of each).

With --landed, FILE names the functions that all runs together reached when the boot scenes last
landed (one name a line): the union is printed against it, with the functions it lost and how
many it gained, so that a drop shows; --record writes this union into FILE.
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


def landed_union(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def main(argv):
    landed, record = None, False
    if len(argv) > 2 and argv[1] == "--landed":
        landed = argv[2]
        argv = argv[:1] + argv[3:]
        if argv[1:2] == ["--record"]:
            record = True
            argv = argv[:1] + argv[2:]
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
    if landed is not None:
        before = landed_union(landed)
        if before is None:
            print(f"landed union: none recorded in {landed}")
        else:
            before &= functions
            lost = sorted(before - union)
            print(f"landed union: {len(before)} of {total} functions ({percent(len(before), total)}); this union "
                  f"{len(union) - len(before):+d}: {len(lost)} lost, {len(union - before)} gained")
            for i in range(0, len(lost), 6):
                print("  lost: " + " ".join(lost[i:i + 6]))
        if record:
            with open(landed, "w") as f:
                f.write("# The game functions that the boot scenes reach together (scripts/probe-calls --record).\n")
                f.writelines(name + "\n" for name in sorted(union))
            print(f"recorded the union of {len(union)} functions in {landed}")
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
