"""Checks that every mutable global a header declares is put back by a registered reset.

Usage: check_process_resets.py SOURCE_DIR

A header's `extern T name;` (not const) is process-wide state. ResetProcessState (foundation/
process_state.h) returns such state to its start-up values by the resets registered through
ProcessStateReset or RegisterProcessStateReset; a test run after another, or a second
document session, relies on it. The check fails, naming the header, for each such global
that no registered reset names, directly or through the functions it calls, unless
tools/data/unreset_globals.tsv lists it with the reason it needs none; a row of that table
naming no declared global fails too. Test and fuzz sources, build trees and hidden folders
are left out.
"""
import os
import re
import sys

EXTERN = re.compile(r"^extern\s+(?!const\b|constexpr\b|\"C\")([^;(]*?)\b(\w+)\s*(\[[^\]]*\])?\s*;", re.M)
REGISTRATION = re.compile(r"\b(?:ProcessStateReset\s+\w+|RegisterProcessStateReset)\s*\(")
# A function's start at the beginning of a line: its name just before the parameter list.
# A free function's definition at the start of a line (members are not followed: a reset
# names the objects whose members it calls).
DEFINITION = re.compile(r"^(?!.*::\s*~?\w+\s*\()[A-Za-z_][^;{}()=]*?\b([A-Za-z_]\w*)\s*\(", re.M)
CALL = re.compile(r"(?<![.>:\w])([A-Za-z_]\w*)\s*\(")
WORD = re.compile(r"[A-Za-z_]\w*")
TABLE = os.path.join("tools", "data", "unreset_globals.tsv")


def is_build_tree(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def sources(root):
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = sorted(d for d in subdirectories
                                   if not d.startswith(".") and not is_build_tree(os.path.join(directory, d)))
        for name in sorted(files):
            if name.endswith((".h", ".cpp")) and not name.endswith(("_test.cpp", "_fuzz.cpp", "_test_util.h")):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, root), read(path)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def without_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def balanced(text, start, opening, closing):
    """The text from text[start] (an opening bracket) to its closing bracket, or None."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
    return None


def function_bodies(text):
    """Each function defined at the start of a line, by its last name: its body's text."""
    bodies = {}
    for match in DEFINITION.finditer(text):
        parameters = balanced(text, match.end() - 1, "(", ")")
        if parameters is None:
            continue
        after = match.end() - 1 + len(parameters)
        brace = text.find("{", after)
        if brace < 0 or ";" in text[after:brace]:
            continue
        body = balanced(text, brace, "{", "}")
        if body:
            bodies.setdefault(match.group(1), []).append(body)
    return bodies


def reset_text(files):
    """The text of every registered reset and of the functions it reaches, transitively."""
    bodies = {}
    registered = []
    for _, text in files:
        for name, found in function_bodies(text).items():
            bodies.setdefault(name, []).extend(found)
        for match in REGISTRATION.finditer(text):
            argument = balanced(text, match.end() - 1, "(", ")")
            if argument:
                registered.append(argument)
    # A registration names its function (`&ResetThings`) or holds a lambda that calls some.
    reached, pending, seen = [], [(part, WORD) for part in registered], set()
    while pending:
        part, names = pending.pop()
        reached.append(part)
        for word in set(names.findall(part)) - seen:
            seen.add(word)
            pending.extend((body, CALL) for body in bodies.get(word, []))
    return set(WORD.findall("\n".join(reached)))


def declared_globals(files):
    found = {}
    for path, text in files:
        if path.endswith(".h"):
            for match in EXTERN.finditer(without_comments(text)):
                if "&" not in match.group(1):
                    found.setdefault(match.group(2), path)
    return found


def exempt(root):
    path = os.path.join(root, TABLE)
    rows = {}
    if os.path.exists(path):
        lines = [l.rstrip("\n") for l in read(path).splitlines() if l.strip() and not l.startswith("#")]
        header = lines[0].split("\t")
        for line in lines[1:]:
            row = dict(zip(header, line.split("\t")))
            rows[row["name"]] = row["why"]
    return rows


def errors(root):
    files = [(path, without_comments(text) if path.endswith(".cpp") else text) for path, text in sources(root)]
    reset = reset_text(files)
    declared = declared_globals(files)
    allowed = exempt(root)
    found = [f"{path}: {name} is process-wide and no registered reset puts it back"
             for name, path in sorted(declared.items()) if name not in reset and name not in allowed]
    found += [f"{TABLE}: {name} is declared in no header" for name in sorted(allowed) if name not in declared]
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    found = errors(sys.argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
