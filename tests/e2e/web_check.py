#!/usr/bin/env python3
"""Reads what a browser made of an exported site, for web_export_test.sh.

  web_check.py text DOM              the text of the page's <pre> (the page lines)
  web_check.py heading DOM           the text of the page's <h1> (the page name)
  web_check.py href DOM TEXT         the href of the link whose text is TEXT
  web_check.py count PNG RRGGBB...   how many pixels of a screenshot have each colour
  web_check.py png FILE W H RRGGBB   writes a PNG of one colour

DOM is a file holding what `chromium --dump-dom` printed. Exits 1 with a
message when the thing asked for is not there.
"""
import html.parser
import struct
import sys
import zlib


class Page(html.parser.HTMLParser):
    """Collects the text of the first <pre> and <h1>, and every link."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.pre = None
        self.pre_closed = False
        self.h1 = None
        self.links = []  # [href, text]

    def handle_starttag(self, tag, attrs):
        self.open.append(tag)
        if tag == "pre" and self.pre is None:
            self.pre = ""
        if tag == "h1" and self.h1 is None:
            self.h1 = ""
        if tag == "a":
            self.links.append([dict(attrs).get("href"), ""])

    def handle_endtag(self, tag):
        if tag == "pre":
            self.pre_closed = True
        if tag in self.open:
            while self.open.pop() != tag:
                pass

    def handle_data(self, data):
        if "pre" in self.open and not self.pre_closed:
            self.pre += data
        if "h1" in self.open:
            self.h1 += data
        if "a" in self.open and self.links:
            self.links[-1][1] += data


def parse(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    return page


def pixels(path):
    """The RGB(A) rows of a non-interlaced 8-bit PNG, as a list of bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{path}: a PNG of depth {depth}, colour type {colour} is not read here")
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + best) & 0xFF
        rows.append(line)
        previous = line
    return step, rows


def write_png(path, width, height, rgb):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    row = b"\x00" + bytes.fromhex(rgb) * width
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(row * height)))
        f.write(chunk(b"IEND", b""))


def main(args):
    command = args[0] if args else ""
    if command == "text":
        page = parse(args[1])
        if page.pre is None:
            sys.exit(f"{args[1]}: no <pre> in the page")
        sys.stdout.write(page.pre)
    elif command == "heading":
        page = parse(args[1])
        if page.h1 is None:
            sys.exit(f"{args[1]}: no <h1> in the page")
        sys.stdout.write(page.h1)
    elif command == "href":
        for href, text in parse(args[1]).links:
            if text == args[2]:
                print(href)
                return
        sys.exit(f"{args[1]}: no link reads '{args[2]}'")
    elif command == "count":
        step, rows = pixels(args[1])
        counts = {}
        for line in rows:
            for x in range(0, len(line), step):
                colour = bytes(line[x:x + 3])
                counts[colour] = counts.get(colour, 0) + 1
        print(" ".join(str(counts.get(bytes.fromhex(c), 0)) for c in args[2:]))
    elif command == "png":
        write_png(args[1], int(args[2]), int(args[3]), args[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
