#!/usr/bin/env python3
"""Transcribes the message-text tables of a Markdown document into a string-list TSV.

Usage: transcribe_message_texts.py INPUT.md OWN_TEXTS.tsv OUTPUT.tsv

INPUT holds five tables, each after an italic caption naming its group. Every row is
"| number | text |" where the text stands in double quotes (\\r for a carriage return),
or is "(empty)", or is described in words; rows described in words take their text from
OWN_TEXTS (a string-list TSV with the target list and index).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import string_tsv  # noqa: E402


def alert_location(number):
    for first, list_id in ((201, 153), (151, 150), (101, 141), (51, 140), (1, 139)):
        if number >= first:
            return list_id, number - first + 1
    raise ValueError(f"bad alert number {number}")


# Caption prefix -> mapping from a row's number to (list id, index).
GROUPS = {
    "*Numbered alerts*": alert_location,
    "*Progress messages*": lambda n: (136, n),
    "*Import error messages*": lambda n: (138, n),
    "*Errors of the expression and script language*": lambda n: (144, n),
    "*Automation and command errors*": lambda n: (152, n - 499),
}

ROW = re.compile(r"^\| (\d+) \| (.*) \|$")


def parse(lines):
    """Yields (list id, index, text or None for a row described in words)."""
    mapping = None
    for line in lines:
        caption = next((c for c in GROUPS if line.startswith(c)), None)
        if caption:
            mapping = GROUPS[caption]
            continue
        if mapping is None:
            continue
        if line.startswith("**"):  # the next section ends the tables
            mapping = None
            continue
        match = ROW.match(line)
        if not match:
            continue
        list_id, index = mapping(int(match.group(1)))
        cell = match.group(2)
        if cell == "(empty)":
            yield list_id, index, ""
        elif len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"':
            yield list_id, index, cell[1:-1].replace("\\r", "\r")
        else:
            yield list_id, index, None


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    source, own_path, output = argv[1:]
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    own = {(l, i): t for l, i, t in string_tsv.read_rows(own_path)}
    rows = []
    seen = set()
    for list_id, index, text in parse(lines):
        key = (list_id, index)
        if key in seen:
            sys.exit(f"list {list_id} index {index} appears twice")
        seen.add(key)
        if text is None:
            if key not in own:
                sys.exit(f"list {list_id} index {index} is described in words: add it to {own_path}")
            text = own[key]
        rows.append((list_id, index, text))
    unused = set(own) - seen
    if unused:
        sys.exit(f"{own_path} has rows no table names: {sorted(unused)}")
    rows.sort()
    string_tsv.write_rows(output, rows)
    print(f"{len(rows)} texts written to {output}")


if __name__ == "__main__":
    main(sys.argv)
