#!/usr/bin/env python3
"""Function manifest of the recompiled game code.

  check MANIFEST [--rows FILE] [--interfaces FILE]
                        check counts, duplicates, section bounds and that every function
                        sits in the group that MANIFEST/group_interfaces.tsv (or the
                        --interfaces FILE) gives it, the group whose unit defines it; the
                        rows of the --rows FILE replace the manifest rows of the same
                        function (to try a change, and for the tool's tests)
  generate MANIFEST OUT SOURCE...
                        write the declarations header, the section tables, the callee
                        slots, the entry forwarder of every patch function (which the
                        tables and callee slots name) with the forwarder-to-body table,
                        and a stub for every function no source defines
  unwritten MANIFEST SOURCE_ROOT [-v] [--groups [G1,G2,...]]
                        print how many game functions are still unwritten; -v names
                        them, --groups names them per group (all groups, or the listed
                        ones). Only the folders the build compiles count (patch/, menu/,
                        main0/ .. main9/ under SOURCE_ROOT); a .cpp elsewhere under it is
                        an error. Comments and #if 0 blocks define nothing.
  calls MANIFEST SOURCE_ROOT [--tables FILE] [--report] [--from F1,F2,...] [-v]
                        check that every call of a written function lands on a written
                        function: its direct calls (GVDA_CALL, callee slots), the game
                        addresses of functions it names (indirect calls, thread entries,
                        address tables) and, for a dispatcher of a function-pointer table
                        of the game's data (MANIFEST/function_tables.tsv, or the --tables
                        FILE), every handler the table holds. A call that lands on an
                        unwritten function is a gap: the check names each one and fails;
                        --report lists them per group of the callee and succeeds (while
                        units are still open). --from also lists what the functions given
                        reach, and the unwritten functions on that road; -v names every
                        gap's callers.
"""

import collections
import os
import re
import sys

# ---------------------------------------------------------------------------
# Sections and counts

SEGMENTS = {
    # name: (rom, ram, size, expected function entries, section index)
    "main": (0x1000, 0x80246000, 0xF4580, 3464, 0),
    "engine": (0xF5580, 0x80378800, 0x13490, 284, 1),
    "menu": (0x21F4C0, 0x8016F000, 0x4A9E0, 699, 2),
}
PATCH_SEGMENTS = {
    "patch_a": (0x0, 0x80801000, 0x1860, 18, 1),
    "patch_b": (0x1860, 0x80802860, 0xDAAC, 133, 2),
}
MENU_CODE_END = 0x801A7830

# Manifest tables: file stem, subsystem numbers of its groups, functions it holds.
TABLES = [
    ("10_patch", (10,), 151),
    ("11_menu", (11,), 584),
    ("12_main1", (12,), 568),
    ("13_main2", (13,), 616),
    ("14_main3", (14,), 589),
    ("15_main4", (15,), 598),
    ("16_main5", (16,), 554),
    ("17_18_main6_7", (17, 18), 751),
]
OS_TABLE = "os"
OS_COUNT = 54

COLUMNS = ["vram", "name", "segment", "group", "kind", "size", "size_from", "replaces"]
KINDS = ("game", "patch-new", "patch-replacement", "os")


def segment_of(vram):
    for name, (_, ram, size, _, _) in list(SEGMENTS.items()) + list(PATCH_SEGMENTS.items()):
        if ram <= vram < ram + size:
            return name
    return None


# ---------------------------------------------------------------------------
# Manifest files

def read_tsv(path, columns):
    """The rows of a tab-separated table whose first line that is neither empty nor a comment
    names `columns`, each a dict by column."""
    rows = []
    with open(path) as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                if header != columns:
                    sys.exit(f"{path}: unexpected columns {header}")
                continue
            rows.append(dict(zip(header, cells)))
    return rows


def read_table(path):
    rows = []
    for row in read_tsv(path, COLUMNS):
        row["vram"] = int(row["vram"], 16)
        row["size"] = int(row["size"])
        row["replaces"] = int(row["replaces"], 16) if row["replaces"] != "-" else None
        rows.append(row)
    return rows


def read_manifest(mdir):
    tables = collections.OrderedDict()
    for stem, _, _ in TABLES:
        tables[stem] = read_table(os.path.join(mdir, stem + ".tsv"))
    tables[OS_TABLE] = read_table(os.path.join(mdir, OS_TABLE + ".tsv"))
    return tables


