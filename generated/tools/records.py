#!/usr/bin/env python3
"""Shared game data: the addresses and record fields that game code of many groups names.

  check [DATA] [HEADER]
                    fail while the header (default: include/gvda/records.h) lacks a name
                    for an address or a record field of the data file (default:
                    manifest/shared_data.tsv, the data and the fields of the shared records
                    that the game code of several groups reads)
"""

import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST = os.path.join(ROOT, "manifest")
DATA = os.path.join(MANIFEST, "shared_data.tsv")
HEADER = os.path.join(ROOT, "include", "gvda", "records.h")

# ---------------------------------------------------------------------------
# Check

def header_names(path):
    """Addresses and record offsets the header names.

    In `namespace global` and at the top level every `constexpr uint32_t name = 0x8.......;`
    names an address.
    In a record namespace, `using name = Field<T, off>;` and `constexpr uint32_t name = off;`
    name a field; `constexpr uint32_t address = 0x8.......;` places the record in game
    memory, so its fields also name the addresses address + off.
    """
    with open(path) as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    addresses = set()
    offsets = collections.defaultdict(set)
    bases = {}
    stack = []
    for token in re.finditer(r"namespace\s+([A-Za-z_][\w:]*)\s*\{|\{|\}|"
                             r"using\s+(\w+)\s*=\s*Field<[^,<>]+,\s*(0x[0-9A-Fa-f]+|\d+)\s*>|"
                             r"constexpr\s+uint32_t\s+(\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)u?\s*;", text):
        if token.group(1):
            stack.append(token.group(1))
        elif token.group(0) == "{":
            stack.append(None)
        elif token.group(0) == "}":
            if stack:
                stack.pop()
        else:
            names = [s for s in stack if s]
            space = names[-1] if names else ""
            name = token.group(2) or token.group(4)
            value = int(token.group(3) or token.group(5), 0)
            if space in ("global", "gvda::records") or value >= 0x80000000:
                if space in ("global", "gvda::records") or name in ("address", "base"):
                    addresses.add(value)
                if name in ("address", "base"):
                    bases[space] = value
                continue
            offsets[space].add(value)
    for space, base in bases.items():
        for offset in offsets[space]:
            addresses.add(base + offset)
    return addresses, offsets


def check(argv):
    data = argv[0] if argv else DATA
    header = argv[1] if len(argv) > 1 else HEADER
    addresses, offsets = header_names(header)
    missing = 0
    total_addresses = total_fields = 0
    with open(data) as f:
        for line in f:
            if line.startswith("#") or line.startswith("key\t") or not line.strip():
                continue
            key = line.split("\t")[0]
            m = re.fullmatch(r"0x([0-9A-F]{8})", key)
            if m:
                total_addresses += 1
                if int(m.group(1), 16) not in addresses:
                    print(f"{key} has no name in {os.path.basename(header)}")
                    missing += 1
                continue
            record, offset = key.split("+")
            total_fields += 1
            if int(offset, 16) not in offsets.get(record, ()):
                print(f"{record} +{offset} has no field in {os.path.basename(header)}")
                missing += 1
    if missing:
        sys.exit(f"{missing} shared names missing")
    print(f"{total_addresses} shared addresses and {total_fields} record fields named")


def main():
    if len(sys.argv) < 2 or sys.argv[1] != "check":
        sys.exit(__doc__)
    check(sys.argv[2:])


if __name__ == "__main__":
    main()
