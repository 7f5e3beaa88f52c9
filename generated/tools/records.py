#!/usr/bin/env python3
"""Shared game data: the addresses and record fields that game code of many groups names.

  scan DOCS [OUT]   list every data address that two or more of the game-code descriptions
                    (documents 04 to 12 of DOCS) name, and every offset row of the shared
                    record tables; write them to OUT (default: manifest/shared_data.tsv)
  check [DATA] [HEADER]
                    fail while the header (default: include/gvda/records.h) lacks a name
                    for an address or a record field of the data file
"""

import collections
import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST = os.path.join(ROOT, "manifest")
DATA = os.path.join(MANIFEST, "shared_data.tsv")
HEADER = os.path.join(ROOT, "include", "gvda", "records.h")

FIRST_DOC, LAST_DOC = 4, 12

# Values of the address form that are no game data: game memory ends at 0x80400000 below
# the patch image, so values from there up to it are codes (sound bits) or bounds.
NO_DATA_FROM, NO_DATA_TO = 0x80400000, 0x80801000
NOT_DATA = {
    0x80000000: "the cached-memory bit ORed into physical addresses",
    0x80000040: "a display-list command word",
    0x80000588: "an action code",
    0x80000589: "an action code",
    0x80001003: "a worked example of pool bounds",
}

# Record tables of game memory: (group, caption pattern, namespace in the header). Tables
# of one record in several groups share one namespace. (The patch image's relocation
# records are host data, declared by the runtime.)
RECORD_TABLES = [
    ("11.111", r"Object header", "menu_object"),
    ("11.111", r"Group entry", "menu_group_entry"),
    ("11.111", r"Group object", "menu_group"),
    ("11.121", r"Build command", "build_command"),
    ("11.141", r"Node object", "menu_node"),
    ("11.141", r"Link object", "menu_link"),
    ("11.144", r"Body object", "menu_body"),
    ("11.124", r"Animator object", "menu_animator"),
    ("11.124", r"Animation entry", "menu_animation_entry"),
    ("11.154", r"Vertex", "menu_vertex"),
    ("11.154", r"Face", "menu_face"),
    ("11.112", r"Plane object", "menu_plane"),
    ("11.174", r"`view` record", "menu_view"),
    ("11.163", r"Display-list record", "menu_display_list"),
    ("11.172", r"Input state", "menu_input"),
    ("12.102", r"Object record", "object"),
    ("12.102", r"Display node", "node"),
    ("12.102", r"Surface record", "surface"),
    ("12.102", r"Player state record", "player"),
    ("12.113", r"Main-pool block header", "pool_block"),
    ("12.113", r"Bump pool header", "bump_pool"),
    ("12.113", r"Block pool header", "block_pool"),
    ("13.101", r"Object record fields", "object"),
    ("13.101", r"record of the player's state", "player"),
    ("13.102", r"Task record", "task"),
    ("14.102", r"`ObjectRecord`", "object"),
    ("14.102", r"`PlayerState`", "player"),
    ("14.102", r"`ControllerRecord`", "controller"),
    ("14.102", r"`CameraRecord`", "camera"),
    ("14.102", r"`Surface`", "surface"),
    ("14.102", r"Display-graph node", "node"),
    ("15.190", r"`ObjectRecord`", "object"),
    ("15.190", r"`CharacterState`", "player"),
    ("15.103", r"Controller record", "controller"),
    ("16.101", r"Records lie in a pool", "object"),
    ("16.102", r"`PlayerState`", "player"),
    ("16.102", r"`PlayerBodyState`", "player_body"),
    ("16.129", r"`GraphNode`", "node"),
    ("16.139", r"`GameObject`", "object"),
    ("16.109", r"`GameController`", "controller"),
    ("17.102", r"Object record", "object"),
    ("17.102", r"Surface record", "surface"),
    ("17.108", r"Scene-node header", "node"),
    ("18.201", r"The object record", "object"),
    ("18.220", r"Command layout", "script_command"),
]

