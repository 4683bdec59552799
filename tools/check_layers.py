"""Checks the source folders against the layer table layers.tsv.

Usage: check_layers.py SOURCE_DIR LINKS_FILE

LINKS_FILE is written by CMake (bv_layer_check): a line per folder library with its name,
folder, linked libraries and sources. The check fails when
  - a file with code lies in no folder of the table;
  - a folder library links a library of a sibling or a higher layer;
  - a file of a folder library (its sources and every header they reach) includes a file of
    a sibling or a higher layer;
  - any code file includes a header of the tree in angle brackets (#include <accounting/...>),
    which the check above would not follow;
  - the README's Layout does not name every folder of the table, in the table's order;
  - a file of the toolkit column (tools/data/toolkit_column.tsv: the window framework and the
    controls) includes a file of the books' folders, unless the table still allows that file;
    a file allowed there that includes none of the books any more must leave the table.
  - a test file (a test, a fuzz target or their helpers: a name with test, fuzz or fixture in
    it) includes a file of a sibling folder: a test of one window folder that needs another's
    window belongs to app/, and the helpers several folders share to the layer below them.
Tests, fuzz targets and programs are not part of a library and may otherwise reach any layer.
"""
import os
import re
import sys

CODE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)


class Layers:
    def __init__(self, path):
        self.layer = {}
        with open(path, encoding="utf-8") as f:
            lines = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
        header = lines[0].split("\t")
        for number, line in enumerate(lines[1:], start=2):
            row = dict(zip(header, line.split("\t")))
            folder = row["folder"].strip("/")
            if folder in self.layer:
                raise SystemExit(f"{path}: row {number}: {folder} listed twice")
            self.layer[folder] = int(row["layer"])

    def folder_of(self, relative):
        """The longest listed folder holding the file, or None."""
        directory = os.path.dirname(relative)
        while directory:
            if directory in self.layer:
                return directory
            directory = os.path.dirname(directory)
        return None

    def may_reach(self, source, target):
        return source == target or self.layer[target] < self.layer[source]

    def describe(self, folder):
        return f"{folder} (layer {self.layer[folder]})"


