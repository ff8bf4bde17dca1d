#!/usr/bin/python3
"""Writes a 1x1 PNG whose XMP holds deeply nested structures: a sequence of WIDTH chains, each
DEPTH structures deep, every structure with a text field and the next structure inside it. The
path of a field at depth k names its k ancestors, so a listing that repeats paths grows with
WIDTH * DEPTH^2 while the file grows with WIDTH * DEPTH.

    bench/make-nested-xmp.py OUT.png [DEPTH] [WIDTH]   (default: 200 deep, 8 wide: about 150 KB)
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def chain(item, depth):
    opening = "".join(f'<nest:Child rdf:parseType="Resource"><nest:Name>item {item} level {level}</nest:Name>'
                      for level in range(depth))
    return f'<rdf:li rdf:parseType="Resource">{opening}{"</nest:Child>" * depth}</rdf:li>'


def packet(depth, width):
    items = "".join(chain(item, depth) for item in range(width))
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:nest="http://example.org/nest/1.0/">'
            f'<nest:Tree><rdf:Seq>{items}</rdf:Seq></nest:Tree>'
            '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')


def main():
    out = sys.argv[1]
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    xmp = b"XML:com.adobe.xmp\x00\x00\x00\x00\x00" + packet(depth, width).encode("utf-8")
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)) + chunk(b"iTXt", xmp)
           + chunk(b"IDAT", zlib.compress(b"\x00\x00")) + chunk(b"IEND", b""))
    with open(out, "wb") as file:
        file.write(png)


if __name__ == "__main__":
    main()