ADDRESS = re.compile(r"(?<![0-9A-Za-z_])0x(80[0-9A-Fa-f]{6})(?![0-9A-Za-z_])")
NAME = re.compile(r"`([A-Za-z_][A-Za-z0-9_:]*)`")
OFFSET = re.compile(r"\+?0x([0-9A-Fa-f]{1,4})\b|\+(\d+)\b")
TABLE_SEPARATOR = re.compile(r"^\|\s*:?-+")
READING = re.compile(r"(?i)(?:\d+\s*[x×]\s*)?([us](?:8|16|32)|f32|f64|float|double|word|halfword|half|byte)"
                     r"(?:\s+(?:pointer|address|flag|count))?(?:\s*[x×]\s*\d+|\[\d*\])?")
READING_NAMES = {"float": "f32", "double": "f64", "word": "32-bit", "halfword": "16-bit", "half": "16-bit",
                 "byte": "8-bit"}


def reading_of(text):
    m = READING.fullmatch(text.strip())
    if not m:
        return None
    kind = m.group(1).lower()
    return READING_NAMES.get(kind, kind)


def doc_path(docs, number):
    return os.path.join(docs, f"piece-{number:02d}.md")


# ---------------------------------------------------------------------------
# Functions: every manifest row, the routines a patch function replaces, and every
# address that a description names as func_XXXXXXXX.

def function_addresses(texts):
    functions = set()
    for path in glob.glob(os.path.join(MANIFEST, "*.tsv")):
        if os.path.basename(path) == os.path.basename(DATA):
            continue
        with open(path) as f:
            for line in f:
                cells = line.rstrip("\n").split("\t")
                if line.startswith("#") or len(cells) < 8 or cells[0] == "vram":
                    continue
                functions.add(int(cells[0], 16))
                if cells[7] != "-":
                    functions.add(int(cells[7], 16))
    for text in texts:
        for m in re.finditer(r"func_(80[0-9A-Fa-f]{6})", text):
            functions.add(int(m.group(1), 16))
    return functions


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


GENERIC = {"word", "words", "byte", "bytes", "value", "address", "record", "halfword", "pointer",
           "flag", "table", "data", "array", "float", "bit", "bits", "entry", "none", "one", "two",
           "game", "ram", "rdram", "memory", "u32", "s32", "f32", "s16", "u16", "u8", "s8", "block"}


def names_near(line, start, end):
    """Backticked data names in a table row, or right next to an address in prose."""
    if line.lstrip().startswith("|"):
        found = NAME.findall(line)
    else:
        found = []
        before = re.search(r"`([A-Za-z_]\w*)`\s*(?:\(|,|=|at|is|lies at)?\s*(?:game address\s*)?$", line[:start])
        after = re.match(r"\s*(?:\(|,|=)?\s*`([A-Za-z_]\w*)`", line[end:])
        found = [m.group(1) for m in (before, after) if m]
    return [n for n in found if not n.startswith("func_") and not n.endswith("_velkor")
            and not n[0].isdigit()]


def usable_phrase(phrase):
    words = re.findall(r"[A-Za-z][A-Za-z-]*", phrase)
    if not words or "0x" in phrase or "func_" in phrase or "=" in phrase or "Part" in phrase:
        return False
    if words[0].lower() in ("set", "cleared", "read", "written", "tested", "used", "see", "as", "none",
                            "sound", "same", "if", "when", "plus", "minus", "holds", "points"):
        return False
    return not all(w.lower() in GENERIC for w in words)


def prose_phrase(line, start, end):
    """The words naming an address in prose: "the free byte count at 0x8033B480" or
    "0x8033B480 (the free byte count)"."""
    after = re.match(r"\s*\((?:the\s+|a\s+|an\s+)?([A-Za-z][\w' -]{2,40}?)\s*[),;]", line[end:])
    if after and usable_phrase(after.group(1)) and not READING.fullmatch(after.group(1).strip()):
        return after.group(1)
    m = re.search(r"(?:the|a|an)\s+((?:[A-Za-z][\w-]*\s+){0,3}[A-Za-z][\w-]*)\s*(?:at|\(|,)?\s*(?:game address\s*)?$",
                  line[:start])
    phrase = re.sub(r"(\s+(?:at|from|in|of|to|is))+$", "", m.group(1)) if m else ""
    if phrase and usable_phrase(phrase):
        return phrase
    return ""


def table_phrase(line, address_text):
    """The first descriptive cell of a table row that gives an address."""
    cells = cells_of(line)
    for i, cell in enumerate(cells):
        if address_text.lower() in cell.lower():
            for other in cells[i + 1:]:
                if other and not re.fullmatch(r"(?i)[usf]\d+.*|word.*|\d+.*|\d+-bit.*|byte.*|half.*", other):
                    return re.split(r"[:;(]", other)[0].strip()[:60]
    return ""