# ---------------------------------------------------------------------------
# The group of each function

GROUP_INTERFACES = "group_interfaces.tsv"


def read_group_interfaces(path):
    """{function name: sorted list of the groups that the table gives it}."""
    parts = collections.defaultdict(set)
    with open(path) as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                if header != ["group", "name"]:
                    sys.exit(f"{path}: unexpected columns {header}")
                continue
            parts[cells[1]].add(cells[0])
    return {n: sorted(p, key=lambda g: tuple(int(x) for x in g.split("."))) for n, p in parts.items()}


def group_problems(tables, listed):
    """Every function whose group is not the group that lists it, or that two groups list.

    Groups 10.N list the patch functions, groups 11.N to 18.N the game functions."""
    problems = []
    for stem, rows in tables.items():
        if stem == OS_TABLE:
            continue
        for r in rows:
            parts = listed.get(r["name"], [])
            patch = r["kind"] != "game"
            parts = [p for p in parts if (p.split(".")[0] == "10") == patch]
            if len(parts) > 1:
                problems.append(f"{r['name']}: listed by groups {' and '.join(parts)}; "
                                f"one group defines a function (the manifest has {r['group']})")
            elif parts and parts[0] != r["group"]:
                problems.append(f"{r['name']}: group {r['group']} in {stem}.tsv, "
                                f"but {GROUP_INTERFACES} gives it to group {parts[0]}: move it to {parts[0]}")
    return problems


# ---------------------------------------------------------------------------
# check

def section_entries(tables):
    """{segment: [(offset, host name, rom size)]} in address order."""
    entries = collections.defaultdict(list)
    game_sizes = {}
    for stem, rows in tables.items():
        for r in rows:
            if r["kind"] in ("game", "os"):
                seg = r["segment"]
                entries[seg].append((r["vram"] - SEGMENTS[seg][1], r["name"], r["size"]))
            else:
                seg = r["segment"]
                entries[seg].append((r["vram"] - PATCH_SEGMENTS[seg][1], r["name"], r["size"]))
    # The game's entry of a replaced function keeps the game's size and runs the patch.
    gaps = {}
    for rows in tables.values():
        for r in rows:
            if r["kind"] == "patch-replacement":
                gaps[r["replaces"]] = r
    all_rows = [dict(r) for rows in tables.values() for r in rows]
    starts = collections.defaultdict(set)
    for r in all_rows:
        if r["kind"] in ("game", "os"):
            starts[r["segment"]].add(r["vram"])
    for vram in gaps:
        starts[segment_of(vram)].add(vram)
    for vram, r in gaps.items():
        seg = segment_of(vram)
        _, ram, size, _, _ = SEGMENTS[seg]
        end = MENU_CODE_END if seg == "menu" else ram + size
        later = [s for s in starts[seg] if s > vram]
        entries[seg].append((vram - ram, r["name"], (min(later) if later else end) - vram))
        game_sizes[vram] = entries[seg][-1][2]
    for seg in entries:
        entries[seg].sort()
    return entries


def replace_rows(tables, path):
    """The rows of the table at path take the place of the manifest rows of the same name."""
    new = {r["name"]: r for r in read_table(path)}
    for stem, rows in tables.items():
        for i, r in enumerate(rows):
            if r["name"] in new:
                rows[i] = new.pop(r["name"])
    if new:
        sys.exit(f"{path}: {', '.join(sorted(new))} not in the manifest")


