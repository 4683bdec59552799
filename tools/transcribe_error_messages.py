#!/usr/bin/env python3
"""Transcribes the table of error codes and their messages into a TSV of two columns.

Usage: transcribe_error_messages.py INPUT.md OUTPUT.tsv

INPUT holds a Markdown table headed "| code | message |" whose rows are
"| number | "text" |"; the table ends at the first line that is not a row. The output has
the header "code<TAB>message" and one row per code, in the order of the input.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import string_tsv  # noqa: E402

HEADER = "| code | message |"
ROW = re.compile(r'^\| (\d+) \| "(.*)" \|$')


def transcribe(lines):
    """Yields (code, text) of the rows of the first code/message table."""
    rows = iter(lines)
    for line in rows:
        if line.strip() == HEADER:
            break
    else:
        raise SystemExit(f"no table headed {HEADER!r}")
    next(rows, None)  # the |---|---| line
    for line in rows:
        match = ROW.match(line.rstrip("\n"))
        if not match:
            return
        yield int(match.group(1)), match.group(2)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, output = sys.argv[1:3]
    with open(source, encoding="utf-8") as f:
        rows = list(transcribe(f.read().split("\n")))
    codes = [code for code, _ in rows]
    if len(set(codes)) != len(codes):
        raise SystemExit("duplicate codes in the table")
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("code\tmessage\n")
        for code, text in rows:
            f.write(f"{code}\t{string_tsv.escape(text)}\n")
    print(f"{len(rows)} messages")


if __name__ == "__main__":
    main()
