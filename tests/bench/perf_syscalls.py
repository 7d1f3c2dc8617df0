#!/usr/bin/env python3
"""Splits the samples of `perf record -g` (read from `perf script` on stdin) by program and
by where they fell: the program's own code, or the kernel, there by the system call
whose work it was (a page fault, an interrupt or the scheduler when there is none).

    perf script -i perf.data -F comm,ip,sym | perf_syscalls.py [--per N] [--ms MS]

--ms MS gives the CPU time the samples stand for (perf stat's task-clock, or user plus
system time), so that each share is also printed in milliseconds, and --per N divides
those by N (the fonts of the session).
"""
import argparse
import collections
import re
import sys

SYSCALL = re.compile(r"\b(?:__x64_sys|__se_sys|__do_sys|__ia32_sys|ksys)_(\w+)")
# The C library's wrapper of a system call, named where the kernel's frames say nothing.
WRAPPER = re.compile(r"^(?:__libc_|__GI___|__GI_|__)?(\w+?)(?:64)?$")
KERNEL_ENTRY = re.compile(r"\b(asm_exc_page_fault|asm_sysvec_\w+|asm_common_interrupt|ret_from_fork\w*|schedule_tail)\b")


def classify(comm, frames):
    """frames: symbols, innermost first. Returns (comm, where)."""
    if not frames:
        return comm, "unknown"
    leaf_kernel = frames[0][1]
    if not leaf_kernel:
        return comm, "user"
    call = None
    for sym, _ in frames:
        m = SYSCALL.search(sym)
        if m:
            call = m.group(1)   # the outermost one wins: keep looking
    if call:
        return comm, "kernel: " + call
    user = next((sym for sym, kernel in frames if not kernel and sym != "[unknown]"), None)
    if user and any("entry_SYSCALL" in sym for sym, _ in frames):
        m = WRAPPER.match(user)
        name = m.group(1) if m else user
        return comm, "kernel: " + {"send": "sendto", "recv": "recvfrom", "fstatat": "newfstatat",
                                   "open": "openat"}.get(name, name)
    for sym, _ in frames:
        m = KERNEL_ENTRY.search(sym)
        if m:
            what = m.group(1)
            if what == "asm_exc_page_fault":
                return comm, "kernel: page faults"
            if what.startswith("asm_"):
                return comm, "kernel: interrupts"
            return comm, "kernel: process start"
    return comm, "kernel: other"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--per", type=int, default=1)
    ap.add_argument("--ms", type=float, default=0.0)
    a = ap.parse_args()
    counts = collections.Counter()
    comm = None
    frames = []

    def flush():
        if comm is not None:
            counts[classify(comm, frames)] += 1

    for line in sys.stdin:
        if not line.strip():
            continue
        if not line[0].isspace():
            flush()
            comm = line.split()[0]
            frames = []
            continue
        parts = line.split(None, 1)
        if len(parts) < 2:
            continue
        ip, sym = parts[0], parts[1].strip()
        kernel = ip.startswith("ffff")
        frames.append((sym, kernel))
    flush()
    total = sum(counts.values())
    if total == 0:
        print("no samples")
        return
    print(f"{total} samples")
    by_comm = collections.Counter()
    for (c, _), n in counts.items():
        by_comm[c] += n
    for c, cn in by_comm.most_common():
        print(f"{c}: {100.0 * cn / total:.1f} % of the samples")
        rows = sorted(((w, n) for (cc, w), n in counts.items() if cc == c), key=lambda x: -x[1])
        for w, n in rows:
            share = 100.0 * n / total
            extra = ""
            if a.ms > 0:
                ms = a.ms * n / total
                extra = f" {ms:8.1f} ms" + (f" {1000.0 * ms / a.per:8.1f} us per font" if a.per > 1 else "")
            if share >= 0.1:
                print(f"  {share:5.1f} %{extra}  {w}")


if __name__ == "__main__":
    main()
