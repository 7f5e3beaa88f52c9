#!/usr/bin/env python3
"""Cross-checks of the recompiled game code, read from its call sites.

  results SOURCE_ROOT [-v]    every constant a caller compares a callee's v0 with (==, !=, case) is a
                              value some path of the callee gives: for each callee whose every exit
                              sets v0 from constants (v0 stores, locals of constant assignments,
                              ternaries, comparisons, results of its own callees), a tested value
                              outside that set is a finding
  actions SOURCE_ROOT [-v]    every action word of the player's dispatcher tables (the rows
                              {word, fn::func_X} and the cases of a switch over the action word)
                              is entered somewhere: passed as a constant to the action setter
                              func_80252CF4 (directly, or through a routine or helper that hands
                              its own argument on), answered by the setter's entry routines, or
                              stored in the action word
  addresses SOURCE_ROOT [-v]  no argument that a callee uses as an address (the base of a load or
                              store, directly or through its own callees and helpers) is handed a
                              float bit pattern or a non-zero constant outside game memory
  all SOURCE_ROOT [-v]        the three checks

Each check prints its findings, one line each (caller, call site, callee, what is wrong), then a
count line: how many tests, action words or address arguments were checked and how many held. -v
also lists what could not be decided (callees whose results are not all constants, action words
named only in data). The exit status is 0: the lists are evidence to read, not a gate. Only what
the compiler sees counts: comments, strings and `#if 0` blocks are dropped, and only the game code
folders (patch/, menu/, main1/ .. main9/) are read, with the headers they include.
"""

import argparse
import collections
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamecode import live_code, strip_comments  # noqa: E402  (the same reading of what the compiler sees)

GAME_FOLDERS = ("patch", "menu") + tuple(f"main{i}" for i in range(10))
ACTION_SETTER = "func_80252CF4"
ACTION_ARGUMENT = "a1"
ARG_REGS = ("a0", "a1", "a2", "a3")
# Game memory: RDRAM with the patch code's image and variables above it, and the mod heap from
# 0x81000000. A constant outside it handed as an address is no record.
MEMORY = ((0x80000000, 0x84000000),)

MEMORY_OPS = {"lb", "lbu", "lh", "lhu", "lw", "lw_s", "ld", "lwc1", "ldc1", "lwl", "lwr",
              "sb", "sh", "sw", "sd", "swc1", "sdc1", "swl", "swr"}
FIELD_OPS = {"load", "store"}

RDRAM_CTX = re.compile(r"\s*\w*rdram\w*(?:\(\))?\s*,\s*\w*ctx\w*(?:\(\))?\s*")
RDRAM = re.compile(r"^\w*rdram\w*(?:\(\))?$")
IDENT_CALL = re.compile(r"\b([A-Za-z_]\w*)\s*(\(|\[)")
LITERAL = re.compile(r"^-?(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*$")
SLOT_ARG = re.compile(r"^(?:(?:\w+\.)?\w+\(\s*(?:::)?(?:gvda::)?fn::(func_[0-9A-F]{8})\s*\)|GVDA_SLOT\(\s*(func_[0-9A-F]{8})\s*\)|(?:::)?(?:gvda::)?callee_slots\[(?:::)?(?:gvda::)?fn::"
                      r"(func_[0-9A-F]{8})\]|(?:::)?(?:gvda::)?fn::(func_[0-9A-F]{8}))$")
CAST = re.compile(r"^(?:static_cast|reinterpret_cast)\s*<[^<>]*(?:<[^<>]*>[^<>]*)?>\s*\(")
FUNC_CAST = re.compile(r"^(?:u?int(?:8|16|32|64)_t|float|double|int|unsigned|bool|s16_word|s16_arg|s32)\s*\(")


# ---------------------------------------------------------------------------
# Source text

def expand_macros(text, macros):
    """The text with each use of a function-like macro replaced by its body (on one line)."""
    if not macros:
        return text
    pat = re.compile(r"(?<![\w#])(" + "|".join(re.escape(n) for n in sorted(macros, key=len, reverse=True)) + r")\s*\(")
    for _ in range(4):
        out, i, changed = [], 0, False
        for m in pat.finditer(text):
            if m.start() < i:
                continue
            line_start = text.rfind("\n", 0, m.start()) + 1
            if text[line_start:m.start()].lstrip().startswith("#"):
                continue
            close = matching(text, m.end() - 1)
            args = split_args(text[m.end():close - 1])
            params, body = macros[m.group(1)]
            sub = {}
            for k, pname in enumerate(params):
                if pname == "...":
                    sub["__VA_ARGS__"] = ", ".join(args[k:])
                elif k < len(args):
                    sub[pname] = args[k]
            expanded = re.sub(r"\b(\w+)\b", lambda w: sub.get(w.group(1), w.group(1)), body)
            expanded = expanded.replace("##", "").replace("\n", " ")
            out.append(text[i:m.start()])
            out.append(expanded)
            i = close
            changed = True
        out.append(text[i:])
        text = "".join(out)
        if not changed:
            break
    return text


def matching(text, i):
    """Index just past the bracket that closes the one at text[i]."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[text[i]]]
    j = i + 1
    while j < len(text) and stack:
        c = text[j]
        if c in pairs:
            stack.append(pairs[c])
        elif stack and c == stack[-1]:
            stack.pop()
        j += 1
    return j


def split_args(inner):
    """Top-level comma-separated parts of an argument list's inside."""
    parts, depth, angle, start = [], 0, 0, 0
    for j, c in enumerate(inner):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(inner[start:j].strip())
            start = j + 1
    last = inner[start:].strip()
    if last or parts:
        parts.append(last)
    return parts


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


# ---------------------------------------------------------------------------
# Definitions: game functions (GVDA_FUNC) and the helpers of their files

class Def:
    def __init__(self, name, path, text, body_start, body_end, params, is_game):
        self.name = name
        self.path = path
        self.text = text            # stripped text of the whole file
        self.start = body_start     # index of the opening brace
        self.end = body_end         # index past the closing brace
        self.params = params        # [(type, name, default)]
        self.is_game = is_game
        self.scope = None           # the file's visible helpers (set later)
        self._locals = None

    @property
    def body(self):
        return self.text[self.start:self.end]

    def where(self, pos):
        return f"{self.path}:{line_of(self.text, pos)}"

    def param_names(self):
        return [p[1] for p in self.params]

    def assignments(self, name):
        """Every expression assigned to the local `name` in the body, or None when it is also
        changed otherwise (compound assignment, increment, address taken)."""
        if self._locals is None:
            self._locals = {}
        if name in self._locals:
            return self._locals[name]
        body = self.body
        exprs = []
        changed = False
        for m in re.finditer(r"(?<![\w.>:])" + re.escape(name) + r"\b\s*(\+\+|--|[-+*/|&^%]=|<<=|>>=|=(?!=)|\{)", body):
            op = m.group(1)
            before = body[max(0, m.start() - 2):m.start()]
            if op in ("=", "{"):
                if op == "{" and not re.search(r"[\w>*&]\s+$", body[max(0, m.start() - 40):m.start()]):
                    continue
                end = matching(body, m.end() - 1) - 1 if op == "{" else statement_end(body, m.end())
                exprs.append((body[m.end():end].strip(), self.start + m.end()))
            else:
                changed = True
            if before.endswith("&") and not before.endswith("&&"):
                changed = True
        for m in re.finditer(r"&\s*" + re.escape(name) + r"\b", body):
            if not body[max(0, m.start() - 1):m.start()] == "&":
                changed = True
        result = None if changed else exprs
        self._locals[name] = result
        return result


