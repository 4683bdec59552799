"""Checks that no product file writes a mutable global of a lower layer's header.

Usage: check_global_writes.py SOURCE_DIR [--list]

A header's `extern T name;` (not const, not a reference) is a mutable global owned by the
header's folder (layers.tsv). A product file of a higher layer that writes one (assigns it,
assigns through a subscript or a member of it, applies a compound assignment, ++ or --) is
passing a parameter or a result through it, or changing a lower layer's state behind its
owner's rules; the check fails, naming the file, the global and both layers. A file may write
a global of its own folder or of a higher one. Tests, fuzz targets, the tests' support and
the folders that tools/data/global_writes.tsv names as programs (benchmarks, makers, tools)
may reach any layer. The table's "allowed" rows name a global and the one file still allowed
to write it, with why; the list only shrinks, so a row whose file no longer writes the global,
or whose global no header declares, fails too. --list prints every mutable global declared in
a header with its folder, and the writes from higher layers.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import Layers, is_build_tree  # noqa: E402

TABLE = os.path.join("tools", "data", "global_writes.tsv")
DECLARATION = re.compile(r'^[ \t]*extern\s+(?!constexpr\b|"C")([^;(){}]*?)\b([A-Za-z_]\w*)\s*(\[[^\]]*\])?\s*;', re.M)
# The text a C++ file holds outside its comments, strings and character literals.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|(?<!\w)\'(?:\\.|[^\'\\\n])*\'', re.S)
ASSIGNMENT = r"(?:<<=|>>=|[-+*/%|&^]=|=(?!=)|\+\+|--)"
# After the name: subscripts and member steps (.m, [i]) before the operator: the global's own
# storage. A write through a pointer the global holds (->m) changes the object it points at,
# which is that object's own business, and is not counted.
ACCESS = r"(?:\s*\[[^\]\n]*\]|\s*\.\s*[A-Za-z_]\w*)*"


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def code_only(text):
    return NOT_CODE.sub(lambda m: " " if m.group(0)[0] in "/" else '""', text)


def is_product(relative, programs):
    name = os.path.basename(relative)
    if "_test" in name or name.endswith("_fuzz.cpp") or name.startswith("fuzz_"):
        return False
    parts = relative.split("/")
    if "testing" in parts[:-1]:
        return False
    return not any(relative.startswith(program + "/") for program in programs)


def code_files(root, layers):
    """Each code file of a listed folder: its path from the root, folder and code."""
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = sorted(d for d in subdirectories
                                   if not d.startswith(".") and not is_build_tree(os.path.join(directory, d)))
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                relative = os.path.relpath(os.path.join(directory, name), root)
                folder = layers.folder_of(relative)
                if folder is not None:
                    yield relative, folder, code_only(read(os.path.join(directory, name)))


def is_mutable(declared_type):
    """Whether a global of the type may be written: not a reference, and not const itself (a
    pointer to const may be pointed elsewhere, a const pointer may not)."""
    if "&" in declared_type:
        return False
    if "*" in declared_type:
        return not re.search(r"\*\s*const\s*$", declared_type)
    return not re.search(r"(^|\s)const\b", declared_type)


def declared_globals(files):
    """Each mutable global a header declares: its header and folder."""
    found = {}
    for path, folder, text in files:
        if path.endswith(".h"):
            for match in DECLARATION.finditer(text):
                if is_mutable(match.group(1)):
                    found.setdefault(match.group(2), (path, folder))
    return found


def write_pattern(name):
    word = re.escape(name)
    return re.compile(rf"(?<![\w.>])(?:::\s*)?{word}\b{ACCESS}\s*{ASSIGNMENT}|(?:\+\+|--)\s*(?:::\s*)?{word}\b")


# The token before a name that declares a variable of that name (a member, a local, a
# parameter: `bool QuietFlag = false;`), which is no write of the global.
DECLARING = re.compile(r"(?:\b([A-Za-z_]\w*)|[>*&])\s*$")
STATEMENT_WORDS = {"return", "else", "do", "case", "throw", "co_return", "co_yield"}


def writes_global(pattern, text):
    for match in pattern.finditer(text):
        before = DECLARING.search(text, max(0, match.start() - 80), match.start())
        if before is None or (before.group(1) or "") in STATEMENT_WORDS or text[match.start()] in "+-":
            return True
    return False


def writes(files, declared, layers, programs):
    """Each (global, file) where a product file of a higher layer writes the global."""
    patterns = {name: write_pattern(name) for name in declared}
    words = re.compile(r"[A-Za-z_]\w*")
    found = set()
    for path, folder, text in files:
        if not is_product(path, programs):
            continue
        for name in set(words.findall(text)) & patterns.keys():
            owner = declared[name][1]
            if folder != owner and layers.layer[folder] > layers.layer[owner] and writes_global(patterns[name], text):
                found.add((name, path))
    return found


def read_table(root):
    """The program folders and the allowed (global, file) rows, each with its why."""
    path = os.path.join(root, TABLE)
    programs, allowed = {}, {}
    if os.path.exists(path):
        lines = [l for l in read(path).splitlines() if l.strip() and not l.startswith("#")]
        header = lines[0].split("\t")
        for number, line in enumerate(lines[1:], start=2):
            row = dict(zip(header, line.split("\t")))
            if row.get("kind") == "program":
                programs[row["file"]] = row.get("why", "")
            elif row.get("kind") == "allowed":
                allowed[(row["global"], row["file"])] = row.get("why", "")
            else:
                raise SystemExit(f"{TABLE}: row {number}: kind is neither program nor allowed")
            if not row.get("why"):
                raise SystemExit(f"{TABLE}: row {number}: says no why")
    return programs, allowed


def check(root):
    layers = Layers(os.path.join(root, "layers.tsv"))
    programs, allowed = read_table(root)
    files = list(code_files(root, layers))
    declared = declared_globals(files)
    found = writes(files, declared, layers, programs)
    errors = []
    for name, path in sorted(found - allowed.keys()):
        header, owner = declared[name]
        errors.append(f"{path}: writes {name}, declared in {header} of {layers.describe(owner)}, "
                      f"from {layers.describe(layers.folder_of(path))}")
    for name, path in sorted(allowed.keys() - found):
        why = "no header declares it" if name not in declared else "the file no longer writes it"
        errors.append(f"{TABLE}: the row allowing {path} to write {name} must go: {why}")
    return declared, found, errors


def main():
    arguments = [a for a in sys.argv[1:] if a != "--list"]
    if len(arguments) != 1:
        raise SystemExit(__doc__)
    declared, found, errors = check(arguments[0])
    if "--list" in sys.argv:
        for name, (header, _) in sorted(declared.items()):
            print(f"{name}\t{header}\t" + " ".join(sorted(p for n, p in found if n == name)))
    for line in errors:
        print(line)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
