#!/usr/bin/env python3
"""Writes the data files of the legacy schema (documents of types 'BVD6' and 'BVD7') from a
Markdown text that gives its tables as they differ from the current ones.

Usage: transcribe_legacy_schema.py INPUT.md CURRENT_DIR OUTPUT_DIR

INPUT holds, from the first paragraph "Table 0 `Name`: N fields, K keys (...), record length
L" on, one entry per legacy table:
- the head "Table N `Name`: F fields, K keys (`Key`, ...), record length L[, parent table P]."
  or "Table N `Name`: the same seven fields as `Other` (table M), with parent table P.";
- "Fields 0 to M: as fields 0 to M of the current table, unchanged." or "..., except: I
  `Name` has <changes>; ...", a change being "type T", "length N", "flags 0xF" or "group
  G", and "I is named `New` (current `Old`) and has <changes>" renaming a field;
- "Then: I `Name` (type, length, flags[, group G]); ..." with "#" (filler: ...) and
  (empty name: ...) entries;
- or a field table "| index | name | type | length | flags |".
CURRENT_DIR holds the current tables.tsv and fields.tsv. Writes to OUTPUT_DIR:
legacy_tables.tsv and legacy_fields.tsv in the forms of tables.tsv and fields.tsv, and
legacy_table_list_fixture.tsv (number, name, fields, keys, parent, record_length) as the
heads state them, to check the laid-out schema against.
"""

import csv
import os
import re
import sys

HEAD = re.compile(r"^Table (\d+) `([A-Za-z0-9]+)`: (\d+) fields?, (\d+) keys? \(([^)]*)\), record length (\d+)"
                  r"(?:, parent table (\d+))?\.$")
SAME = re.compile(r"^Table (\d+) `([A-Za-z0-9]+)`: the same seven fields as `[A-Za-z0-9]+` \(table (\d+)\), "
                  r"with parent table (\d+)\.$")
AS_CURRENT = re.compile(r"^Fields 0 to (\d+): as fields 0 to \1 of the current table, (unchanged|except: (.*))\.$")
CHANGE = re.compile(r"^(\d+) (?:`([^`]*)` has|is named `([^`]*)` \(current `[^`]*`\) and has) (.*)$")
THEN = re.compile(r"^Then: (.*)\.$")
ENTRY = re.compile(r'^(\d+) (?:`([^`]*)` \(|"#" \(filler: |\(empty name: )([a-z -]+), (\d+), (0x[0-9a-f]+|0)'
                   r"(?:, group (\d+))?\)$")
TYPE_WORDS = {
    "long", "date", "date-time", "four-char code", "short", "two-char code", "money",
    "double", "boolean", "float", "character", "text", "byte", "binary",
}
FIELD_HEADER = ["table", "field", "name", "type", "length", "flags", "group", "format"]


def fail(message):
    sys.exit("transcribe_legacy_schema: " + message)


def rows_of(path):
    with open(path, encoding="utf-8", newline="") as source:
        return list(csv.DictReader(source, delimiter="\t", quoting=csv.QUOTE_NONE))