def statement_end(text, i):
    depth = 0
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif c in ";," and depth == 0:
            return i
        i += 1
    return i


GAME_DEF = re.compile(r"^GVDA_FUNC\(\s*(func_[0-9A-F]{8})\s*\)\s*\{", re.M)
HELPER_DEF = re.compile(
    r"^[ \t]*(?:template\s*<[^>]*>\s*)?(?:(?:static|inline|constexpr|\[\[[^\]]*\]\])\s+)*"
    r"(?:const\s+)?[A-Za-z_][\w:]*(?:\s*<[^<>;{}]*>)?(?:\s*[*&])*\s+[*&]?(?:[A-Za-z_]\w*::)?([A-Za-z_]\w*)\s*\(([^;{}]*)\)\s*(?:const\s*)?(?:noexcept\s*)?\{",
    re.M)
KEYWORDS = {"if", "for", "while", "switch", "return", "GVDA_FUNC", "else", "do", "case", "sizeof", "catch"}
CONSTEXPR = re.compile(r"\bconstexpr\s+(?:u?int(?:8|16|32|64)_t|int|unsigned|uint32_t|auto)\s+(\w+)\s*(?:=\s*|\{)([^;{}]+?)\}?;")


def parse_params(text):
    params = []
    for param in split_args(text):
        if not param or param == "void":
            continue
        default = None
        if "=" in param:
            param, default = param.split("=", 1)
            param, default = param.strip(), default.strip()
        m = re.match(r"^(.*?)([A-Za-z_]\w*)\s*$", param)
        if not m:
            continue
        params.append((m.group(1).strip(), m.group(2), default))
    return params


class Source:
    def __init__(self, root):
        self.root = root
        self.files = {}          # path -> stripped text
        self.includes = {}       # path -> [paths]
        self.game = {}           # name -> Def
        self.helpers = {}        # path -> {name: [Def]}
        self.constants = {}      # path -> {name: expr}
        self.includes_raw = {}   # path -> the names its #include lines give
        for folder in GAME_FOLDERS:
            d = os.path.join(root, folder)
            if not os.path.isdir(d):
                continue
            for f in sorted(os.listdir(d)):
                if f.endswith((".cpp", ".h")):
                    self.load(os.path.join(d, f))
        inc = os.path.join(root, "include", "gvda")
        for path in list(self.files):
            self.includes[path] = self.resolve_includes(path, inc)
        self.scopes = {}

    def load(self, path):
        if path in self.files:
            return
        with open(path, encoding="utf-8") as f:
            raw = f.read()
        text = expand_macros(live_code(raw), self.macros_for(path, raw))
        self.files[path] = text
        self.includes_raw[path] = re.findall(r'^\s*#\s*include\s+"([^"]+)"', raw, re.M)
        helpers = collections.defaultdict(list)
        for m in GAME_DEF.finditer(text):
            brace = m.end() - 1
            d = Def(m.group(1), path, text, brace, matching(text, brace), [], True)
            self.game[d.name] = d
        for m in HELPER_DEF.finditer(text):
            name = m.group(1)
            if name in KEYWORDS or name.startswith("func_") or re.match(r"\s*(?:else|return|case)\b", m.group(0)):
                continue
            brace = m.end() - 1
            helpers[name].append(Def(name, path, text, brace, matching(text, brace), parse_params(m.group(2)), False))
        self.helpers[path] = helpers
        self.constants[path] = {m.group(1): m.group(2).strip() for m in CONSTEXPR.finditer(text)}

    def macros_for(self, path, raw, seen=None):
        """The function-like macros `path` defines or includes (by name), GVDA_* kept as they are."""
        seen = seen or set()
        if path in seen:
            return {}
        seen.add(path)
        out = {}
        for name in re.findall(r'^\s*#\s*include\s+"([^"]+)"', raw, re.M):
            for base in (os.path.dirname(path), os.path.join(self.root, "include", "gvda"), os.path.join(self.root, "include")):
                p = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(p) and p.startswith(os.path.normpath(self.root)):
                    with open(p, encoding="utf-8") as f:
                        out.update(self.macros_for(p, f.read(), seen))
                    break
        joined = raw.replace("\\\n", " ")
        for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)[ \t]*(.*)$", joined, re.M):
            if not m.group(1).startswith("GVDA_"):
                out[m.group(1)] = ([x.strip() for x in m.group(2).split(",") if x.strip()], strip_comments(m.group(3)).strip())
        return out

    def resolve_includes(self, path, inc):
        out = []
        for name in self.includes_raw.get(path, []):
            for base in (os.path.dirname(path), inc, os.path.join(self.root, "include")):
                p = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(p):
                    if p not in self.files and p.startswith(os.path.normpath(self.root)):
                        self.load(p)
                        self.includes[p] = self.resolve_includes(p, inc)
                    out.append(p)
                    break
        return out

    def visible(self, path):
        """The files whose helpers and constants `path` sees: itself and what it includes."""
        if path in self.scopes:
            return self.scopes[path]
        seen, order = set(), []
        stack = [path]
        while stack:
            p = stack.pop(0)
            if p in seen:
                continue
            seen.add(p)
            order.append(p)
            stack.extend(self.includes.get(p, []))
        self.scopes[path] = order
        return order

    def helper(self, path, name, nargs):
        for p in self.visible(path):
            for d in self.helpers.get(p, {}).get(name, []):
                required = sum(1 for t in d.params if t[2] is None)
                if required <= nargs <= len(d.params):
                    return d
        return None

    def constant(self, path, name):
        name = name.split("::")[-1]
        for p in self.visible(path):
            if name in self.constants.get(p, {}):
                return self.constants[p][name]
        return None


# ---------------------------------------------------------------------------
# Expressions

def strip_expr(e):
    e = e.strip()
    while True:
        if e.startswith("(") and matching(e, 0) == len(e):
            e = e[1:-1].strip()
            continue
        m = CAST.match(e) or FUNC_CAST.match(e)
        if m and matching(e, m.end() - 1) == len(e):
            e = e[m.end():-1].strip()
            continue
        return e


def top_level_positions(e, start=0):
    """(index, character, depth) of each character of e from `start`, with the bracket depth
    before it."""
    depth = 0
    for i in range(start, len(e)):
        c = e[i]
        if c in ")]}":
            depth -= 1
        yield i, c, depth
        if c in "([{":
            depth += 1


