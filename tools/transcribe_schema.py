#!/usr/bin/env python3
"""Writes the schema data files from a Markdown text holding the schema's tables.

Usage: transcribe_schema.py INPUT.md OUTPUT_DIR

Reads from INPUT:
- the first set of field tables (a repeated table number ends it): each begins after a paragraph "Table N `Name`: ..." (which may say
  "(parent table P)") and has rows "| index | name | type | length | flags | [group] |".
  A name cell is `Name`, "#" (filler), (empty name), `Name` (display format F), or a run
  `FirstNN` to `LastNN` (K fields, counting up|down) spelled out here;
- the table list, header "| Number | Name | Fields | Keys | Parent table | Link field |
  Record length |";
- the colour fields, header "| table | Colour field |".
Writes to OUTPUT_DIR:
- tables.tsv: number, name, parent (-1 none), colour field (0 none);
- fields.tsv: table, field, name, type (the type word), length, flags (hex), group, format;
- table_list_fixture.tsv: the table list as stated (number, name, fields, keys, parent,
  link field, record length), to check the field tables against.
"""

import os
import re
import sys

TYPE_WORDS = {
    "long", "date", "date-time", "four-char code", "short", "two-char code", "money",
    "double", "boolean", "float", "character", "text", "byte", "binary",
}
DEFAULT_FORMAT = -2

TABLE_HEAD = re.compile(r"^Table (\d+) `([A-Za-z0-9]+)`:")
PARENT = re.compile(r"sub-table of `[A-Za-z0-9]+` \(parent table (\d+)\)")
RUN = re.compile(r"^`([A-Za-z.]*?)(\d+)` to `([A-Za-z.]*?)(\d+)` \((\d+) fields, counting (up|down)\)$")
FORMAT = re.compile(r"^`([^`]*)` \(display format (-?\d+)\)$")
PLAIN = re.compile(r"^`([^`]*)`$")
LIST_HEADER = ["Number", "Name", "Fields", "Keys", "Parent table", "Link field", "Record length"]
COLOUR_HEADER = ["table", "Colour field"]


def fail(message):
    sys.exit("transcribe_schema: " + message)


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def expand_name(cell, first, last, where):
    """The (name, format) pairs of a name cell covering fields first..last."""
    count = last - first + 1
    match = RUN.match(cell)
    if match:
        prefix, start, prefix2, end, stated, direction = match.groups()
        if prefix != prefix2 or len(start) != len(end):
            fail(f"{where}: run {cell} mixes names")
        a, b = int(start), int(end)
        step = 1 if direction == "up" else -1
        if int(stated) != count or (b - a) * step + 1 != count:
            fail(f"{where}: run {cell} does not cover fields {first}-{last}")
        return [(f"{prefix}{a + i * step:0{len(start)}d}", DEFAULT_FORMAT) for i in range(count)]
    if count != 1:
        fail(f"{where}: several fields without a run")
    if cell == "(empty name)":
        return [("", DEFAULT_FORMAT)]
    if cell == '"#" (filler)':
        return [("#", DEFAULT_FORMAT)]
    match = FORMAT.match(cell)
    if match:
        return [(match.group(1), int(match.group(2)))]
    match = PLAIN.match(cell)
    if match:
        return [(match.group(1), DEFAULT_FORMAT)]
    fail(f"{where}: unknown name cell {cell}")


def read_field_tables(lines):
    tables = {}
    fields = []
    current = None
    for number, line in enumerate(lines, 1):
        where = f"line {number}"
        head = TABLE_HEAD.match(line)
        if head:
            current = int(head.group(1))
            if current in tables:
                break  # a later description of another schema version
            parent = PARENT.search(line)
            tables[current] = {"name": head.group(2), "parent": int(parent.group(1)) if parent else -1,
                               "next": 0}
            continue
        if current is None or not re.match(r"^\| \d", line):
            if line.startswith("# "):
                current = None
            continue
        cells = cells_of(line)
        if len(cells) not in (5, 6):
            fail(f"{where}: field row of {len(cells)} cells")
        index, name, type_word, length, flags = cells[:5]
        group = int(cells[5]) if len(cells) == 6 else 0
        first, _, last = index.partition("-")
        first, last = int(first), int(last or first)
        table = tables[current]
        if first != table["next"] or last < first:
            fail(f"{where}: field {index} out of order")
        if type_word not in TYPE_WORDS:
            fail(f"{where}: unknown type {type_word}")
        for offset, (field_name, field_format) in enumerate(expand_name(name, first, last, where)):
            fields.append((current, first + offset, field_name, type_word, int(length), int(flags, 16),
                           group, field_format))
        table["next"] = last + 1
    return tables, fields


def read_table(lines, header, converters):
    for number, line in enumerate(lines):
        if line.startswith("|") and cells_of(line) == header:
            rows = []
            for row in lines[number + 2:]:
                if not row.startswith("|"):
                    return rows
                cells = cells_of(row)
                rows.append([convert(cell) for convert, cell in zip(converters, cells)])
            return rows
    fail("no table " + " | ".join(header))


def leading_number(cell):
    """The number a cell starts with ("5 `Transaction`" is 5), -1 for a dash."""
    if cell in ("—", "-"):
        return -1
    match = re.match(r"^(\d+)", cell)
    if not match:
        fail(f"no number in {cell}")
    return int(match.group(1))


def unquote(cell):
    return cell.strip("`")


def write_tsv(path, header, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\t".join(header) + "\n")
        for row in rows:
            out.write("\t".join(str(value) for value in row) + "\n")


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: transcribe_schema.py INPUT.md OUTPUT_DIR")
    with open(argv[1], encoding="utf-8") as source:
        lines = source.read().splitlines()
    tables, fields = read_field_tables(lines)
    if sorted(tables) != list(range(len(tables))):
        fail("table numbers are not 0..n-1")
    listed = read_table(lines, LIST_HEADER, [int, unquote, int, int, leading_number, leading_number, int])
    colours = {int(t.split()[0]): int(f) for t, f in read_table(lines, COLOUR_HEADER, [str, str])}

    write_tsv(os.path.join(argv[2], "tables.tsv"), ["number", "name", "parent", "colour_field"],
              [(n, tables[n]["name"], tables[n]["parent"], colours.get(n, 0)) for n in sorted(tables)])
    write_tsv(os.path.join(argv[2], "fields.tsv"),
              ["table", "field", "name", "type", "length", "flags", "group", "format"],
              [(t, f, name, kind, length, f"0x{flags:X}", group, fmt)
               for t, f, name, kind, length, flags, group, fmt in sorted(fields, key=lambda r: (r[0], r[1]))])
    write_tsv(os.path.join(argv[2], "table_list_fixture.tsv"),
              ["number", "name", "fields", "keys", "parent", "link_field", "record_length"], listed)


if __name__ == "__main__":
    main(sys.argv)