def write_tsv(path, header, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\t".join(header) + "\n")
        for row in rows:
            out.write("\t".join(str(value) for value in row) + "\n")


def field(name, kind, length, flags, group=0, fmt=-2):
    if kind not in TYPE_WORDS:
        fail(f"unknown type {kind}")
    return {"name": name, "type": kind, "length": int(length), "flags": int(flags, 16), "group": int(group),
            "format": int(fmt)}


def apply_change(target, text, where):
    for part in text.split(", "):
        word, _, value = part.partition(" ")
        if word == "type":
            target["type"] = value
        elif word == "length":
            target["length"] = int(value)
        elif word == "flags":
            target["flags"] = int(value, 16)
        elif word == "group":
            target["group"] = int(value)
        else:
            fail(f"{where}: unknown change {part}")


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: transcribe_legacy_schema.py INPUT.md CURRENT_DIR OUTPUT_DIR")
    with open(argv[1], encoding="utf-8") as source:
        lines = source.read().splitlines()
    current_fields = {}
    for row in rows_of(os.path.join(argv[2], "fields.tsv")):
        current_fields.setdefault(int(row["table"]), []).append(
            field(row["name"], row["type"], row["length"], row["flags"], row["group"], row["format"]))
    current_colours = {int(r["number"]): int(r["colour_field"]) for r in rows_of(os.path.join(argv[2], "tables.tsv"))}

    tables = {}  # number -> {name, parent, fields, stated}
    current = None
    for number, line in enumerate(lines, 1):
        where = f"line {number}"
        head = HEAD.match(line)
        same = SAME.match(line)
        if head:
            n = int(head.group(1))
            if n in tables:
                break
            keys = [k.strip().strip("`") for k in head.group(5).split(",")]
            if len(keys) != int(head.group(4)):
                fail(f"{where}: key list and count differ")
            current = tables[n] = {"name": head.group(2), "parent": int(head.group(7) or -1), "fields": [],
                                   "stated": (int(head.group(3)), int(head.group(4)), int(head.group(6)))}
            continue
        if same:
            n, other = int(same.group(1)), int(same.group(3))
            source = tables[other]
            tables[n] = {"name": same.group(2), "parent": int(same.group(4)),
                         "fields": [dict(f) for f in source["fields"]], "stated": source["stated"]}
            current = None
            continue
        if current is None:
            continue
        if line.startswith("# "):
            break
        kept = AS_CURRENT.match(line)
        if kept:
            last = int(kept.group(1))
            number_of_table = [k for k, v in tables.items() if v is current][0]
            current["fields"] = [dict(f) for f in current_fields[number_of_table][:last + 1]]
            if kept.group(3):
                for item in kept.group(3).split("; "):
                    change = CHANGE.match(item)
                    if not change:
                        fail(f"{where}: unreadable change {item}")
                    index = int(change.group(1))
                    target = current["fields"][index]
                    named = change.group(2)
                    if named is not None and named != target["name"]:
                        fail(f"{where}: field {index} is {target['name']}, not {named}")
                    if change.group(3):
                        target["name"] = change.group(3)
                    apply_change(target, change.group(4), where)
            continue
        then = THEN.match(line)
        if then:
            for item in then.group(1).split("; "):
                entry = ENTRY.match(item)
                if not entry:
                    fail(f"{where}: unreadable field {item}")
                index = int(entry.group(1))
                if index != len(current["fields"]):
                    fail(f"{where}: field {index} out of order")
                name = entry.group(2) if entry.group(2) is not None else ("#" if "filler" in item else "")
                current["fields"].append(field(name, entry.group(3), entry.group(4), entry.group(5),
                                               entry.group(6) or 0))
            continue
        if re.match(r"^\| \d", line):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            index, name, kind, length, flags = cells
            if int(index) != len(current["fields"]):
                fail(f"{where}: field {index} out of order")
            name = "" if name == "(empty name)" else name.strip("`")
            current["fields"].append(field(name, kind, length, flags))

    if sorted(tables) != list(range(len(tables))):
        fail("table numbers are not 0..n-1")
    table_rows, field_rows, fixture = [], [], []
    for n in sorted(tables):
        table = tables[n]
        if len(table["fields"]) != table["stated"][0]:
            fail(f"table {n} has {len(table['fields'])} fields, not {table['stated'][0]}")
        colour = current_colours.get(n, 0)
        currents = current_fields.get(n, [])
        if colour and (colour >= len(table["fields"]) or table["fields"][colour]["name"] != currents[colour]["name"]):
            colour = 0
        table_rows.append((n, table["name"], table["parent"], colour))
        for i, f in enumerate(table["fields"]):
            field_rows.append((n, i, f["name"], f["type"], f["length"], f"0x{f['flags']:X}", f["group"], f["format"]))
        fields, keys, length = table["stated"]
        fixture.append((n, table["name"], fields, keys, table["parent"], length))
    out = argv[3]
    write_tsv(os.path.join(out, "legacy_tables.tsv"), ["number", "name", "parent", "colour_field"], table_rows)
    write_tsv(os.path.join(out, "legacy_fields.tsv"), FIELD_HEADER, field_rows)
    write_tsv(os.path.join(out, "legacy_table_list_fixture.tsv"),
              ["number", "name", "fields", "keys", "parent", "record_length"], fixture)


if __name__ == "__main__":
    main(sys.argv)