def top_level(e, ops):
    """Index of the first top-level occurrence of one of `ops` in e, or -1."""
    for i, c, depth in top_level_positions(e):
        if depth == 0 and c not in ")]}" and any(e.startswith(op, i) for op in ops):
            return i
    return -1


def ternary_colon(e, q):
    """Index of the `:` that closes the `?` at q (nested ternaries counted), or len(e)."""
    nested = 0
    for i, c, depth in top_level_positions(e, q + 1):
        if depth != 0:
            continue
        if c == "?":
            nested += 1
        elif c == ":" and e[i - 1] != ":" and e[i + 1:i + 2] != ":":
            if nested == 0:
                return i
            nested -= 1
    return len(e)


def is_condition(e):
    """Whether e is a comparison or a logical expression (its value is 0 or 1)."""
    t = re.sub(r"(?:static_cast|reinterpret_cast)\s*<[^<>]*>", "", e)
    t = t.replace("<<", "  ").replace(">>", "  ").replace("->", "  ")
    return (e.startswith("!") and not e.startswith("!=")) or \
        top_level(t, ("==", "!=", "<=", ">=", "&&", "||", "<", ">")) >= 0


def literal_value(e):
    e = e.strip()
    if not LITERAL.match(e):
        return None
    neg = e.startswith("-")
    body = e.lstrip("-").rstrip("uUlL")
    v = int(body, 16) if body.lower().startswith("0x") else int(body)
    return (-v if neg else v) & 0xFFFFFFFF


# An expression of a scope: its text and the definition whose names it uses, with the bindings of
# that definition's parameters at the site being expanded.
class Expr:
    __slots__ = ("text", "scope", "env", "pos")

    def __init__(self, text, scope, env, pos=None):
        self.text, self.scope, self.env, self.pos = text, scope, env, pos


def definition(ex, name):
    """What the name stands for in ex: the argument bound to a parameter, or the one expression
    assigned to a local. "list" for an initializer list, None when there is no single one."""
    if name in ex.env:
        return "list" if isinstance(ex.env[name], list) else ex.env[name]
    if ex.scope is None or "::" in name:
        return None
    assigned = ex.scope.assignments(name)
    if not assigned or len(assigned) != 1:
        return None
    return Expr(assigned[0][0], ex.scope, ex.env, assigned[0][1])