def scan_addresses(texts, functions):
    pieces = collections.defaultdict(set)
    names = collections.defaultdict(collections.Counter)
    phrases = collections.defaultdict(collections.Counter)
    readings = collections.defaultdict(set)
    for number, text in texts.items():
        for line in text.split("\n"):
            for m in ADDRESS.finditer(line):
                address = int(m.group(1), 16)
                if address in functions or address in NOT_DATA or NO_DATA_FROM <= address < NO_DATA_TO:
                    continue
                pieces[address].add(number)
                for n in names_near(line, m.start(), m.end()):
                    names[address][n] += 1
                if line.lstrip().startswith("|"):
                    cells = cells_of(line)
                    at = next((i for i, c in enumerate(cells) if m.group(0).lower() in c.lower()), None)
                    if at is not None and (at + 1 < len(cells)) and ADDRESS.fullmatch(cells[at].strip()):
                        reading = reading_of(cells[at + 1])
                        if reading:
                            readings[address].add(reading)
                    phrase = table_phrase(line, m.group(0))
                    weight = 3
                else:
                    after = re.match(r"\s*\(([^()]{1,20})\)", line[m.end():])
                    before = re.search(r"\bthe\s+(\w+)\s+at\s+$", line[:m.start()])
                    for found in (after, before):
                        reading = reading_of(found.group(1)) if found else None
                        if reading:
                            readings[address].add(reading)
                    phrase = prose_phrase(line, m.start(), m.end())
                    weight = 1
                if phrase and usable_phrase(phrase):
                    phrases[address][phrase] += weight
    rows = []
    for address in sorted(pieces):
        if len(pieces[address]) < 2:
            continue
        rows.append((f"0x{address:08X}", sorted(pieces[address]), sorted(readings[address]),
                     [n for n, _ in names[address].most_common()],
                     [p for p, _ in phrases[address].most_common(2)]))
    return rows


# ---------------------------------------------------------------------------
# Record tables

def parts_of(text):
    parts = {}
    for section in re.split(r"(?m)^(?=# )", text):
        m = re.match(r"# Part (\d+\.\d+):", section)
        if m:
            parts[m.group(1)] = section
    return parts


def tables_of(section):
    """(caption, header cells, rows of cells) of every Markdown table of a section."""
    lines = section.split("\n")
    i = 0
    while i < len(lines):
        if lines[i].startswith("|") and i + 1 < len(lines) and TABLE_SEPARATOR.match(lines[i + 1]):
            header = [c.lower() for c in cells_of(lines[i])]
            j = i + 2
            rows = []
            while j < len(lines) and lines[j].startswith("|"):
                rows.append(cells_of(lines[j]))
                j += 1
            caption = ""
            for k in range(i - 1, max(i - 6, -1), -1):
                if lines[k].strip():
                    caption = lines[k].strip()
                    break
            yield caption, header, rows
            i = j
        else:
            i += 1


def offsets_in(cell):
    """Byte offsets a table cell gives: +0x10, 0x0A-0x1B (its start), +0x08, +0x0C."""
    cell = re.sub(r"\(.*?\)", "", cell)
    # The end of a range is no field of its own.
    cell = re.sub(r"(0x[0-9A-Fa-f]+)\s*(?:-|–|\.\.|to)\s*\+?0x[0-9A-Fa-f]+", r"\1", cell)
    found = []
    for m in OFFSET.finditer(cell):
        value = int(m.group(1), 16) if m.group(1) is not None else int(m.group(2))
        found.append(value)
    return found


def component(meaning, index, count):
    """The words of a meaning that name component `index` of `count`: "position x, y, z"
    gives "position y" for the second of three offsets."""
    head = re.split(r"[:;]", re.sub(r"\(.*?\)", "", meaning))[0].strip()
    head = re.sub(r"^(?:[us](?:8|16|32)|f32)\b,?\s*", "", head)
    if count > 1:
        items = [i.strip() for i in re.split(r",\s*|\s+and\s+", head) if i.strip()]
        if len(items) == count:
            words = items[0].split()
            prefix = " ".join(words[:-1]) if len(words) > 1 and all(len(i.split()) == 1 for i in items[1:]) else ""
            return f"{prefix} {items[index]}".strip()[:60] if index else items[0][:60]
    return head[:60]


