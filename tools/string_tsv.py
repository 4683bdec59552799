"""Reading and writing the string-list TSV files of foundation/data, and writing texts into
generated C++ sources.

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


def read_table(path):
    """The header and rows (lists of unescaped cells) of a table TSV file as the compiled
    TsvTable holds them: lines starting with '#' and empty lines skipped, the first of the
    rest naming the columns, every row exactly that many cells."""
    with open(path, encoding="utf-8", newline="\n") as f:
        lines = [l for l in f.read().split("\n") if l and not l.startswith("#")]
    if not lines:
        raise SystemExit(f"{path}: no header line")
    header = lines[0].split("\t")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            raise SystemExit(f"{path}: row {number}: {len(cells)} cells, expected {len(header)}")
        rows.append([unescape(c, f"{path}:{number}") for c in cells])
    return header, rows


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


def table_number(text, where, least=None):
    """The decimal integer of a table's cell; a build error naming where for any other text,
    or for one below least."""
    try:
        value = int(text, 10)
    except ValueError:
        raise SystemExit(f"{where}: bad number {text!r}")
    if least is not None and value < least:
        raise SystemExit(f"{where}: bad number {text!r}")
    return value


def c_literal(text):
    """A C++ string literal of the UTF-8 bytes of text; octal escapes never run on."""
    out = ['"']
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= byte < 0x7F and c != "?":
            out.append(c)
        else:
            out.append(f"\\{byte:03o}")
    out.append('"')
    return "".join(out)


class TextBlob:
    """The texts of a generated table as one array of zero-ended texts, each distinct text
    once, found by its offset. A table of offsets into it is read-only data that the loader
    never relocates, where a table of pointers is written at every start."""

    def __init__(self):
        self._offsets = {}
        self._texts = []
        self._size = 0

    def add(self, text):
        """The offset of text in the blob, adding it when it is not there yet."""
        offset = self._offsets.get(text)
        if offset is None:
            offset = self._offsets[text] = self._size
            self._texts.append(text)
            self._size += len(text.encode("utf-8")) + 1
            if self._size > 0xFFFFFFFF:
                raise ValueError("texts too long for 32-bit offsets")
        return offset

    def definition(self, declaration):
        """Source lines defining `declaration` (such as "const char kText[]") as the blob."""
        lines = [f"{declaration} ="]
        lines += [f"    {c_literal(text + chr(0))}" for text in self._texts] or ['    ""']
        lines[-1] += ";"
        return lines


def offsets_definition(declaration, offsets, per_line=12):
    """Source lines defining `declaration` (such as "const std::uint32_t kOffsets[]")."""
    lines = [f"{declaration} = {{"]
    for start in range(0, len(offsets), per_line):
        lines.append("    " + ", ".join(str(o) for o in offsets[start:start + per_line]) + ",")
    if not offsets:
        lines.append("    0,")
    lines.append("};")
    return lines