class Analysis:
    def __init__(self, source):
        self.src = source
        self.flat = {}
        self.caches = ({}, {})
        self.loose = False   # values(): keep the constants of the parts it can read
        self.members = {}    # member name -> the values stored to it in the function being read

    @property
    def result_cache(self):
        return self.caches[1 if self.loose else 0]

    # -- values a (v0) expression can take ---------------------------------------------
    def values(self, ex, guard=None):
        """The set of 32-bit constants `ex` can take, or None when one of its values is not a
        constant this reading can see."""
        guard = guard or set()
        e = strip_expr(ex.text)
        v = literal_value(e)
        if v is not None:
            return {v}
        if e in ("true", "false"):
            return {1 if e == "true" else 0}
        if e in ("nullptr",):
            return {0}
        q = top_level(e, ("?",))
        if q >= 0:
            colon = ternary_colon(e, q)
            a = self.values(Expr(e[q + 1:colon], ex.scope, ex.env, ex.pos), guard)
            b = self.values(Expr(e[colon + 1:], ex.scope, ex.env, ex.pos), guard)
            if self.loose:
                return (a or set()) | (b or set())
            return None if a is None or b is None else a | b
        if is_condition(e):
            return {0, 1}
        for op in ("|", "+", "-", "^"):
            k = top_level(e, (op,))
            if k > 0 and e[k - 1] not in "|&+-<>=!" and e[k + 1:k + 2] not in ("|", "=", op):
                a = self.values(Expr(e[:k], ex.scope, ex.env, ex.pos), guard)
                b = self.values(Expr(e[k + 1:], ex.scope, ex.env, ex.pos), guard)
                if a is None or b is None or len(a) * len(b) > 64:
                    return None
                f = {"|": lambda x, y: x | y, "+": lambda x, y: x + y, "-": lambda x, y: x - y, "^": lambda x, y: x ^ y}[op]
                return {f(x, y) & 0xFFFFFFFF for x in a for y in b}
        if re.fullmatch(r"(?:::)?(?:gvda::)?gpr(?:_s)?\(\s*ctx\s*,\s*reg::v0\s*\)", e):
            return self.v0_at(ex, guard)
        m = re.match(r"^(?:[A-Za-z_]\w*(?:\.|->))?([A-Za-z_]\w*)\s*\(", e)
        if m and matching(e, m.end() - 1) == len(e) and ex.scope is not None:
            return self.call_values(ex, m.group(1), split_args(e[m.end():-1]), guard)
        m = re.fullmatch(r"([A-Za-z_][\w:]*)", e)
        if m:
            name = m.group(1)
            if name in ex.env:
                bound = ex.env[name]
                return None if isinstance(bound, list) else self.values(bound, guard)
            if "::" not in name and ex.scope is not None:
                key = (id(ex.scope), name)
                if key in guard:
                    return None
                assigned = ex.scope.assignments(name)
                if assigned:
                    out = set()
                    for text, pos in assigned:
                        vals = self.values(Expr(text, ex.scope, ex.env, pos), guard | {key})
                        if vals is None and not self.loose:
                            return None
                        out |= vals or set()
                    return out
                if not assigned and assigned is not None and name in self.members:
                    out = set()
                    for member in self.members[name]:
                        vals = self.values(member, guard | {key})
                        if vals is None and not self.loose:
                            return None
                        out |= vals or set()
                    return out
                if assigned is None:
                    return None
            c = self.src.constant(ex.scope.path, name) if ex.scope is not None else None
            if c is not None and c != name:
                return self.values(Expr(c, None if "::" in name else ex.scope, {}, None), guard)
            return None
        return None

    def call_values(self, ex, name, args, guard):
        """The values a helper call can give: its callee's results when it hands back a game
        function's v0, {0, 1} for a bool, else the values of its `return` expressions."""
        for a in args:
            t = self.slot_target(self.bound(ex.env, a, ex.scope))
            if t:
                h = self.src.helper(ex.scope.path, name, len(args))
                if h is not None and helper_returns_v0(h):
                    return self.results(t, guard) if ("result", t) not in guard else None
        h = self.src.helper(ex.scope.path, name, len(args))
        if h is None or ("helper", h.name, h.path, h.start) in guard:
            return None
        if re.search(r"\bbool\s+(?:\w+::)?" + name + r"\s*\(", h.text[h.text.rfind("\n", 0, h.text.rfind(name + "(", 0, h.start) + 1):h.start]):
            return {0, 1}
        env = {}
        for k, (ptype, pname, default) in enumerate(h.params):
            if k < len(args):
                env[pname] = self.bound(ex.env, args[k], ex.scope, ex.pos)
            elif default is not None:
                env[pname] = Expr(default, h, {}, None)
        out = set()
        returns = list(re.finditer(r"\breturn\s+([^;]+);", h.body))
        if not returns:
            return None
        for r in returns:
            vals = self.values(Expr(r.group(1), h, env, h.start + r.start()), guard | {("helper", h.name, h.path, h.start)})
            if vals is None and not self.loose:
                return None
            out |= vals or set()
        return out

    def v0_at(self, ex, guard):
        """The values v0 holds where `ex` reads it: the results of the call made just before."""
        if ex.scope is None or ex.pos is None:
            return None
        callee = self.last_call_before(ex.scope, ex.pos)
        if callee is None or callee not in self.src.game:
            return None
        if ("result", callee) in guard:
            return None
        return self.results(callee, guard | {("result", callee)})

    def last_call_before(self, scope, pos):
        events = self.flatten(scope) if scope.is_game else None
        if events is None:
            return None
        last = None
        for ev in events:
            if ev.anchor >= pos:
                break
            if ev.kind == "call":
                last = ev.callee
        return last

    # -- events of a body, helpers expanded --------------------------------------------
    def flatten(self, d):
        if d.name in self.flat and d.is_game:
            return self.flat[d.name]
        events = []
        self.expand(d, {}, events, anchor=None, depth=0)
        if d.is_game:
            self.flat[d.name] = events
        return events

    def expand(self, d, env, out, anchor, depth):
        self.scan(d, d.start + 1, d.end - 1, env, out, anchor, depth)
        if not d.is_game:
            # stores to the members (name_) of the object a method runs on
            for m in re.finditer(r"(?<![\w.>:])([A-Za-z_]\w*_)\s*=(?!=)\s*", d.body):
                end = statement_end(d.body, m.end())
                out.append(Event("member", anchor if anchor is not None else d.start + m.start(), d, reg=m.group(1),
                                 expr=Expr(d.body[m.end():end], d, env, d.start + m.start())))

    def scan(self, d, start, end, env, out, anchor, depth):
        text = d.text
        i = start
        while i < end:
            m = IDENT_CALL.search(text, i, end)
            if not m:
                break
            name, bracket = m.group(1), m.group(2)
            open_at = m.end() - 1
            close = matching(text, open_at)
            prefix = text[max(0, m.start() - 2):m.start()]
            here = anchor if anchor is not None else m.start()
            if bracket == "[":
                if name == "callee_slots" and close < end:
                    rest = text[close:close + 40]
                    call_m = re.match(r"\s*\(" + RDRAM_CTX.pattern + r"\)", rest)
                    idx = text[open_at + 1:close - 1].strip()
                    if call_m:
                        target = self.slot_target(Expr(idx, d, env))
                        out.append(Event("call", here, d, callee=target, end=close + call_m.end()))
                        i = close + call_m.end()
                        continue
                i = m.end()
                continue
            inner = text[open_at + 1:close - 1]
            args = split_args(inner)
            # evaluate the arguments first
            self.scan(d, open_at + 1, close - 1, env, out, anchor, depth)
            if name == "GVDA_CALL":
                out.append(Event("call", here, d, callee=args[0].strip(), end=close))
            elif name == "set_gpr" and len(args) == 3:
                r = re.fullmatch(r"(?:::)?(?:gvda::)?reg::(\w+)", args[1].strip())
                if r:
                    out.append(Event("set", here, d, reg=r.group(1), expr=Expr(args[2], d, env, m.start())))
                else:
                    lst = self.list_loop(d, m.start(), args[1].strip(), args[2].strip())
                    if lst:
                        out.append(Event("setlist", here, d, reg=lst[1], expr=self.bound(env, lst[0], d)))
            elif name in ("sw", "sh", "sb") and len(args) == 3 and "outgoing_arg" in args[1]:
                k = re.search(r"outgoing_arg\(\s*(\w+)(\+\+)?\s*\)", args[1])
                if k and literal_value(k.group(1)) is not None:
                    out.append(Event("stack", here, d, reg=literal_value(k.group(1)), expr=Expr(args[2], d, env, m.start())))
                elif k:
                    lst = self.list_loop(d, m.start(), None, args[2].strip())
                    if lst:
                        out.append(Event("stacklist", here, d, reg=0, expr=self.bound(env, lst[0], d)))
            elif (name in MEMORY_OPS and prefix != "::" and len(args) >= 2 and RDRAM.match(args[0])) or \
                    (name in FIELD_OPS and prefix == "::" and len(args) >= 2 and RDRAM.match(args[0])):
                out.append(Event("mem", here, d, expr=Expr(args[1], d, env, m.start())))
            elif name in ("gpr", "gpr_s") and len(args) == 2 and re.fullmatch(r"(?:::)?(?:gvda::)?reg::v0", args[1].strip()):
                out.append(Event("v0read", here, d, end=close, pos=m.start()))
            elif name in env and not isinstance(env[name], list) and RDRAM_CTX.fullmatch(inner):
                out.append(Event("call", here, d, callee=self.slot_target(env[name]), end=close))
            elif d.params and name in d.param_names() and RDRAM_CTX.fullmatch(inner):
                out.append(Event("call", here, d, callee=None, end=close))
            elif RDRAM_CTX.fullmatch(inner) and name not in ("call_probe",):
                # a local routine pointer
                out.append(Event("call", here, d, callee=None, end=close))
            else:
                h = self.src.helper(d.path, name, len(args)) if depth < 6 else None
                if h is not None and h is not d:
                    sub = {}
                    for k, (ptype, pname, default) in enumerate(h.params):
                        if k < len(args):
                            a = args[k].strip()
                            if a.startswith("{") and a.endswith("}"):
                                sub[pname] = [Expr(x, d, env, m.start()) for x in split_args(a[1:-1])]
                            else:
                                sub[pname] = self.bound(env, a, d, m.start())
                        elif default is not None:
                            sub[pname] = Expr(default, h, {}, None)
                    before = len(out)
                    self.expand(h, sub, out, here, depth + 1)
                    out.append(Event("helper_end", here, d, end=close, callee=name, helper=h, first=before, pos=m.start()))
            i = close
        return out

    def bound(self, env, text, d, pos=None):
        t = text.strip()
        if t in env:
            return env[t]
        return Expr(t, d, env, pos)

    def list_loop(self, d, pos, counter, element):
        """For a store inside `for (x : LIST)`, the list's name and the first register."""
        body = d.text[d.start:pos]
        loops = list(re.finditer(r"for\s*\([^;:()]*\b" + re.escape(element) + r"\s*:\s*(\w+)\s*\)", body))
        if not loops:
            return None
        lst = loops[-1].group(1)
        first = "a0"
        if counter:
            c = re.sub(r"\+\+|--", "", counter).strip()
            m = re.search(r"\b" + re.escape(c) + r"\s*=\s*(?:::)?(?:gvda::)?reg::(a[0-3])", d.body)
            if not m:
                return None
            first = m.group(1)
        return lst, first

    def slot_target(self, ex):
        seen = 0
        while isinstance(ex, Expr) and seen < 8:
            t = ex.text.strip()
            m = SLOT_ARG.match(t)
            if m:
                return next(g for g in m.groups() if g)
            if not re.fullmatch(r"\w+", t):
                return None
            ex = definition(ex, t)
            seen += 1
        return None

    # -- call sites ---------------------------------------------------------------------
    def call_sites(self, d):
        """(event, {reg: Expr}, {stack index: Expr}) for every call of the game function d."""
        regs, stack, sites = {}, {}, []
        for ev in self.flatten(d):
            if ev.kind == "set" and ev.reg in ARG_REGS:
                regs[ev.reg] = ev.expr
            elif ev.kind == "setlist" and isinstance(ev.expr, list):
                k = ARG_REGS.index(ev.reg) if ev.reg in ARG_REGS else 0
                for j, x in enumerate(ev.expr):
                    if k + j < 4:
                        regs[ARG_REGS[k + j]] = x
            elif ev.kind == "stack":
                stack[ev.reg] = ev.expr
            elif ev.kind == "stacklist" and isinstance(ev.expr, list):
                for j, x in enumerate(ev.expr):
                    stack[j] = x
            elif ev.kind == "call":
                sites.append((ev, dict(regs), dict(stack)))
                regs, stack = {}, {}
        return sites

    # -- results ------------------------------------------------------------------------
    def results(self, name, guard=None):
        """The constant results of game function `name`, or None when a path leaves v0 as a
        value this reading cannot see."""
        if name in self.result_cache:
            return self.result_cache[name]
        d = self.src.game.get(name)
        if d is None:
            return None
        guard = (guard or set()) | {("result", name)}
        outer = self.members
        self.members = self.member_stores(d)
        try:
            return self.function_results(name, d, guard)
        finally:
            self.members = outer

    def member_stores(self, d):
        """What the methods that d runs store to their objects' members, with each member's
        initial value."""
        stores = collections.defaultdict(list)
        for ev in self.flatten(d):
            if ev.kind == "member":
                stores[ev.reg].append(ev.expr)
        for name in stores:
            for p in self.src.visible(d.path):
                m = re.search(r"\b[\w:<>]+\s+" + name + r"\s*(?:=\s*([^;{}]+)|\{([^{}]*)\})\s*;", self.src.files[p])
                if m:
                    stores[name].append(Expr((m.group(1) or m.group(2) or "0").strip(), None, {}, None))
                    break
            else:
                stores[name].append(Expr("?", None, {}, None))   # set where this reading does not look
        return stores

    def function_results(self, name, d, guard):
        events = [ev for ev in self.flatten(d) if ev.kind == "call" or (ev.kind == "set" and ev.reg == "v0")]
        body = d.text
        # each exit's v0 is the last v0 store or call before it: the last top-level statement
        # (a plain statement, not a block or a branch) and every `return;`
        last_stmt = top_level_last_statement(body, d.start, d.end)
        if self.loose:
            out = set()
            for ev in events:
                vals = self.values(ev.expr, guard) if ev.kind == "set" else \
                    (self.results(ev.callee, guard) if ev.callee and ("result", ev.callee) not in guard else None)
                out |= vals or set()
            self.result_cache[name] = out
            return out
        if last_stmt is None:
            self.result_cache[name] = None
            return None
        final = decide_block(body, d.start + 1, d.end - 1, events)
        if final is None:
            self.result_cache[name] = None
            return None
        deciding = [[ev] for ev in final]
        for m in re.finditer(r"\breturn\s*;", body[d.start:d.end]):
            deciding.append([ev for ev in events if ev.anchor < d.start + m.start()])
        out = set()
        for evs in deciding:
            if not evs and not self.loose:
                out = None
                break
            if not evs:
                continue
            ev = evs[-1]
            vals = self.values(ev.expr, guard) if ev.kind == "set" else \
                (self.results(ev.callee, guard) if ev.callee and ("result", ev.callee) not in guard else None)
            if vals is None and not self.loose:
                out = None
                break
            out |= vals or set()
        self.result_cache[name] = out
        return out

    def result_tests(self, d):
        """(callee, value, where) for every constant d compares a callee's v0 with, in its own
        text or in a helper it runs."""
        events = self.flatten(d)
        tests = []
        reads = []
        last_call = None
        for k, ev in enumerate(events):
            if ev.kind == "call":
                last_call = ev.callee
            elif ev.kind == "v0read" and last_call:
                reads.append((last_call, ev.scope, ev.pos, ev.end))
            elif ev.kind == "helper_end" and helper_returns_v0(ev.helper) and last_call and \
                    any(e.kind == "call" for e in events[ev.first:k]):
                reads.append((last_call, ev.scope, ev.pos, ev.end))
        for callee, scope, start, end in reads:
            for value, pos in compared_values(scope, start, end):
                tests.append((callee, value, scope.where(pos)))
        return tests


