#!/usr/bin/env python3
"""Transcribes the names of the script language's built-in tables into a TSV.

Usage: transcribe_intrinsic_names.py INPUT.md OUTPUT.tsv

INPUT holds a list item per table, each naming the table and then its built-ins separated
by ", " and ended by "." (a parenthesised remark may follow the table's name):

    - General table (...): Abs, AddStatementTransaction, ..., _foo.
    - Script table (table order): UnloadPackage, File_Open, ..., Unzip.
    - Window table (table order): ModalWindow, ..., ProgressStopped.
    - Menu table: InstallMenuCommand. Progress table: SetProgressMessage.

The output ("table<TAB>name", a comment header first) lists the general table, the script
table, the window table, the menu table and the progress table in that order, each in the
order the input gives. tools/gen_intrinsics.py reads it to check every family row, and the
registration test compares it with what the program registers.
"""

import re
import sys

TABLES = [("general", "General table"), ("script", "Script table"), ("window", "Window table"),
          ("menu", "Menu table"), ("progress", "Progress table")]
SIZES = {"general": 160, "script": 97, "window": 70, "menu": 1, "progress": 1}
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")

HEADER = """# Every built-in function name of the script language by table: the general table (every
# expression sees it, in byte order), the second general table (scripts only, in table
# order), the window table, the menu table and the progress table. tools/gen_intrinsics.py
# refuses a family row whose name and table are not listed here; the registration test
# fails on a name here that the program does not register. Written by
# tools/transcribe_intrinsic_names.py.
table\tname
"""


def names_after(text, label):
    """The names listed after label (and its remark) up to the first "." that ends the list."""
    # The label opens a list item, or follows the ". " that ends the list before it.
    found = re.search(r"(?:^- |\. )" + re.escape(label) + r"(?= \(|: )", text, re.MULTILINE)
    if not found:
        raise SystemExit(f"no list for {label!r}")
    rest = text[found.end():]
    if rest.startswith(" ("):
        rest = rest[1:]
        depth = 0
        for i, c in enumerate(rest):
            depth += c == "("
            depth -= c == ")"
            if depth == 0:
                rest = rest[i + 1:]
                break
    if not rest.startswith(": "):
        raise SystemExit(f"{label!r} is not followed by its list")
    names = []
    for item in rest[2:].split(", "):
        end = item.find(".")
        name = item if end < 0 else item[:end]
        if not NAME.match(name):
            raise SystemExit(f"{label}: bad name {name!r}")
        names.append(name)
        if end >= 0:
            return names
    raise SystemExit(f"{label}: the list does not end")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    lines = []
    for table, label in TABLES:
        names = names_after(text, label)
        if len(names) != SIZES[table] or len(set(names)) != len(names):
            raise SystemExit(f"{label}: {len(names)} names, expected {SIZES[table]} different ones")
        lines += [f"{table}\t{name}" for name in names]
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
