#!/usr/bin/env python3
"""Compares a tmux pane (capture-pane -p -e -N) with a golden screen.

The golden screen holds the characters as UTF-8 rows and the PC attributes
as hex rows. Each attribute is shown on the terminal in 16 colours, PC
colour order (BGR) mapped onto ANSI order. Prints the first difference and
exits 1 when the pane differs, 0 when it matches.
"""
import re
import sys

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def read_golden(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    header = lines[0].split()
    columns, rows = (int(n) for n in header[1].split("x"))
    blink = "blink=on" in header
    text = lines[1:1 + rows]
    start = lines.index("attributes") + 1
    attributes = [bytes.fromhex(row) for row in lines[start:start + rows]]
    return rows, columns, blink, text, attributes


def expected_colours(attribute, blink):
    fg = ANSI_OF_PC[attribute & 7] + (8 if attribute & 8 else 0)
    bg = ANSI_OF_PC[(attribute >> 4) & 7]
    if attribute & 0x80 and not blink:
        bg += 8
    return fg, bg


def read_pane(text, rows, columns):
    """Cells of the pane: (character, fg, bg), colours carried across rows."""
    fg = bg = None
    cells = []
    for line in text.split("\n")[:rows]:
        row = []
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match:
                params = [int(p) if p else 0 for p in match.group(1).split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        if p == 38:
                            fg = params[i + 2]
                        else:
                            bg = params[i + 2]
                        i += 2
                    i += 1
                position = match.end()
                continue
            row.append((line[position], fg, bg))
            position += 1
        cells.append(row[:columns])
    return cells


def main():
    golden_path, pane_path = sys.argv[1], sys.argv[2]
    rows, columns, blink, text, attributes = read_golden(golden_path)
    with open(pane_path, encoding="utf-8", errors="replace") as f:
        pane = read_pane(f.read(), rows, columns)
    for r in range(rows):
        for c in range(columns):
            want_char = text[r][c]
            want = (want_char,) + expected_colours(attributes[r][c], blink)
            got = pane[r][c] if r < len(pane) and c < len(pane[r]) else (" ", None, None)
            if got != want:
                print(f"row {r} column {c}: the pane shows {got!r}, the golden {want!r}")
                print("pane row:   " + "".join(cell[0] for cell in pane[r]) if r < len(pane) else "")
                print("golden row: " + text[r])
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