class Event:
    __slots__ = ("kind", "anchor", "scope", "callee", "reg", "expr", "end", "helper", "first", "pos")

    def __init__(self, kind, anchor, scope, callee=None, reg=None, expr=None, end=None, helper=None, first=None, pos=None):
        self.kind, self.anchor, self.scope = kind, anchor, scope
        self.callee, self.reg, self.expr, self.end, self.helper, self.first = callee, reg, expr, end, helper, first
        self.pos = anchor if pos is None else pos   # where in its own scope's text


def helper_returns_v0(h):
    body = h.body
    return bool(re.search(r"\breturn\s+(?:static_cast<[^>]*>\()?\s*gpr(?:_s)?\(\s*\w*ctx\w*\s*,\s*(?:::)?(?:gvda::)?reg::v0\s*\)", body) or
                re.search(r"\breturn\s+(?:call\w*|\w*call)\s*\(", body))


def skip_ws(text, i, end):
    while i < end and text[i].isspace():
        i += 1
    return i


def parse_statement(text, i, end):
    """The statement at text[i:]: (kind, start, end, parts). kind is plain, block, if (parts:
    condition span, branch statements, whether a final else exists), loop or other."""
    i = skip_ws(text, i, end)
    start = i
    kw = re.match(r"(if|for|while|switch|do|else)\b", text[i:i + 8])
    if text.startswith("{", i):
        close = matching(text, i)
        return ("block", start, close, (i + 1, close - 1))
    if kw and kw.group(1) == "if":
        j = skip_ws(text, i + 2, end)
        if j >= end or text[j] != "(":
            return ("other", start, statement_stop(text, i, end), None)
        cond_end = matching(text, j)
        branches = [parse_statement(text, cond_end, end)]
        j = skip_ws(text, branches[0][2], end)
        has_else = False
        if text.startswith("else", j) and not re.match(r"\w", text[j + 4:j + 5]):
            has_else = True
            branches.append(parse_statement(text, j + 4, end))
        return ("if", start, branches[-1][2], ((j, cond_end), branches, has_else))
    if kw and kw.group(1) in ("for", "while", "switch"):
        j = skip_ws(text, i + len(kw.group(1)), end)
        close = matching(text, j) if j < end and text[j] == "(" else j
        body = parse_statement(text, close, end)
        return ("loop", start, body[2], None)
    if kw and kw.group(1) == "do":
        body = parse_statement(text, i + 2, end)
        return ("loop", start, statement_stop(text, body[2], end), None)
    return ("plain", start, statement_stop(text, i, end), None)


