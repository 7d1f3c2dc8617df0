#!/usr/bin/env python3
"""Counts the system calls of a wxr-host session by program and by what they are for,
from `strace -f -y -o FILE wxr-host session ...` (the first process is the host, every
other one the filter).

    strace_purposes.py FILE [--per N] [--runtime DIR] [--profile PATH]

--per N divides the counts by N (the fonts of the session); --runtime names the runtime
directory (default /tmp/wxr-UID) and --profile the profile file (default gxw.ini in any
directory), so that their calls are told apart.
"""
import argparse
import collections
import os
import re

LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. )?(\w+)(?: resumed>|\()(.*)$")


def purpose(call, rest, runtime, profile):
    if call == "write" and re.match(r"(1|2)<", rest):
        return "stdout and stderr lines"
    if call in ("socket", "connect", "accept4", "accept", "getsockopt", "sendto", "recvfrom", "bind", "listen",
                "sendmsg", "recvmsg", "shutdown"):
        return "messages: sockets, one connection per message"
    if call == "poll" or call == "ppoll":
        return "messages: waiting (poll)"
    if "/block-" in rest:
        return "blocks: option, path and result blocks as files"
    if "/held-" in rest:
        return "held list: the filter's note of what it holds"
    if call == "geteuid" or (call in ("newfstatat", "lstat", "stat") and f'"{runtime}"' in rest):
        return "runtime directory checks (geteuid, lstat)"
    if call == "getpid":
        return "getpid"
    if profile in rest:
        return "profile: reads, and writes with fsync and rename"
    if call in ("fsync", "fdatasync"):
        return "profile: reads, and writes with fsync and rename"
    if "/ZEZ" in rest:
        if call in ("renameat2", "rename", "unlink", "unlinkat") or (call == "newfstatat" and "AT_SYMLINK_NOFOLLOW" in rest):
            return "results: checks and moves of the exchange files"
        return "exchange file: create, write, close"
    if "O_DIRECTORY" in rest or (call == "newfstatat" and re.match(r"\d+</usr/", rest)):
        return "companion files: lookup"
    if ".wxr\"" in rest or call in ("renameat2", "rename", "unlink", "unlinkat", "access", "mkdir") or (
            call == "newfstatat" and "S_IFDIR" in rest and "AT_FDCWD" in rest):
        return "results: checks and moves of the exchange files"
    if call in ("getdents64", "getdents") or re.search(r'\.(PFM|AFM|INF|pfm|afm|inf)"', rest) and "ENOENT" in rest:
        return "companion files: lookup"
    if "socket:" in rest:
        return "messages: sockets, one connection per message"
    if re.search(r"\.(pfb|pfa|t1|afm|pfm|inf|PFB|PFA|AFM|PFM|INF)\b", rest) or call == "close" and "/usr/share" in rest:
        return "font and metrics files: open, read"
    if call in ("openat", "close", "newfstatat") and re.search(r"<(/usr/share|/usr/local)[^>]*>\)", rest):
        return "companion files: lookup"
    if call in ("execve", "arch_prctl", "set_tid_address", "set_robust_list", "rseq", "prlimit64", "readlink",
                "getrandom", "chmod", "vfork", "ioctl", "exit_group", "rt_sigreturn"):
        return "process: start and end"
    if call in ("wait4", "waitid", "rt_sigaction", "rt_sigprocmask", "brk", "mmap", "munmap", "mprotect", "pidfd_open",
                "pipe2", "fcntl", "read") and "/" not in rest:
        return "process: signals, waits, memory"
    return "other"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("trace")
    ap.add_argument("--per", type=int, default=1)
    ap.add_argument("--runtime", default=f"/tmp/wxr-{os.geteuid()}")
    ap.add_argument("--profile", default="gxw.ini")
    a = ap.parse_args()
    counts = collections.defaultdict(collections.Counter)   # (role, purpose) -> syscall -> n
    host = None
    with open(a.trace, errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m or "resumed>" in line and "<..." in line:
                continue
            pid, call, rest = m.groups()
            if host is None:
                host = pid
            role = "wxr-host" if pid == host else "wxr"
            counts[(role, purpose(call, rest, a.runtime, a.profile))][call] += 1
    per = max(a.per, 1)
    for role in ("wxr-host", "wxr"):
        rows = [(p, c) for (r, p), c in counts.items() if r == role]
        total = sum(sum(c.values()) for _, c in rows)
        print(f"{role}: {total} system calls, {total / per:.1f} per font")
        for p, c in sorted(rows, key=lambda x: -sum(x[1].values())):
            n = sum(c.values())
            calls = ", ".join(f"{k} {v / per:.1f}" for k, v in c.most_common())
            print(f"  {n / per:6.1f}  {p}: {calls}")


if __name__ == "__main__":
    main()
