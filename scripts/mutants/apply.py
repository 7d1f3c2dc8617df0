#!/usr/bin/env python3
"""Puts one deliberate fault into a source tree, or takes it out again.

A fault file holds comment lines (#), then for each change a "file: PATH" line followed by
pairs of "- OLD LINE" and "+ NEW LINE". OLD LINE must match exactly one line of the file
(surrounding blanks ignored); "-* OLD LINE" replaces every one of at least one matching
lines. The new line keeps the old line's indentation.

    apply.py FAULT TREE          put the fault in (exit 2 when a line is not found once)
    apply.py --revert FAULT TREE take it out (the files' original text, saved beside them)
"""
import os
import sys


def parse(path):
    changes = []   # (file, [(old, new)])
    pending = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("file:"):
                changes.append((line[5:].strip(), []))
            elif line.startswith("-* "):
                pending = ("*", line[3:])
            elif line.startswith("- "):
                pending = ("1", line[2:])
            elif line.startswith("+ ") or line == "+":
                if pending is None or not changes:
                    sys.exit(f"{path}: '+' line without a '-' line before it")
                changes[-1][1].append((pending, line[2:]))
                pending = None
            else:
                sys.exit(f"{path}: cannot read line: {line}")
    return changes


def main():
    args = sys.argv[1:]
    revert = args and args[0] == "--revert"
    if revert:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    fault, tree = args
    changes = parse(fault)
    if revert:
        for name, _ in changes:
            target = os.path.join(tree, name)
            saved = target + ".unmutated"
            if os.path.exists(saved):
                os.replace(saved, target)
                os.utime(target)   # newer than the objects built from the fault
        return
    problems = []
    texts = {}
    for name, pairs in changes:
        target = os.path.join(tree, name)
        try:
            lines = texts.get(name) or open(target, encoding="utf-8").read().split("\n")
        except OSError as e:
            problems.append(f"{name}: {e.strerror}")
            continue
        for (kind, old), new in pairs:
            hits = [i for i, l in enumerate(lines) if l.strip() == old.strip()]
            if (kind == "1" and len(hits) != 1) or not hits:
                problems.append(f"{name}: the line '{old.strip()}' occurs {len(hits)} times")
                continue
            for i in hits:
                indent = lines[i][: len(lines[i]) - len(lines[i].lstrip())]
                lines[i] = indent + new.strip()
        texts[name] = lines
    if problems:
        for p in problems:
            print("did not apply: " + p, file=sys.stderr)
        sys.exit(2)
    for name, lines in texts.items():
        target = os.path.join(tree, name)
        if not os.path.exists(target + ".unmutated"):
            os.replace(target, target + ".unmutated")
        with open(target, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))


if __name__ == "__main__":
    main()
