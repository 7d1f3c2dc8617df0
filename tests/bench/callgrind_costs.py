#!/usr/bin/env python3
"""Sums a callgrind profile (positions: line, events: Ir) the way docs/batch-profile.md
reads it: each function's own instructions (inlined code counted with the function it is
inlined into), grouped by the folder of the function's source file, and the inclusive
instructions of named functions.

    callgrind_costs.py PROFILE [--per N] [--top K] [--inclusive NAME]...

--per N divides every figure by N (the fonts of the session) and prints it beside the
total; --top K lists the K functions with the most instructions of their own; --inclusive
NAME prints the instructions of the functions whose name starts with NAME (wxr:: may be
left out) together with all they call, recursion counted once.
"""
import argparse
import collections
import re


def ours(path):
    return path is not None and "/usr/" not in path and path != "???"


def parse(path):
    """Returns (total, own cost per function, file per function, inclusive per function)."""
    names = {"fl": {}, "fn": {}}
    own = collections.Counter()
    incl_calls = collections.Counter()   # cost of calls made by fn to other functions
    file_of = {}
    fl = fn = None
    call_target = None
    pending_call = False
    total = 0
    ref = re.compile(r"\((\d+)\)(?: (.*))?")

    def name(kind, text):
        m = ref.match(text)
        if not m:
            return text
        key, value = m.group(1), m.group(2)
        if value is not None:
            names[kind][key] = value
        return names[kind].get(key, text)

    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            c = line[0]
            if c.isdigit() or c in "+-*":
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if pending_call:
                    if call_target != fn:
                        incl_calls[fn] += cost
                    pending_call = False
                else:
                    own[fn] += cost
                    total += cost
                continue
            key, _, value = line.partition("=")
            if key == "fl":
                fl = name("fl", value)
            elif key in ("fi", "fe"):
                inline = name("fl", value)
                if fn is not None and not ours(file_of.get(fn)) and ours(inline):
                    file_of[fn] = inline
            elif key == "fn":
                fn = name("fn", value)
                # A function's file is the first of ours it is listed under (with fl, fi or fe):
                # a function whose first lines come from an inlined library header still
                # belongs to its folder.
                if fn not in file_of or (not ours(file_of[fn]) and ours(fl)):
                    file_of[fn] = fl
            elif key == "cfn":
                call_target = name("fn", value)
            elif key in ("cfl", "cfi"):
                name("fl", value)
            elif key == "calls":
                pending_call = True
            elif key == "summary":
                pass
    inclusive = {f: own[f] + incl_calls[f] for f in set(own) | set(incl_calls)}
    return total, own, file_of, inclusive


def short(fn):
    """The function's name without its parameter list, qualifiers and clone suffix."""
    fn = re.sub(r" \[clone [^]]*\]", "", fn)
    fn = re.sub(r"\)( const)?$", ")", fn)
    if not fn.endswith(")"):
        return fn
    depth = 0
    for i in range(len(fn) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(fn[i], 0)
        if depth == 0:
            return fn[:i]
    return fn


def group_of(path):
    if path is None or path == "???":
        return "C and C++ libraries"
    m = re.search(r"/(app|platform|hostlib|ui|model|resources|fontprog|metrics|charstring|exchange|pipeline|tools)/", path)
    if m:
        return m.group(1) + "/"
    if "/usr/include/c++" in path or "/usr/lib/gcc" in path:
        return "C and C++ libraries"
    return "other"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("profile")
    ap.add_argument("--per", type=int, default=1)
    ap.add_argument("--top", type=int, default=25)
    ap.add_argument("--inclusive", action="append", default=[])
    a = ap.parse_args()
    total, own, file_of, inclusive = parse(a.profile)
    per = max(a.per, 1)

    def row(label, cost):
        share = 100.0 * cost / total if total else 0.0
        extra = f"  {cost / per / 1e3:10.1f} k per font" if per > 1 else ""
        print(f"  {cost / 1e6:10.2f} M {share:5.1f} %{extra}  {label}")

    print(f"{a.profile}: {total / 1e6:.2f} M instructions" + (f", {total / per / 1e6:.3f} M per font of {per}" if per > 1 else ""))
    groups = collections.Counter()
    for f, cost in own.items():
        groups[group_of(file_of.get(f))] += cost
    print("own instructions by the folder of the function's source:")
    for g, cost in groups.most_common():
        row(g, cost)
    print(f"the {a.top} functions with the most instructions of their own:")
    for f, cost in own.most_common(a.top):
        row(short(f), cost)
    if a.inclusive:
        print("inclusive instructions:")
        for want in a.inclusive:
            prefixes = (want, "wxr::" + want)
            hits = [(f, c) for f, c in inclusive.items() if f.startswith(prefixes)]
            if not hits:
                print(f"  {'':>10}   {'':>5}    {want}: not in the profile")
                continue
            for f, c in sorted(hits, key=lambda x: -x[1])[:3]:
                row(short(f), c)


if __name__ == "__main__":
    main()