def statement_stop(text, i, end):
    """Index past the `;` that ends the plain statement at i."""
    depth = 0
    while i < end:
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == ";" and depth == 0:
            return i + 1
        i += 1
    return end


def block_statements(text, start, end):
    out, i = [], start
    while True:
        i = skip_ws(text, i, end)
        if i >= end:
            return out
        st = parse_statement(text, i, end)
        if st[2] <= i:
            return out
        out.append(st)
        i = st[2]


def decide_block(text, start, end, events):
    """The events that decide v0 where the block text[start:end] ends (the last v0 store or
    call on each way through it), or None when a way leaves it undecided or unreadable."""
    return decide_seq(text, block_statements(text, start, end), events, lambda: None)


def decide_seq(text, stmts, events, before):
    if not stmts:
        return before()
    last = stmts[-1]
    return decide_stmt(text, last, events, lambda: decide_seq(text, stmts[:-1], events, before))


def decide_stmt(text, st, events, before):
    kind, start, end, parts = st
    if kind == "plain":
        evs = [ev for ev in events if start <= ev.anchor < end]
        return [evs[-1]] if evs else before()
    if kind == "block":
        return decide_seq(text, block_statements(text, parts[0], parts[1]), events, before)
    if kind == "if":
        (cs, ce), branches, has_else = parts
        cond = [ev for ev in events if start <= ev.anchor < ce]
        entry = (lambda: [cond[-1]]) if cond else before
        out = []
        for b in branches:
            r = decide_stmt(text, b, events, entry)
            if r is None:
                return None
            out.extend(r)
        if not has_else:
            r = entry()
            if r is None:
                return None
            out.extend(r)
        return out
    return None


def top_level_last_statement(text, start, end):
    """(start, end) of the body's last top-level statement."""
    depth, stmt_start, last = 0, start + 1, None
    i = start + 1
    while i < end - 1:
        c = text[i]
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
            if depth == 0 and c == "}":
                last = (stmt_start, i + 1)
                stmt_start = i + 1
        elif c == ";" and depth == 0:
            last = (stmt_start, i + 1)
            stmt_start = i + 1
        i += 1
    return last


def compared_values(d, start, end):
    """Constants the v0 read at text[start:end] is compared with: directly, through a local it is
    assigned to, or by the cases of a switch over it."""
    text = d.text
    out = []
    # climb out of casts wrapping the read
    s, e = start, end
    while True:
        m = re.search(r"(?:static_cast<[^<>]*>|u?int(?:8|16|32)_t)\s*\(\s*$", text[max(d.start, s - 60):s])
        if m and re.match(r"\s*\)", text[e:]):
            s = max(d.start, s - 60) + m.start()
            e = e + re.match(r"\s*\)", text[e:]).end()
            continue
        break
    while re.match(r"\s*\)", text[e:]):
        close = e + re.match(r"\s*\)", text[e:]).end() - 1
        depth, j = 0, close - 1
        while j > d.start:
            c = text[j]
            if c in ")]}":
                depth += 1
            elif c in "([{":
                if depth == 0:
                    break
                depth -= 1
            j -= 1
        inner = text[j + 1:s]
        if top_level(inner, (",",)) >= 0 and re.search(r",\s*$", inner) and not re.search(r"\w\s*$", text[max(d.start, j - 30):j]):
            s, e = j, close + 1
            continue
        break
    after = text[e:e + 40]
    before = text[max(d.start, s - 40):s]
    for m in [re.match(r"\s*(==|!=)\s*([^;,)&|?]+)", after)]:
        if m:
            v = const_of(d, m.group(2))
            if v is not None:
                out.append((v, s))
    m = re.search(r"([^\s(=!&|]+)\s*(==|!=)\s*$", before)
    if m:
        v = const_of(d, m.group(1))
        if v is not None:
            out.append((v, s))
    m = re.search(r"switch\s*\(\s*$", before)
    if m and re.match(r"\s*\)\s*\{", after):
        brace = e + after.index("{")
        out.extend((v, s) for v in switch_cases(d, brace))
    m = re.search(r"(?:(?:const\s+)?(?:u?int(?:8|16|32)_t|int|auto|unsigned)\s+)?([A-Za-z_]\w*)\s*=\s*$", before)
    if m and not re.search(r"[=!<>]=\s*$", before) and re.match(r"\s*;", after) and d.assignments(m.group(1)) is not None:
        var = m.group(1)
        rest = text[e:d.end]
        stop = re.search(r"(?<![\w.>:])" + var + r"\s*=(?!=)", rest)
        rest = rest[:stop.start()] if stop else rest
        base = e
        for t in re.finditer(r"(?<![\w.>:])" + var + r"\b\s*(==|!=)\s*([^;,)&|?]+)", rest):
            v = const_of(d, t.group(2))
            if v is not None:
                out.append((v, base + t.start()))
        for t in re.finditer(r"([\w:]+)\s*(==|!=)\s*" + var + r"\b", rest):
            v = const_of(d, t.group(1))
            if v is not None:
                out.append((v, base + t.start()))
        for t in re.finditer(r"switch\s*\(\s*(?:static_cast<[^>]*>\()?\s*" + var + r"\s*\)?\s*\)\s*\{", rest):
            out.extend((v, base + t.start()) for v in switch_cases(d, base + t.end() - 1))
    return out


def switch_cases(d, brace):
    end = matching(d.text, brace)
    vals = []
    for m in re.finditer(r"\bcase\s+([^:]+?)\s*:", d.text[brace:end]):
        v = const_of(d, m.group(1))
        if v is not None:
            vals.append(v)
    return vals


SOURCE = None


def const_of(d, text):
    e = strip_expr(text.strip())
    v = literal_value(e)
    if v is not None:
        return v
    if re.fullmatch(r"[A-Za-z_][\w:]*", e):
        c = SOURCE.constant(d.path, e)
        if c is not None:
            return const_of(d, c)
    return None


# ---------------------------------------------------------------------------
# The three checks

