#!/usr/bin/python3
"""Writes tiny.cr3: the smallest Canon CR3 layout the engine and ExifTool read, a file type box of
brand "crx ", a movie box holding Canon's uuid box with the CMT1 (IFD0) and CMT2 (Exif) TIFF
structures, and a media data box of zeros in place of the raw picture."""
import struct
import sys


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def tiff(entries):
    """A little-endian TIFF structure of one directory; entries are (tag, type, count, value bytes)."""
    values_at = 8 + 2 + 12 * len(entries) + 4
    head = b"II*\0" + struct.pack("<IH", 8, len(entries))
    values = b""
    for tag, kind, count, value in entries:
        if len(value) <= 4:
            head += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
        else:
            head += struct.pack("<HHII", tag, kind, count, values_at + len(values))
            values += value + b"\0" * (len(value) % 2)
    return head + struct.pack("<I", 0) + values


cmt1 = tiff([(0x010F, 2, 6, b"Canon\0"), (0x0110, 2, 14, b"Canon EOS R6\0\0"), (0x013B, 2, 8, b"Ann Cam\0")])
cmt2 = tiff([(0x829A, 5, 1, struct.pack("<II", 1, 250)), (0x8827, 3, 1, struct.pack("<H", 400))])
canon = bytes.fromhex("85c0b687820f11e08111f4ce462b6a48")
inner = box(b"CNCV", b"CanonCR3_001/00.09.00/00.00.00") + box(b"CMT1", cmt1) + box(b"CMT2", cmt2)
uuid = struct.pack(">I", 8 + 16 + len(inner)) + b"uuid" + canon + inner
with open(sys.argv[1] if len(sys.argv) > 1 else "tiny.cr3", "wb") as out:
    out.write(box(b"ftyp", b"crx " + struct.pack(">I", 1) + b"crx isom") + box(b"moov", uuid) + box(b"mdat", bytes(64)))
