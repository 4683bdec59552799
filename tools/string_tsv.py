"""Reading and writing the string-list TSV files of foundation/data.

Each file has the header "list<TAB>index<TAB>text" and one row per string. Texts escape
backslash, tab, line feed and carriage return as \\\\, \\t, \\n and \\r.
"""

HEADER = "list\tindex\ttext"

_ESCAPES = {"\\": "\\\\", "\t": "\\t", "\n": "\\n", "\r": "\\r"}
_UNESCAPES = {"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}


def escape(text):
    return "".join(_ESCAPES.get(c, c) for c in text)


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in _UNESCAPES:
                raise ValueError(f"{where}: bad escape in {text!r}")
            out.append(_UNESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_rows(path):
    """Yields (list id, index, text) of every row of a string-list TSV file."""
    with open(path, encoding="utf-8", newline="\n") as f:
        lines = f.read().split("\n")
    if not lines or lines[0] != HEADER:
        raise ValueError(f"{path}: first line must be {HEADER!r}")
    for number, line in enumerate(lines[1:], start=2):
        if line == "":
            continue
        fields = line.split("\t")
        if len(fields) != 3:
            raise ValueError(f"{path}:{number}: expected 3 fields, found {len(fields)}")
        where = f"{path}:{number}"
        yield int(fields[0]), int(fields[1]), unescape(fields[2], where)


def write_rows(path, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER + "\n")
        for list_id, index, text in rows:
            f.write(f"{list_id}\t{index}\t{escape(text)}\n")