def check_results(an, verbose):
    findings, held, open_tests, held_tests = [], 0, collections.Counter(), []
    seen_tests = set()
    for name in sorted(an.src.game):
        d = an.src.game[name]
        for callee, value, where in an.result_tests(d):
            key = (callee, value, where)
            if key in seen_tests:
                continue
            seen_tests.add(key)
            r = an.results(callee)
            if r is None:
                open_tests[callee] += 1
                continue
            if value in r:
                held += 1
                held_tests.append((where, name, callee, value, r))
            else:
                findings.append((where, name, callee, value, r))
    print(f"results: {len(findings)} findings")
    for where, caller, callee, value, r in findings:
        given = ", ".join(str(v) if v < 16 else hex(v) for v in sorted(r))
        print(f"  {where}: {caller} tests {callee}'s v0 against {value if value < 16 else hex(value)}; its paths give {{{given}}}")
    total = held + len(findings) + sum(open_tests.values())
    print(f"results: {held + len(findings)} callers' result tests checked, {held} held, {len(findings)} not given; "
          f"{sum(open_tests.values())} of {total} tests are on callees whose results are not all constants")
    if verbose:
        for where, caller, callee, value, r in held_tests:
            print(f"  held: {where}: {caller} tests {callee}'s v0 against {value:#x}; its paths give {{{', '.join(hex(v) for v in sorted(r))}}}")
        for callee, n in sorted(open_tests.items()):
            print(f"  open: {callee} ({n} tests)")
    return findings


def action_tables(an):
    """{word: [(where, handler)]} of the dispatcher tables over the player's action word."""
    table = collections.defaultdict(list)
    for path, text in an.src.files.items():
        if "player::action::load" not in text:
            continue
        for m in re.finditer(r"\{\s*(0x[0-9A-Fa-f]{1,8}|[A-Za-z_]\w*)\s*,\s*(?:::)?(?:gvda::)?fn::(func_[0-9A-F]{8})\s*\}", text):
            v = literal_value(m.group(1))
            if v is None:
                c = an.src.constant(path, m.group(1))
                v = literal_value(c) if c else None
            if v is not None:
                table[v].append((f"{path}:{line_of(text, m.start())}", m.group(2)))
        for sm in re.finditer(r"switch\s*\(\s*player::action::load\([^)]*\)\s*\)\s*\{", text):
            brace = sm.end() - 1
            end = matching(text, brace)
            for m in re.finditer(r"\bcase\s+(0x[0-9A-Fa-f]+)[uU]?\s*:\s*(?:\w+\s*=\s*)?(?:GVDA_SLOT\(|callee_slots\[fn::|fn::)(func_[0-9A-F]{8})",
                                 text[brace:end]):
                table[literal_value(m.group(1))].append((f"{path}:{line_of(text, brace + m.start())}", m.group(2)))
    return table


def check_actions(an, verbose):
    table = action_tables(an)
    an.loose = True
    # routines that hand one of their own arguments to the setter's action argument: (name, reg)
    setters = {(ACTION_SETTER, ACTION_ARGUMENT)}
    entered = collections.defaultdict(list)
    unread = []
    sites = {name: an.call_sites(d) for name, d in an.src.game.items()}
    changed = True
    while changed:
        changed = False
        for name, d in an.src.game.items():
            for ev, regs, _ in sites[name]:
                for reg in ARG_REGS:
                    if (ev.callee, reg) in setters and reg in regs:
                        src = root_argument(an, regs[reg])
                        if src and (name, src) not in setters:
                            setters.add((name, src))
                            changed = True
    for name, d in an.src.game.items():
        for ev, regs, _ in sites[name]:
            for reg in ARG_REGS:
                if (ev.callee, reg) in setters and reg in regs:
                    vals = an.values(regs[reg])
                    how = ""
                    if vals is None:
                        vals, how = table_words(an, regs[reg]), ", from a table of the code"
                    if not vals and not root_argument(an, regs[reg]):
                        unread.append(f"{d.where(ev.anchor)}: {name} -> {ev.callee} with {regs[reg].text.strip()}")
                    for v in vals or ():
                        entered[v].append(f"{d.where(ev.anchor)} ({name} -> {ev.callee}{how})")
        for m in re.finditer(r"player::action::store\(\s*rdram\s*,[^,]+,\s*([^;]+?)\)\s*;", d.body):
            vals = an.values(Expr(m.group(1), d, {}, d.start + m.start()))
            for v in vals or ():
                entered[v].append(f"{d.where(d.start + m.start())} ({name} stores it)")
    # the setter's entry routines answer the word it stores
    setter = an.src.game.get(ACTION_SETTER)
    if setter is not None:
        for entry in sorted(set(re.findall(r"callee_slots\[fn::(func_[0-9A-F]{8})\]", setter.body))):
            d = an.src.game.get(entry)
            if d is None:
                continue
            for ev in an.flatten(d):
                if ev.kind == "set" and ev.reg == "v0":
                    for v in an.values(ev.expr) or ():
                        entered[v].append(f"{d.where(ev.anchor)} ({entry} answers it to the setter)")
    an.loose = False
    missing = sorted(w for w in table if w not in entered)
    print(f"actions: {len(missing)} findings")
    for w in missing:
        where, handler = table[w][0]
        named = named_elsewhere(an, w, table[w])
        print(f"  {where}: action 0x{w:08X} (handler {handler}) is entered by no routine" +
              (f"; the word is also named at {', '.join(named[:3])}" if named else "; the word appears nowhere else"))
    print(f"actions: {len(table)} action words of the dispatcher tables checked, {len(table) - len(missing)} entered, "
          f"{len(missing)} never entered; routines that hand an action word on to the setter: {len(setters)}")
    if verbose:
        for s in sorted(setters):
            print(f"  setter: {s[0]} (action in {s[1]})")
        for u in unread:
            print(f"  word not read from the code: {u}")
    return missing


def setters_of(name, setters):
    """The setter entries whose routine is `name` (its own argument handed on, not a word)."""
    return {(n, r) for n, r in setters if n == name}


def table_words(an, ex, depth=0):
    """The words of a constant table of the code that `ex` reads an entry of (`table[i]`,
    `table[i].field`, or the variable of a range-for over the table)."""
    out = set()
    seen = 0
    while isinstance(ex, Expr) and seen < 8:
        t = strip_expr(ex.text)
        names = re.findall(r"\b([A-Za-z_]\w*)\s*\[", t)
        m = re.match(r"^([A-Za-z_]\w*)\s*(?:\.|->)\s*\w+$", t)
        if m and ex.scope is not None:
            loop = re.search(r"for\s*\([^;:()]*\b" + m.group(1) + r"\s*:\s*(\w+)\s*\)", ex.scope.body)
            if loop:
                names.append(loop.group(1))
            bound = ex.env.get(m.group(1))
            if isinstance(bound, Expr) and re.fullmatch(r"\w+", bound.text.strip()):
                names.append(bound.text.strip())
            names.append(m.group(1))
        for name in names:
            for p in an.src.visible(ex.scope.path) if ex.scope is not None else ():
                tm = re.search(r"\bconstexpr\s+[\w:<>]+\s+" + name + r"\s*(?:\[[^\]]*\])?\s*=?\s*\{", an.src.files[p])
                if tm:
                    body = an.src.files[p][tm.end() - 1:matching(an.src.files[p], tm.end() - 1)]
                    out |= {literal_value(x) for x in re.findall(r"\b0[xX][0-9A-Fa-f]+\b", body)}
                    break
        if out:
            return out
        m = re.fullmatch(r"([A-Za-z_]\w*)", t)
        if not m:
            return None
        ex = definition(ex, t)
        seen += 1
    return None