def is_build_tree(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def unlisted_code(root, layers):
    errors = []
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = [d for d in subdirectories
                             if not d.startswith(".") and not is_build_tree(os.path.join(directory, d))]
        relative = os.path.relpath(directory, root)
        if relative == ".":
            continue
        if any(f.endswith(CODE_SUFFIXES) for f in files) and not layers.folder_of(relative + "/x"):
            errors.append(f"{relative}: a folder with code that layers.tsv does not list")
    return errors


def code_files(root):
    """The tree's code files outside build trees and hidden folders, in a stable order."""
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = sorted(d for d in subdirectories
                                   if not d.startswith(".") and not is_build_tree(os.path.join(directory, d)))
        for name in sorted(f for f in files if f.endswith(CODE_SUFFIXES)):
            yield os.path.join(directory, name)


def angle_include_errors(root, layers, generated):
    """The tree's own headers named in angle brackets, in any code file of the tree."""
    errors = []
    for path in code_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in ANGLE_INCLUDE.finditer(text):
            header = match.group(1)
            if layers.folder_of(header) and any(os.path.isfile(os.path.join(r, header)) for r in (root, generated)):
                line = text.count("\n", 0, match.start()) + 1
                errors.append(f"{os.path.relpath(path, root)}:{line}: includes the tree's own {header} "
                              f"in angle brackets (quote it)")
    return errors


def read_libraries(links_path, root):
    libraries = {}
    with open(links_path, encoding="utf-8") as f:
        for line in f:
            if not line.strip():
                continue
            name, folder, links, sources = line.rstrip("\n").split("\t")
            libraries[name] = {
                "folder": folder,
                "links": [l for l in links.split("|") if l],
                "sources": [s for s in sources.split("|") if s and s.endswith(CODE_SUFFIXES)],
            }
    return libraries


def link_errors(libraries, layers):
    errors = []
    for name, library in sorted(libraries.items()):
        source = layers.folder_of(library["folder"] + "/x")
        for link in library["links"]:
            target = libraries.get(link)
            if not target or not source:
                continue
            target_folder = layers.folder_of(target["folder"] + "/x")
            if target_folder and not layers.may_reach(source, target_folder):
                errors.append(f"{name} of {layers.describe(source)} links {link} of "
                              f"{layers.describe(target_folder)}")
    return errors


class IncludeGraph:
    """The quoted includes of files, resolved in the source tree or the generated headers."""

    def __init__(self, root, generated):
        self.roots = [root, generated]
        self.cache = {}

    def resolve(self, including, name):
        candidates = [os.path.join(r, name) for r in self.roots]
        candidates.append(os.path.join(os.path.dirname(including), name))
        for candidate in candidates:
            if os.path.isfile(candidate):
                return os.path.normpath(candidate)
        return None

    def includes(self, path):
        if path not in self.cache:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            found = []
            for match in INCLUDE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                found.append((match.group(1), line, self.resolve(path, match.group(1))))
            self.cache[path] = found
        return self.cache[path]


def walk_includes(libraries, root, generated):
    """Every quoted include of the libraries' sources and the headers they reach: the
    including file's and the included file's names relative to the tree (or None), the
    include's line and its text."""
    graph = IncludeGraph(root, generated)
    seen = set()
    pending = [os.path.normpath(s) for library in libraries.values() for s in library["sources"]]

    def relative_name(path):
        for base in (root, generated):
            relative = os.path.relpath(path, base)
            if not relative.startswith(".."):
                return relative
        return None

    while pending:
        path = pending.pop()
        if path in seen or not os.path.isfile(path):
            continue
        seen.add(path)
        source_name = relative_name(path)
        for name, line, resolved in graph.includes(path):
            if resolved:
                pending.append(resolved)
            target_name = relative_name(resolved) if resolved else name
            yield source_name, line, name, target_name


def include_errors(libraries, layers, root, generated):
    errors = set()
    for source_name, line, name, target_name in walk_includes(libraries, root, generated):
        source = layers.folder_of(source_name) if source_name else None
        target = layers.folder_of(target_name) if target_name else None
        if source and target and not layers.may_reach(source, target):
            errors.add(f"{source_name}:{line}: {layers.describe(source)} includes {name} of "
                       f"{layers.describe(target)}")
    return sorted(errors)


class ToolkitColumn:
    """The toolkit column's table: rows "toolkit FOLDER" (the window framework, the controls),
    "books FOLDER" (the folders of the books they may not include, each with its subfolders)
    and "allowed FILE" (a file of the toolkit that still does, until it is mended)."""

    def __init__(self, path):
        self.path = path
        self.toolkit, self.books, self.allowed = [], [], set()
        with open(path, encoding="utf-8") as f:
            lines = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
        header = lines[0].split("\t")
        for number, line in enumerate(lines[1:], start=2):
            row = dict(zip(header, line.split("\t")))
            kind, where = row.get("kind", ""), row.get("path", "").strip("/")
            if kind == "toolkit":
                self.toolkit.append(where)
            elif kind == "books":
                self.books.append(where)
            elif kind == "allowed":
                self.allowed.add(where)
            else:
                raise SystemExit(f"{path}: row {number}: kind {kind!r} is none of toolkit, books, allowed")

    @staticmethod
    def within(relative, folders):
        return next((f for f in folders if relative == f or relative.startswith(f + "/")), None)


def column_errors(libraries, column, root, generated):
    errors = set()
    including = set()
    for source_name, line, name, target_name in walk_includes(libraries, root, generated):
        if not source_name or not target_name or not column.within(source_name, column.toolkit):
            continue
        books = column.within(target_name, column.books)
        if not books:
            continue
        including.add(source_name)
        if source_name not in column.allowed:
            errors.add(f"{source_name}:{line}: the toolkit includes {name} of the books ({books}/); "
                       f"reach it through the framework's port or move the file to dialogs/")
    name = os.path.relpath(column.path, root)
    for allowed in sorted(column.allowed - including):
        errors.add(f"{name}: {allowed} is allowed to include the books but includes none; "
                   f"take it off the table")
    return sorted(errors)


TEST_FILE = re.compile(r"(^|_)(test|tests|fuzz|fixture)(_|\.|$)")


def test_sibling_errors(root, layers, generated):
    """The test files' quoted includes of a folder of their own layer other than their own."""
    graph = IncludeGraph(root, generated)
    errors = []
    for path in code_files(root):
        relative = os.path.relpath(path, root)
        source = layers.folder_of(relative)
        if not source or not TEST_FILE.search(os.path.basename(path)):
            continue
        for included, line, resolved in graph.includes(path):
            target_name = included
            if resolved:
                names = [os.path.relpath(resolved, base) for base in (generated, root)]
                target_name = next((n for n in names if not n.startswith("..")), included)
            target = layers.folder_of(target_name)
            if target and target != source and layers.layer[target] == layers.layer[source]:
                errors.append(f"{relative}:{line}: the test file of {layers.describe(source)} includes "
                              f"{included} of its sibling {target}; move the test to the folder above "
                              f"both or the helper below them")
    return errors


def readme_errors(readme_path, layers):
    with open(readme_path, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Layout\n(.*?)(?=^## )", text, re.M | re.S)
    if not section:
        return [f"{readme_path}: no Layout section"]
    named = []
    for row in section.group(1).splitlines():
        if not row.startswith("|"):
            continue
        first_cell = row.split("|")[1]
        for token in re.findall(r"`([^`]+)/`", first_cell):
            if token in layers.layer:
                named.append(token)
    errors = [f"{readme_path}: the Layout does not name {folder}/"
              for folder in layers.layer if folder not in named]
    for before, after in zip(named, named[1:]):
        if layers.layer[after] < layers.layer[before]:
            errors.append(f"{readme_path}: the Layout names {after}/ after {before}/, "
                          f"against their layers ({layers.layer[after]} < {layers.layer[before]})")
    return errors


def main():
    root, links_path = sys.argv[1:3]
    root = os.path.abspath(root)
    layers = Layers(os.path.join(root, "layers.tsv"))
    generated = os.path.join(os.path.dirname(os.path.abspath(links_path)), "generated")
    libraries = read_libraries(links_path, root)
    errors = unlisted_code(root, layers)
    errors += link_errors(libraries, layers)
    errors += include_errors(libraries, layers, root, generated)
    errors += angle_include_errors(root, layers, generated)
    errors += test_sibling_errors(root, layers, generated)
    errors += readme_errors(os.path.join(root, "README.md"), layers)
    column_path = os.path.join(root, "tools", "data", "toolkit_column.tsv")
    if os.path.isfile(column_path):
        errors += column_errors(libraries, ToolkitColumn(column_path), root, generated)
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} layer faults (layers.tsv gives the order)")
        return 1
    print(f"layers OK: {len(libraries)} libraries of {len(layers.layer)} folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
