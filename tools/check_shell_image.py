"""Checks that the command-line program's image links no object of the window layers.

Usage: check_shell_image.py LINK_MAP SOURCE_DIR

LINK_MAP is the linker's map of build/app/brantovale (app/CMakeLists.txt writes it beside the
program). Its "Archive member included" section names each object the linker took from a
folder library and the reference that pulled it in. The window layers are the folders of
layers.tsv from the window framework's layer (ui) up to the application's (app) inclusive:
the framework, the controls, the dialogs, the window folders and app. The check fails, naming
each object and what pulled it, when the image holds an object of those folders that the
allow-list (tools/data/shell_image_allowed.tsv: a file and the reason it may be linked) does
not list; an entry that the image no longer links must leave the list too.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import Layers  # noqa: E402

MEMBER = re.compile(r"^(\S+\.a)\(([^()]+)\.o\)(?:\s+(.*))?$")


def window_folders(layers):
    """The folders from the window framework's layer (ui) up to the application's (app)."""
    low, high = layers.layer["ui"], layers.layer["app"]
    return {folder for folder, layer in layers.layer.items() if low <= layer <= high}


def linked_members(map_path):
    """(archive folder, source file, what pulled it) for each archive member the image holds."""
    members = []
    with open(map_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("Archive member included to satisfy reference by file (symbol)")
    except ValueError:
        raise SystemExit(f"{map_path}: no archive members listed (not a link map?)")
    at = start + 1
    while at < len(lines):
        line = lines[at]
        if line.startswith(("Discarded input sections", "Memory Configuration", "Allocating common symbols")):
            break
        match = MEMBER.match(line)
        at += 1
        if not match:
            continue
        reason = match.group(3)
        if not reason and at < len(lines) and lines[at].startswith(" "):
            reason = lines[at].strip()
            at += 1
        archive, source = match.group(1), match.group(2)
        members.append((os.path.dirname(archive), source, reason or ""))
    return members


def read_allowed(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 2 or not fields[1].strip():
                raise SystemExit(f"{path}:{number}: a file and the reason it may be linked, tab-separated")
            allowed[fields[0]] = fields[1]
    return allowed


def check(map_path, source_dir, allowed_path):
    """The faults: lines naming window objects not allowed, and allowed files not linked."""
    layers = Layers(os.path.join(source_dir, "layers.tsv"))
    windows = window_folders(layers)
    allowed = read_allowed(allowed_path)
    faults = []
    linked = set()
    for folder, source, reason in linked_members(map_path):
        file = f"{folder}/{source}"
        if os.path.isabs(folder) or layers.folder_of(file) not in windows:
            continue
        linked.add(file)
        if file not in allowed:
            faults.append(f"{file} is linked into the command-line program, pulled in by {reason}")
    for file in sorted(set(allowed) - linked):
        faults.append(f"{file} is allowed but no longer linked: take it out of {os.path.basename(allowed_path)}")
    return faults


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    source_dir = argv[2]
    faults = check(argv[1], source_dir, os.path.join(source_dir, "tools", "data", "shell_image_allowed.tsv"))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