def named_elsewhere(an, word, rows):
    own = {r[0] for r in rows}
    out = []
    pat = re.compile(r"\b0x0*%X(?:[uU]|\b)" % word, re.I)
    for path, text in an.src.files.items():
        for m in pat.finditer(text):
            where = f"{path}:{line_of(text, m.start())}"
            if where in own:
                continue
            ctx = text[max(0, m.start() - 12):m.start()]
            if re.search(r"(==|!=|case)\s*$", ctx):
                continue
            out.append(where)
    return out


def root_argument(an, ex, depth=0):
    """The argument register of the game function whose argument `ex` is (through locals and
    helper parameters), or None."""
    while isinstance(ex, Expr) and depth < 10:
        t = strip_expr(ex.text)
        m = re.match(r"^(?:::)?(?:gvda::)?gpr(?:_s)?\(\s*ctx\s*,\s*reg::(a[0-3])\s*\)", t)
        if m and ex.scope is not None and ex.scope.is_game:
            return m.group(1)
        m = re.match(r"^(?:::)?(?:gvda::)?stack_arg\(\s*rdram\s*,\s*ctx\s*,\s*(\d+)\s*\)", t)
        if m and ex.scope is not None and ex.scope.is_game:
            return f"sp+{0x10 + 4 * int(m.group(1)):#x}"
        if top_level(re.sub(r"(?:static_cast|reinterpret_cast)\s*<[^<>]*>", "", t), ("?", "==", "!=", "&&", "||", "<=", ">=", "< ", "> ")) >= 0:
            return None
        m = re.match(r"^([A-Za-z_]\w*)\b(?!\s*[(\[.])", t)
        if not m:
            return None
        ex = definition(ex, m.group(1))
        depth += 1
    return None


def classify(an, ex, depth=0):
    """('const', v), ('float', text) or None for an argument expression."""
    if not isinstance(ex, Expr) or depth > 10:
        return None
    t = strip_expr(ex.text)
    if re.match(r"^(?:::)?(?:gvda::)?f32_to_bits\(", t) or re.match(r"^(?:::)?(?:gvda::)?get_fpr_bits\(", t):
        return ("float", t)
    v = literal_value(t)
    if v is not None:
        return ("const", v)
    if re.match(r"^(?:::)?(?:gvda::)?(?:lh|lhu|lb|lbu|trunc_w|round_w|cvt_w|floor_w|ceil_w)\(", t) and \
            matching(t, t.index("(")) == len(t):
        return ("number", t)
    m = re.fullmatch(r"([A-Za-z_][\w:]*)\s*(?:([+-])\s*(0x[0-9A-Fa-f]+|\d+))?", t)
    if not m:
        return None
    name = m.group(1)
    known = definition(ex, name)
    if known is not None or name in ex.env or ("::" not in name and ex.scope is not None and ex.scope.assignments(name)):
        inner = classify(an, known, depth + 1)
    else:
        c = an.src.constant(ex.scope.path, name) if ex.scope is not None else None
        inner = classify(an, Expr(c, ex.scope, {}, None), depth + 1) if c and c != name else None
    if inner and inner[0] == "const" and m.group(2):
        k = literal_value(m.group(3))
        inner = ("const", (inner[1] + (k if m.group(2) == "+" else -k)) & 0xFFFFFFFF)
    return inner


def in_memory(v):
    return any(lo <= v < hi for lo, hi in MEMORY)


def check_addresses(an, verbose):
    # arguments each game function uses as an address: ('a0'..'a3' or 'sp+0x10'..)
    derefs = collections.defaultdict(set)
    edges = []   # (caller, caller arg, callee, callee arg)
    sites = {name: an.call_sites(d) for name, d in an.src.game.items()}
    for name, d in an.src.game.items():
        for ev in an.flatten(d):
            if ev.kind == "mem":
                r = root_argument(an, ev.expr)
                if r:
                    derefs[name].add(r)
        for ev, regs, stack in sites[name]:
            if not ev.callee:
                continue
            for reg, ex in list(regs.items()) + [(f"sp+{0x10 + 4 * k:#x}", x) for k, x in stack.items()]:
                r = root_argument(an, ex)
                if r:
                    edges.append((name, r, ev.callee, reg))
    changed = True
    while changed:
        changed = False
        for caller, r, callee, reg in edges:
            if reg in derefs.get(callee, ()) and r not in derefs[caller]:
                derefs[caller].add(r)
                changed = True
    findings, checked, nulls = [], 0, []
    for name in sorted(an.src.game):
        d = an.src.game[name]
        for ev, regs, stack in sites[name]:
            if not ev.callee or not derefs.get(ev.callee):
                continue
            handed = dict(regs)
            handed.update({f"sp+{0x10 + 4 * k:#x}": x for k, x in stack.items()})
            for reg in sorted(derefs[ev.callee]):
                if reg not in handed:
                    continue
                checked += 1
                c = classify(an, handed[reg])
                if c is None:
                    continue
                if c[0] in ("float", "number"):
                    findings.append((d.where(ev.anchor), name, ev.callee, reg, c[1]))
                elif c[1] != 0 and not in_memory(c[1]):
                    findings.append((d.where(ev.anchor), name, ev.callee, reg, f"0x{c[1]:X}"))
                elif c[1] == 0:
                    nulls.append((d.where(ev.anchor), name, ev.callee, reg))
    print(f"addresses: {len(findings)} findings")
    for where, caller, callee, reg, what in findings:
        print(f"  {where}: {caller} hands {what} in {reg}, which {callee} uses as an address")
    print(f"addresses: {checked} address arguments checked at call sites, {checked - len(findings)} held, "
          f"{len(findings)} handed a float or a constant outside game memory; "
          f"{sum(len(v) for v in derefs.values())} arguments of {len(derefs)} routines are used as addresses")
    if verbose:
        for where, caller, callee, reg in nulls:
            print(f"  null: {where}: {caller} hands 0 in {reg} to {callee} (no record: the callee tests it, or it is a fault)")
        for name in sorted(derefs):
            print(f"  address arguments: {name} {', '.join(sorted(derefs[name]))}")
    return findings


def main(argv):
    global SOURCE
    p = argparse.ArgumentParser(description="Cross-checks of the recompiled game code's call sites.")
    p.add_argument("check", choices=("results", "actions", "addresses", "all"))
    p.add_argument("root", help="the generated/ folder")
    p.add_argument("-v", "--verbose", action="store_true")
    a = p.parse_args(argv)
    SOURCE = Source(a.root)
    an = Analysis(SOURCE)
    if a.check in ("results", "all"):
        check_results(an, a.verbose)
    if a.check in ("actions", "all"):
        check_actions(an, a.verbose)
    if a.check in ("addresses", "all"):
        check_addresses(an, a.verbose)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
