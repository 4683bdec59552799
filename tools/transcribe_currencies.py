#!/usr/bin/env python3
"""Writes the currency-choice string list (list 456) from an ISO 4217 code list.

Usage: transcribe_currencies.py ISO4217.json CHOICES.tsv OUTPUT.tsv

ISO4217.json holds {"4217": [{"alpha_3": code, "name": name, ...}, ...]}. CHOICES.tsv
("code<TAB>name") gives the codes in list order; an empty name takes the name from the
JSON, and the code "(-" is a separator line. Each item is "CODE - Name".
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import string_tsv  # noqa: E402

LIST_ID = 456
SEPARATOR = "(-"


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    json_path, choices_path, output = argv[1:]
    with open(json_path, encoding="utf-8") as f:
        names = {e["alpha_3"]: e["name"] for e in json.load(f)["4217"]}
    with open(choices_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[0] != "code\tname":
        sys.exit(f"{choices_path}: first line must be 'code<TAB>name'")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        if not line:
            continue
        code, name = line.split("\t")
        if code == SEPARATOR:
            text = SEPARATOR
        else:
            name = name or names.get(code)
            if not name:
                sys.exit(f"{choices_path}:{number}: no name for {code}")
            text = f"{code} - {name}"
        rows.append((LIST_ID, len(rows) + 1, text))
    string_tsv.write_rows(output, rows)
    print(f"{len(rows)} currency choices written to {output}")


if __name__ == "__main__":
    main(sys.argv)