def check(mdir, rows_file=None, iface=None):
    tables = read_manifest(mdir)
    if rows_file:
        replace_rows(tables, rows_file)
    problems = []
    subsystems = {stem: subs for stem, subs, _ in TABLES}
    for stem, rows in tables.items():
        for r in rows:
            if stem in subsystems and int(r["group"].split(".")[0]) not in subsystems[stem]:
                problems.append(f"{r['name']}: group {r['group']} is not a group of {stem}.tsv")
    iface = iface or os.path.join(mdir, GROUP_INTERFACES)
    if not os.path.exists(iface):
        problems.append(f"{iface} missing (it gives the group of every function)")
    else:
        problems += group_problems(tables, read_group_interfaces(iface))
    for stem, _, count in TABLES:
        if len(tables[stem]) != count:
            problems.append(f"{stem}: {len(tables[stem])} functions, expected {count}")
    if len(tables[OS_TABLE]) != OS_COUNT:
        problems.append(f"os: {len(tables[OS_TABLE])} replacements, expected {OS_COUNT}")
    seen = {}
    for stem, rows in tables.items():
        for r in rows:
            if r["kind"] not in KINDS:
                problems.append(f"{r['name']}: unknown kind {r['kind']}")
            if r["vram"] in seen:
                problems.append(f"{r['vram']:08X} in {stem} and {seen[r['vram']]}")
            seen[r["vram"]] = stem
            if segment_of(r["vram"]) != r["segment"]:
                problems.append(f"{r['name']}: 0x{r['vram']:08X} not in section {r['segment']}")
            if r["replaces"] is not None and segment_of(r["replaces"]) not in SEGMENTS:
                problems.append(f"{r['name']}: replaced address outside the game sections")
    entries = section_entries(tables)
    for seg, (_, _, size, count, _) in list(SEGMENTS.items()) + list(PATCH_SEGMENTS.items()):
        if len(entries[seg]) != count:
            problems.append(f"section {seg}: {len(entries[seg])} entries, expected {count}")
        for off, name, _ in entries[seg]:
            if off >= size:
                problems.append(f"section {seg}: {name} at offset 0x{off:X} past the end")
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print("manifest consistent")


# ---------------------------------------------------------------------------
# generate / unwritten

DEFINITION = re.compile(r"\bGVDA_FUNC\(\s*([A-Za-z_][A-Za-z_0-9]*)\s*\)")


def host_functions(tables):
    """Every host function of the game code (game and patch), in address order."""
    names = []
    seen = set()
    for stem, rows in tables.items():
        if stem == OS_TABLE:
            continue
        for r in rows:
            if r["name"] not in seen:
                seen.add(r["name"])
                names.append((r["vram"], r["name"]))
    return [n for _, n in sorted(names)]


def patch_functions(tables):
    """Host names of the patch functions (new ones and replacements), in address order."""
    rows = [r for stem, rows in tables.items() for r in rows if r["kind"].startswith("patch-")]
    return [r["name"] for r in sorted(rows, key=lambda r: r["vram"])]


