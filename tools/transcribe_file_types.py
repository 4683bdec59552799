#!/usr/bin/env python3
"""Writes the file-type table TSV from a Markdown text holding the table.

Usage: transcribe_file_types.py INPUT.md OUTPUT.tsv [--retype OLD=NEW ...]

The table is the one whose header row is "| # | type | description | extension | short
extension | flags |". Cells: a type in single quotes ('QIF '), texts in double quotes,
(none) for an absent text, (empty) for an empty one, flags as 0 or hex. The rows are
written in order as "type<TAB>description<TAB>extension<TAB>short_extension<TAB>flags",
with the type kept in its quotes and \\N for an absent text. --retype gives a row's
type the project's settled code in place of the one the text shows (BBlb=ZOra: blob files
carry 'ZOra').
"""

import sys

HEADER_CELLS = ["#", "type", "description", "extension", "short extension", "flags"]
TSV_HEADER = "type\tdescription\textension\tshort_extension\tflags"


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def text_cell(cell, where):
    if cell == "(none)":
        return "\\N"
    if cell == "(empty)":
        return ""
    if len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"':
        text = cell[1:-1]
        if "\t" in text or "\\" in text:
            raise ValueError(f"{where}: unexpected character in {cell!r}")
        return text
    raise ValueError(f"{where}: text cell {cell!r} is not quoted")


def type_cell(cell, where):
    # The table pipes split on '|', which no type holds; blanks inside the quotes count.
    if len(cell) != 6 or cell[0] != "'" or cell[-1] != "'":
        raise ValueError(f"{where}: type cell {cell!r} is not four quoted characters")
    return cell


def transcribe(lines, retype):
    rows = []
    in_table = False
    for number, line in enumerate(lines, start=1):
        if not in_table:
            if line.startswith("|") and cells_of(line) == HEADER_CELLS:
                in_table = True
            continue
        if not line.startswith("|"):
            break
        cells = cells_of(line)
        if all(set(c) <= set("-: ") for c in cells):
            continue  # the separator row
        where = f"line {number}"
        if len(cells) != 6:
            raise ValueError(f"{where}: expected 6 cells, got {len(cells)}")
        if int(cells[0]) != len(rows) + 1:
            raise ValueError(f"{where}: row number {cells[0]} out of order")
        # A type cell may end in a blank ('QIF '): take it from the raw line.
        raw_type = line.split("|")[2]
        raw_type = raw_type[raw_type.index("'"):raw_type.rindex("'") + 1]
        flags = int(cells[5], 16) if cells[5].startswith("0x") else int(cells[5])
        raw_type = "'" + retype.get(raw_type[1:-1], raw_type[1:-1]) + "'"
        rows.append([type_cell(raw_type, where), text_cell(cells[2], where),
                     text_cell(cells[3], where), text_cell(cells[4], where), f"0x{flags:x}"])
    if not rows:
        raise ValueError("no file-type table found")
    return rows


def main(argv):
    args = argv[1:]
    retype = {}
    while "--retype" in args:
        at = args.index("--retype")
        old, new = args[at + 1].split("=")
        if len(old) != 4 or len(new) != 4:
            sys.exit("--retype takes OLD=NEW with four characters each")
        retype[old] = new
        del args[at:at + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    with open(args[0], encoding="utf-8") as f:
        rows = transcribe(f.read().split("\n"), retype)
    with open(args[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(TSV_HEADER + "\n")
        for row in rows:
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main(sys.argv)