def scan_records(texts):
    rows = collections.OrderedDict()
    used = set()
    for number, text in texts.items():
        parts = parts_of(text)
        for index, (group, caption_pattern, record) in enumerate(RECORD_TABLES):
            if int(group.split(".")[0]) != number + 6:
                continue
            section = parts.get(group)
            if section is None:
                sys.exit(f"group {group} is missing from the description {number:02d}")
            for caption, header, table in tables_of(section):
                if not header or "offset" not in header[0] or not re.search(caption_pattern, caption):
                    continue
                used.add(index)
                width_column = next((i for i, h in enumerate(header) if h.startswith("width")), None)
                for cells in table:
                    width = cells[width_column] if width_column is not None and width_column < len(cells) else ""
                    column = width_column + 1 if width_column is not None else 1
                    meaning = cells[column] if column < len(cells) else ""
                    if not width:
                        lead = re.match(r"(?:[us](?:8|16|32)|f32)\b", meaning)
                        width = lead.group(0) if lead else ""
                    offsets = offsets_in(cells[0])
                    for index, offset in enumerate(offsets):
                        key = (record, offset)
                        entry = rows.setdefault(key, [set(), collections.Counter(), collections.Counter()])
                        entry[0].add(number)
                        if width:
                            entry[1][width] += 1
                        name = NAME.search(meaning)
                        phrase = name.group(1) if name else component(meaning, index, len(offsets))
                        if "Part" not in phrase:
                            entry[2][phrase] += 1
    for index, (group, caption_pattern, _) in enumerate(RECORD_TABLES):
        if index not in used:
            sys.exit(f"no offset table of group {group} has a caption matching {caption_pattern!r}")
    return [(f"{record}+0x{offset:03X}", sorted(e[0]), [w for w, _ in e[1].most_common()],
             [n for n, _ in e[2].most_common(3)]) for (record, offset), e in sorted(rows.items())]


def scan(argv):
    if not argv:
        sys.exit(__doc__)
    docs = argv[0]
    out = argv[1] if len(argv) > 1 else DATA
    texts = {}
    for number in range(FIRST_DOC, LAST_DOC + 1):
        with open(doc_path(docs, number)) as f:
            texts[number] = f.read()
    functions = function_addresses(texts.values())
    addresses = scan_addresses(texts, functions)
    fields = scan_records(texts)
    with open(out, "w") as f:
        f.write("# Data named by more than one game-code description, and the fields of the shared\n"
                "# records. Written by records.py scan; records.py check reads it.\n")
        f.write("key\tdocuments\twidths\tnames\tsaid\n")
        for key, pieces, readings, names, said in addresses:
            f.write(f"{key}\t{','.join(f'{p:02d}' for p in pieces)}\t{' / '.join(readings) or '-'}\t"
                    f"{', '.join(names) or '-'}\t{' / '.join(said) or '-'}\n")
        for key, pieces, widths, said in fields:
            f.write(f"{key}\t{','.join(f'{p:02d}' for p in pieces)}\t{' / '.join(widths) or '-'}\t-\t"
                    f"{' / '.join(said) or '-'}\n")
    print(f"{len(addresses)} shared addresses and {len(fields)} record fields written to {out}")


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
            key, pieces = line.split("\t")[:2]
            m = re.fullmatch(r"0x([0-9A-F]{8})", key)
            if m:
                total_addresses += 1
                if int(m.group(1), 16) not in addresses:
                    print(f"{key} (descriptions {pieces}) has no name in {os.path.basename(header)}")
                    missing += 1
                continue
            record, offset = key.split("+")
            total_fields += 1
            if int(offset, 16) not in offsets.get(record, ()):
                print(f"{record} +{offset} (descriptions {pieces}) has no field in {os.path.basename(header)}")
                missing += 1
    if missing:
        sys.exit(f"{missing} shared names missing")
    print(f"{total_addresses} shared addresses and {total_fields} record fields named")


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("scan", "check"):
        sys.exit(__doc__)
    {"scan": scan, "check": check}[sys.argv[1]](sys.argv[2:])


if __name__ == "__main__":
    main()