def strip_comments(text):
    """The source with comments blanked (line breaks kept); string and character
    literals are blanked too, so that nothing inside one counts as code."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            # a backslash at the end of the line continues the comment
            while j < n and j > 0 and text[j - 1] == "\\":
                k = text.find("\n", j + 1)
                j = n if k < 0 else k
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "'" and i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_") and \
                re.match(r"[0-9A-Za-z]", text[i + 1:i + 2]) and re.search(r"\b[0-9][0-9A-Za-z']*$", text[max(0, i - 24):i]):
            out.append(c)     # a digit separator: 0x8000'0000
            i += 1
        elif c in "\"'":
            m = re.match(r'R"([^(\s]*)\(', text[i:]) if c == '"' and i > 0 and text[i - 1] == "R" else None
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                j = n if end < 0 else end + len(m.group(1)) + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                j = min(j + 1, n)
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + (text[j - 1] if j - 1 > i else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def live_code(text):
    """The code the compiler sees of a source: no comments, no #if 0 blocks (and no
    #else of an #if 1); a condition the tool cannot decide keeps every branch."""
    def value(cond):
        cond = cond.strip()
        while cond.startswith("(") and cond.endswith(")"):
            cond = cond[1:-1].strip()
        return {"0": False, "false": False, "1": True, "true": True}.get(cond)

    out = []
    stack = []   # per open conditional: [this branch dead, an earlier branch known taken, outer dead]
    for line in strip_comments(text).split("\n"):
        d = re.match(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$", line)
        if d:
            kind, cond = d.group(1), d.group(2)
            outer = any(e[0] or e[2] for e in stack)
            if kind in ("if", "ifdef", "ifndef"):
                v = value(cond) if kind == "if" else None
                stack.append([v is False, v is True, outer])
            elif stack and kind == "elif":
                e = stack[-1]
                v = value(cond)
                e[0] = e[1] or v is False
                e[1] = e[1] or v is True
            elif stack and kind == "else":
                e = stack[-1]
                e[0] = e[1]
                e[1] = True
            elif stack and kind == "endif":
                stack.pop()
            out.append("")
            continue
        out.append("" if any(e[0] or e[2] for e in stack) else line)
    return "\n".join(out)


def written_functions(sources):
    found = collections.defaultdict(list)
    for path in sources:
        with open(path) as f:
            for m in DEFINITION.finditer(live_code(f.read())):
                found[m.group(1)].append(path)
    return found


def generate(mdir, out, sources):
    tables = read_manifest(mdir)
    funcs = host_functions(tables)
    known = set(funcs)
    found = written_functions(sources)
    for name, paths in found.items():
        if name not in known:
            sys.exit(f"{paths[0]}: {name} is not a game function of the manifest")
        if len(paths) > 1:
            sys.exit(f"{name} defined twice: {', '.join(paths)}")
    os_names = [r["name"] for r in tables[OS_TABLE]] + ["__ll_lshift_velkor", "osMotorInit_velkor",
                                                         "osMotorStart_velkor", "osMotorStop_velkor"]
    callables = funcs + os_names
    patch_funcs = patch_functions(tables)
    forwarded = set(patch_funcs)

    def host(n):
        """What the tables and callee slots name: a patch function's forwarder, else the function."""
        return f"{n}_entry" if n in forwarded else n
    os.makedirs(os.path.join(out, "include", "gvda"), exist_ok=True)

    def write_if_changed(path, text):
        if os.path.exists(path) and open(path).read() == text:
            return
        with open(path, "w") as f:
            f.write(text)

    h = ["// Generated from the function manifest; do not edit.", "#pragma once",
         '#include "velkor/recomp.h"', "", "#include <cstddef>", "#include <cstdint>", "",
         'extern "C" {']
    h += [f"velkor_func_t {n};" for n in callables]
    h += [f"velkor_func_t {n}_entry;" for n in patch_funcs]
    h += ["}", "", "namespace gvda::fn {", "", "/// Callee slot of every game function and OS replacement.",
          "enum Id : uint16_t {"]
    h += [f"    {n}," for n in callables]
    h += ["    count", "};", "", "} // namespace gvda::fn", "",
          "namespace gvda::generated {", "",
          f"constexpr size_t num_game_functions = {len(funcs)};",
          "",
          "} // namespace gvda::generated", ""]
    write_if_changed(os.path.join(out, "include", "gvda", "functions.h"), "\n".join(h))

    c = ["// Generated from the function manifest; do not edit.", '#include "gvda/functions.h"',
         '#include "gvda/game.h"', '#include "gvda/generated.h"', '#include "gvda/manifest.h"', '#include "velkor/os_replacements.h"', '#include "velkor/sections.h"', "", "#include <iterator>", "",
         "namespace gvda {", "", "velkor_func_t* callee_slots[fn::count] = {"]
    c += [f"    {host(n)}," for n in callables]
    c += ["};", "", "} // namespace gvda", "", "namespace {", "",
          "// Links the runtime's OS replacements, whose definitions replace the fallbacks.",
          "[[gnu::used]] const auto keep_os_replacements = &velkor::os_replacements;", ""]
    entries = section_entries(tables)
    for seg in list(SEGMENTS) + list(PATCH_SEGMENTS):
        c.append(f"velkor::FuncEntry funcs_{seg}[] = {{")
        c += [f"    {{{host(n)}, 0x{off:X}, {size}}}," for off, n, size in entries[seg]]
        c.append("};")
    c += ["", "velkor::SectionTableEntry game_sections[] = {"]
    for seg, (rom, ram, size, _, index) in SEGMENTS.items():
        c.append(f"    {{0x{rom:X}, 0x{ram:X}, 0x{size:X}, 0, funcs_{seg}, std::size(funcs_{seg}), nullptr, 0, {index}}},")
    c += ["};", "", "velkor::SectionTableEntry patch_sections[] = {"]
    for seg, (rom, ram, size, _, index) in PATCH_SEGMENTS.items():
        c.append(f"    {{0x{rom:X}, 0x{ram:X}, 0x{size:X}, 0, funcs_{seg}, std::size(funcs_{seg}), nullptr, 0, {index}}},")
    c += ["};", "", "constexpr gvda::manifest::Entry manifest_entries[] = {"]
    kinds = {"game": "Game", "patch-new": "PatchNew", "patch-replacement": "PatchReplacement", "os": "Os"}
    segs = {"main": "Main", "engine": "Engine", "menu": "Menu", "patch_a": "PatchA", "patch_b": "PatchB"}
    for stem, rows in tables.items():
        for r in rows:
            repl = f"0x{r['replaces']:08X}" if r["replaces"] is not None else "0"
            c.append(f'    {{0x{r["vram"]:08X}, "{r["name"]}", gvda::manifest::Segment::{segs[r["segment"]]}, '
                     f'"{r["group"]}", gvda::manifest::Kind::{kinds[r["kind"]]}, {r["size"]}, '
                     f'{"true" if r["size_from"] == "mips" else "false"}, {repl}, "{stem}"}},')
    c += ["};", "", "} // namespace", "", "namespace gvda::generated {", "",
          "const char* const callee_names[fn::count] = {"]
    c += [f'    "{n}",' for n in callables]
    c += ["};", "",
          "velkor::SectionTableEntry* const section_table = game_sections;",
          "const size_t section_table_size = std::size(game_sections);",
          "const size_t num_sections = std::size(game_sections);",
          "velkor::SectionTableEntry* const patch_section_table = patch_sections;",
          "const size_t patch_section_table_size = std::size(patch_sections);", "",
          "} // namespace gvda::generated", "",
          "namespace gvda::manifest {", "",
          "std::span<const Entry> entries() { return manifest_entries; }", "",
          "} // namespace gvda::manifest", ""]
    write_if_changed(os.path.join(out, "tables.cpp"), "\n".join(c))

    e = ["// Generated from the function manifest; do not edit.",
         "// The entry of every patch function: a tail call of its body, on a 16-byte boundary of",
         "// its own, so that a hook can be put over the entry while the body stays callable.",
         '#include "gvda/functions.h"', '#include "gvda/generated.h"', "", "#include <iterator>", "",
         "#define GVDA_PATCH_ENTRY(name) \\",
         "    [[gnu::noipa, gnu::aligned(16)]] void name##_entry(uint8_t* rdram, velkor_context* ctx) { name(rdram, ctx); }",
         "", 'extern "C" {']
    e += [f"GVDA_PATCH_ENTRY({n})" for n in patch_funcs]
    e += ["}", "", "namespace gvda::generated {", "", "const velkor::PatchForwarder patch_forwarders[] = {"]
    e += [f"    {{{n}_entry, {n}}}," for n in patch_funcs]
    e += ["};", "const size_t num_patch_forwarders = std::size(patch_forwarders);", "",
          "} // namespace gvda::generated", ""]
    write_if_changed(os.path.join(out, "patch_entries.cpp"), "\n".join(e))

    s = ["// Generated: a stub for every game function that no source defines yet.",
         '#include "gvda/game.h"', '#include "gvda/generated.h"', "", 'extern "C" {']
    for n in funcs:
        if n not in found:
            s.append(f'void {n}(uint8_t* rdram, velkor_context* ctx) {{ gvda::unwritten_function(rdram, ctx, "{n}"); }}')
    s += ["}", "", "namespace gvda::generated {", "", "const char* const unwritten_functions[] = {"]
    s += [f'    "{n}",' for n in funcs if n not in found]
    s += ["    nullptr,", "};", f"const size_t num_unwritten_functions = {len(known - set(found))};", "",
          "} // namespace gvda::generated", ""]
    write_if_changed(os.path.join(out, "stubs.cpp"), "\n".join(s))



# The folders of generated/ whose sources the build compiles (generated/CMakeLists.txt
# globs patch/, menu/ and main[0-9]/, each with its subfolders), and the folders of
# runtime and tool code that are not game functions.
COMPILED_FOLDER = re.compile(r"^(?:patch|menu|main[0-9])$")
OTHER_FOLDERS = ("src", "rsp", "include", "tools", "manifest")


def game_sources(root):
    """(sources the build compiles, .cpp files under root that it does not)."""
    compiled, stray = [], []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        if rel == ".":
            dirnames[:] = [d for d in dirnames if d not in OTHER_FOLDERS]
        cpps = [os.path.join(dirpath, f) for f in filenames if f.endswith(".cpp")]
        (compiled if COMPILED_FOLDER.match(top) else stray).extend(cpps)
    return sorted(compiled), sorted(stray)


def group_key(g):
    return tuple(int(x) if x.isdigit() else 0 for x in g.split("."))


def unwritten(mdir, root, verbose, groups):
    tables = read_manifest(mdir)
    funcs = host_functions(tables)
    sources, stray = game_sources(root)
    found = written_functions(sources)
    missing = [n for n in funcs if n not in found]
    if verbose:
        for n in missing:
            print(n)
    if groups is not None:
        group_of = {}
        for stem, rows in tables.items():
            if stem != OS_TABLE:
                for r in rows:
                    group_of.setdefault(r["name"], r["group"])
        members = collections.defaultdict(list)
        for n in funcs:
            members[group_of[n]].append(n)
        if groups:
            unknown = [g for g in groups if g not in members]
            if unknown:
                sys.exit(f"no function of the manifest is in group {', '.join(unknown)}")
            wanted = groups
        else:
            wanted = sorted((g for g in members if any(n not in found for n in members[g])), key=group_key)
        for g in wanted:
            left = [n for n in members[g] if n not in found]
            print(f"{g} ({len(left)} of {len(members[g])} unwritten):{''.join(' ' + n for n in left)}")
    print(f"{len(missing)} of {len(funcs)} game functions unwritten")
    for path in stray:
        print(f"error: {path} is outside the folders the build compiles (patch/, menu/, main1/ .. main7/); "
              f"its functions count as unwritten", file=sys.stderr)
    if stray:
        sys.exit(1)


# ---------------------------------------------------------------------------
# calls: every call of a written function lands on a written function

FUNCTION_TABLES = "function_tables.tsv"
CALLEE_REF = re.compile(r"\bGVDA_CALL\(\s*([A-Za-z_]\w*)\s*\)|\bfn::([A-Za-z_]\w*)")
HEX_WORD = re.compile(r"\b0[xX]((?:[0-9A-Fa-f]'?){8})(?![0-9A-Za-z_'])")
CONSTANT = re.compile(r"\bconstexpr\s+(?:const\s+)?(?:uint32_t|int32_t|auto)\s+([A-Za-z_]\w*)\s*=\s*"
                      r"0[xX]((?:[0-9A-Fa-f]'?)+)[uU]?\s*;")
GLOBAL_REF = re.compile(r"\bglobal::([A-Za-z_]\w*)")
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+\.h)"', re.M)
HELPER_HEAD = re.compile(r"\b([A-Za-z_]\w*)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*|noexcept\s*|->\s*[\w:<>\s*&]+)*$")
GAME_HEAD = re.compile(r"\bGVDA_FUNC\(\s*([A-Za-z_]\w*)\s*\)\s*$")
SCOPE_HEAD = re.compile(r'(?:\bnamespace\b[\w:\s]*|\bextern\s+"C"\s*)$')


