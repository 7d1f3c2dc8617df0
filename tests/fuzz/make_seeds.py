#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, from the project's sample font and installed fonts.

make_seeds.py OUT_DIR BUILD_DIR [FONT...]
  OUT_DIR/import    each font as it is (mode bytes 0x00, 0x02, 0x40) and in the clear form
                    (mode 0x01, 0x03) that the import target encrypts again;
  OUT_DIR/afm, pfm, inf  the companion files found beside the fonts (PFM made with wxr-pfmgen);
  OUT_DIR/exchange  exchange files of the fonts, made with BUILD_DIR/wxr-host;
  OUT_DIR/message   message frames, command lines, option blocks.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile


def decrypt(data, r, skip=0):
    out = bytearray()
    for c in data:
        out.append(c ^ (r >> 8))
        r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out[skip:])


def split_font(data):
    """(cleartext, eexec bytes) of a PFB or PFA font, or None."""
    if data[:1] == b"\x80":
        parts, at = [], 0
        while at + 2 <= len(data) and data[at] == 0x80 and data[at + 1] in (1, 2):
            n = struct.unpack("<I", data[at + 2:at + 6])[0]
            parts.append((data[at + 1], data[at + 6:at + 6 + n]))
            at += 6 + n
        clear = b"".join(b for k, b in parts[:1])
        binary = b"".join(b for k, b in parts if k == 2)
        return clear, binary
    e = data.find(b"eexec")
    if e < 0:
        return None
    split = e + 5
    while split < len(data) and data[split] in b"\r\n":
        split += 1
    rest = data[split:]
    if not re.match(rb"[\s]*[0-9A-Fa-f]{4}", rest):
        end = rest.rfind(b"cleartomark")
        body = rest[:end if end >= 0 else len(rest)].rstrip(b"0\r\n\t ")
        return data[:split], body
    hexpart = re.sub(rb"[^0-9A-Fa-f]", b"", rest.split(b"cleartomark")[0])
    hexpart = hexpart[: len(hexpart) // 2 * 2]
    return data[:split], bytes.fromhex(hexpart.decode())


def clear_form(data):
    parts = split_font(data)
    if not parts:
        return None
    clear, binary = parts
    plain = decrypt(binary, 55665, 4)
    out, at = bytearray(), 0
    for m in re.finditer(rb"(\d+) (RD|-\|) ", plain):
        if m.start() < at:
            continue
        n = int(m.group(1))
        start = m.end()
        out += plain[at:start] + decrypt(plain[start:start + n], 4330)
        at = start + n
    out += plain[at:]
    end = out.find(b"cleartomark")
    return clear + bytes(out[: end if end >= 0 else len(out)])


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    out, build, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    for kind in ("import", "afm", "pfm", "inf", "exchange", "message"):
        os.makedirs(os.path.join(out, kind), exist_ok=True)
    env = dict(os.environ, WXR_HEADLESS="1")
    work = tempfile.mkdtemp()
    env["WXR_RUNTIME_DIR"] = os.path.join(work, "rt")
    env["TMPDIR"] = work
    for i, font in enumerate(fonts):
        data = open(font, "rb").read()
        name = "%02d-%s" % (i, os.path.basename(font))
        for mode in (0x00, 0x02, 0x40):
            write(os.path.join(out, "import", "%s.%02x" % (name, mode)), bytes([mode]) + data)
        clear = clear_form(data)
        if clear:
            for mode in (0x01, 0x03):
                write(os.path.join(out, "import", "%s.%02x" % (name, mode)), bytes([mode]) + clear)
        stem = os.path.splitext(font)[0]
        for ext in (".afm", ".inf", ".pfm"):
            if os.path.exists(stem + ext):
                write(os.path.join(out, ext[1:], name + ext), open(stem + ext, "rb").read())
        if os.path.exists(stem + ".afm"):
            pfm = os.path.join(out, "pfm", name + ".gen.pfm")
            subprocess.run([os.path.join(build, "wxr-pfmgen"), "-o", pfm, stem + ".afm"], check=False)
        zez = os.path.join(out, "exchange", name + ".zez")
        subprocess.run([os.path.join(build, "wxr-host"), "import", font, "-o", zez], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    frames = [(3083, 1234, 1), (3073, 1234, 4321), (3081, 77, 99), (3080, 0, 0)]
    for i, (m, w, l) in enumerate(frames):
        write(os.path.join(out, "message", "frame%d" % i), b"WXR1" + struct.pack("<HHI", m, w, l))
    for i, line in enumerate([b"1234 @/x/a.pfb 77", b"1234 /x/a.pfb", b"1234", b"PasteSubrs=yes",
                              b"AFMPath=/a;/b", b"HintReplace=drop"]):
        write(os.path.join(out, "message", "line%d" % i), line)
    block = bytearray(501)
    block[1] = 1
    block[9] = 1
    block[12] = 1
    block[18:18 + 5] = b"/afm;"
    write(os.path.join(out, "message", "block"), bytes(block))


if __name__ == "__main__":
    main()