def matching_brace(code, i):
    """The index of the brace that closes the one at i (the end of the code when none does)."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == "{":
            depth += 1
        elif code[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(code) - 1


TYPE_DECL = re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)")
DECL_NAME = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(?:=|\{|;|$)")


def declared_name(text):
    """The name a namespace-scope declaration declares, or None (using-directives and the like)."""
    t = text.strip()
    if not t or t.startswith("using ") or t.startswith("#") or t.startswith("static_assert"):
        return None
    m = TYPE_DECL.match(t)
    if m:
        return m.group(1)
    head = t.split("=", 1)[0] + ("=" if "=" in t else "")
    m = DECL_NAME.search(head)
    return m.group(1) if m else None


def top_level_blocks(code):
    """[(kind, name, text)] of live code: kind "game" for a GVDA_FUNC, "helper" for any other
    function defined at namespace scope and for every other declaration there (constants,
    tables, records with their members), named by what it declares."""
    blocks = []
    start = i = 0

    def declaration(text):
        name = declared_name(text)
        if name:
            blocks.append(("helper", name, text))

    while i < len(code):
        c = code[i]
        if c == ";":
            declaration(code[start:i + 1])
            start = i + 1
        elif c == "}":      # the end of a namespace
            start = i + 1
        elif c == "{":
            head = code[start:i].strip()
            if SCOPE_HEAD.search(head):
                start = i + 1
            else:
                end = matching_brace(code, i)
                m = GAME_HEAD.search(head)
                h = HELPER_HEAD.search(head) if not m and "=" not in head else None
                if m:
                    blocks.append(("game", m.group(1), code[i:end + 1]))
                    start = end + 1
                elif h:
                    blocks.append(("helper", h.group(1), code[i:end + 1]))
                    start = end + 1
                # a record or an initialiser: the declaration goes on to its ';'
                i = end
        i += 1
    declaration(code[start:])
    return blocks


def read_function_tables(path):
    """[(table address, dispatcher, handler)] of the function-pointer tables file."""
    return [(int(r["table"], 16), r["dispatcher"], r["handler"])
            for r in read_tsv(path, ["table", "dispatcher", "handler"])]


def global_constants(root):
    """{name: value} of the addresses that gvda/records.h names in namespace global."""
    path = os.path.join(root, "include", "gvda", "records.h")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        code = live_code(f.read())
    m = re.search(r"\bnamespace\s+global\s*\{", code)
    if not m:
        return {}
    body = code[m.end() - 1:matching_brace(code, m.end() - 1)]
    return {n: int(v.replace("'", ""), 16) for n, v in CONSTANT.findall(body)}


def call_graph(tables, root):
    """The graph of the written functions: {node: set of (kind, target)}, where a node is a game
    function or (file, name) for a helper or another declaration of a file's namespace scope;
    kind is "call" for a direct call, "address" for a function's game address named in code,
    "helper" for a use of a helper or declaration. Also {function: file} of the written
    functions."""
    starts = {}
    for stem, rows in tables.items():
        if stem == OS_TABLE:
            continue
        for r in rows:
            starts[r["vram"]] = r["name"]
            if r["replaces"] is not None:
                starts[r["replaces"]] = r["name"]
    known = set(host_functions(tables))
    globals_ = global_constants(root)
    sources, _ = game_sources(root)
    edges = collections.defaultdict(set)
    defined = {}
    for path in sources:
        with open(path) as f:
            text = f.read()
        code = live_code(text)
        parts = [code]
        for inc in LOCAL_INCLUDE.findall(code):
            header = os.path.join(os.path.dirname(path), inc)
            if os.path.exists(header):
                with open(header) as f:
                    parts.insert(0, live_code(f.read()))
        code = "\n".join(parts)
        constants = {n: int(v.replace("'", ""), 16) for n, v in CONSTANT.findall(code)}
        blocks = top_level_blocks(code)
        rel = os.path.relpath(path, root)
        helpers = {name for kind, name, _ in blocks if kind == "helper"}

        def refs(node, body):
            out = edges[node]
            for a, b in CALLEE_REF.findall(body):
                name = a or b
                if name in known:
                    out.add(("call", name))
            values = [int(v.replace("'", ""), 16) for v in HEX_WORD.findall(body)]
            values += [v for n, v in constants.items() if re.search(r"(?<![\w:])" + re.escape(n) + r"\b", body)]
            values += [globals_[n] for n in GLOBAL_REF.findall(body) if n in globals_]
            for v in values:
                if v in starts:
                    out.add(("address", starts[v]))
            for h in helpers:
                if (rel, h) != node and re.search(r"(?<![\w:.>])" + re.escape(h) + r"\b", body):
                    out.add(("helper", (rel, h)))

        for kind, name, body in blocks:
            if kind == "game":
                if name in known and path.endswith(".cpp"):
                    defined.setdefault(name, rel)
                refs(name, body)
            else:
                refs((rel, name), body)
    for node in list(edges):
        if isinstance(node, str) and node not in defined:
            del edges[node]    # a definition in a header only: not what the build compiles
    return edges, defined


def reached_functions(edges, node, memo):
    """The game functions node calls or names, through its helpers and file scope."""
    if node in memo:
        return memo[node]
    memo[node] = set()
    out = set()
    for kind, target in edges.get(node, ()):
        if kind == "helper":
            out |= reached_functions(edges, target, memo)
        else:
            out.add((kind, target))
    memo[node] = out
    return out


def calls(mdir, root, tables_file, report, roots, verbose):
    tables = read_manifest(mdir)
    funcs = host_functions(tables)
    known = set(funcs)
    group_of = {}
    for stem, rows in tables.items():
        if stem != OS_TABLE:
            for r in rows:
                group_of.setdefault(r["name"], r["group"])
    edges, defined = call_graph(tables, root)
    sources, stray = game_sources(root)
    written = set(written_functions(sources))
    problems = []
    dispatch = collections.defaultdict(list)
    tables_file = tables_file or os.path.join(mdir, FUNCTION_TABLES)
    if os.path.exists(tables_file):
        for table, dispatcher, handler in read_function_tables(tables_file):
            for n in (dispatcher, handler):
                if n not in known:
                    problems.append(f"{tables_file}: {n} (table 0x{table:08X}) is not a function of the manifest")
            dispatch[dispatcher].append((table, handler))
    memo = {}
    callees = {}    # written function -> {(how, target)}
    for f in sorted(written):
        out = set(reached_functions(edges, f, memo)) if f in defined else set()
        for table, handler in dispatch.get(f, ()):
            out.add((f"table 0x{table:08X}", handler))
        out.discard(("address", f))
        callees[f] = out
    gaps = collections.defaultdict(set)    # unwritten callee -> {(caller, how)}
    count = 0
    for f, out in callees.items():
        for how, target in out:
            count += 1
            if target in known and target not in written:
                gaps[target].add((f, how))
    calls_to_gaps = sum(len(v) for v in gaps.values())
    print(f"call graph: {len(written)} written functions, {count} calls and function addresses; "
          f"{calls_to_gaps} land on {len(gaps)} unwritten functions")
    by_group = collections.defaultdict(list)
    for target in gaps:
        by_group[group_of[target]].append(target)
    for g in sorted(by_group, key=group_key):
        names = sorted(by_group[g], key=lambda n: (-len(gaps[n]), n))
        callers = {c for n in names for c, _ in gaps[n]}
        print(f"{g}: {len(names)} unwritten, reached by {len(callers)} written functions:"
              + "".join(f" {n} ({len(gaps[n])})" for n in names))
        if verbose or not report:
            for n in names:
                for c, how in sorted(gaps[n]):
                    print(f"  gap: {c} ({group_of[c]}) -> {n} ({how})")
    if roots:
        for r in roots:
            if r not in known:
                sys.exit(f"{r} is not a function of the manifest")
        seen, todo, frontier = set(roots), list(roots), set()
        while todo:
            f = todo.pop()
            if f not in written:
                frontier.add(f)
                continue
            for _, target in callees.get(f, ()):
                if target in known and target not in seen:
                    seen.add(target)
                    todo.append(target)
        print(f"from {', '.join(roots)}: {len(seen)} functions reached, {len(seen) - len(frontier)} written, "
              f"{len(frontier)} unwritten:" + "".join(f" {n} ({group_of[n]})" for n in sorted(frontier)))
    for p in problems:
        print(f"error: {p}")
    for path in stray:
        print(f"error: {path} is outside the folders the build compiles", file=sys.stderr)
    if problems or stray:
        sys.exit(1)
    if gaps and not report:
        print(f"error: {calls_to_gaps} calls land on unwritten functions")
        sys.exit(1)


def main(argv):
    if len(argv) >= 2 and argv[0] == "check":
        opts = dict(zip(argv[2::2], argv[3::2]))
        if len(argv) % 2 or set(opts) - {"--rows", "--interfaces"}:
            sys.exit(__doc__)
        check(argv[1], opts.get("--rows"), opts.get("--interfaces"))
    elif len(argv) >= 3 and argv[0] == "generate":
        generate(argv[1], argv[2], argv[3:])
    elif len(argv) >= 3 and argv[0] == "calls":
        rest = argv[3:]
        opts = {}
        flags = set()
        while rest:
            a = rest.pop(0)
            if a in ("--tables", "--from") and rest:
                opts[a] = rest.pop(0)
            elif a in ("--report", "-v"):
                flags.add(a)
            else:
                sys.exit(__doc__)
        roots = [r for r in opts.get("--from", "").split(",") if r]
        calls(argv[1], argv[2], opts.get("--tables"), "--report" in flags, roots, "-v" in flags)
    elif len(argv) >= 3 and argv[0] == "unwritten":
        rest = argv[3:]
        groups = None
        if "--groups" in rest:
            i = rest.index("--groups")
            value = rest[i + 1] if i + 1 < len(rest) and not rest[i + 1].startswith("-") else ""
            groups = [g for g in value.split(",") if g]
            rest = rest[:i] + rest[i + 1 + (1 if value else 0):]
        if any(a != "-v" for a in rest):
            sys.exit(__doc__)
        unwritten(argv[1], argv[2], "-v" in rest, groups)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
