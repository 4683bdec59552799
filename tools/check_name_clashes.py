"""Finds types and functions of the same qualified name defined in two source files of the
tree outside an anonymous namespace: one program linking both breaks the one-definition
rule, and nothing but the sanitizers (sometimes) sees it: one class's inline members or
layout are used for the other's objects.

Reads the C++ sources (.cpp and .h) under the root, skipping build folders. Counted: class,
struct and union definitions at namespace scope (nested ones under their class's name), and
free functions defined in .cpp files (name and parameter text). Not counted: anything in an
anonymous namespace or inside a function, static functions, template parameters, and the
entry points and hooks each program has its own of (main, the fuzzers' LLVMFuzzerTestOneInput,
the sanitizers' default options and suppressions).

Usage: check_name_clashes.py ROOT. Prints one line per clash (the name, then the files) and
exits 1 when there is one."""
import collections
import os
import re
import sys

SKIPPED_FOLDERS = {".git"}
# Each program has its own: its entry, and the sanitizers' hooks it may define.
ENTRY_POINTS = {"main", "LLVMFuzzerTestOneInput", "__lsan_default_suppressions", "__asan_default_options"}
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "namespace", "operator", "extern", "return", "sizeof",
                 "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P"}

TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\''
    r'|[{};]|[A-Za-z_][A-Za-z0-9_:]*|[^\sA-Za-z_{};"\']+', re.S)
PREPROCESSOR = re.compile(r'^\s*#.*(?:\\\n.*)*', re.M)
FUNCTION = re.compile(r'^(.*?)\b([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)')


def skip_template_header(tokens):
    """The tokens after a leading template<...> (the parameters are no definitions)."""
    if not tokens or tokens[0] != "template":
        return tokens
    depth = 0
    for k, token in enumerate(tokens[1:], 1):
        if not re.match(r"[A-Za-z_]", token):
            depth += token.count("<") - token.count(">")
            if depth <= 0:
                return tokens[k + 1:]
    return []


def class_name(tokens):
    """The name a class/struct/union head defines, or None."""
    for j, token in enumerate(tokens):
        if token in ("class", "struct", "union") and j + 1 < len(tokens):
            before = tokens[:j]
            if "enum" in before or any(b == "=" or "(" in b for b in before):
                return None
            name = tokens[j + 1]
            return name if re.match(r"[A-Za-z_]", name) and name != "alignas" else None
    return None


def function_key(tokens):
    """'name(parameters)' of a free function definition head, or None."""
    match = FUNCTION.match(" ".join(tokens))
    if not match:
        return None
    prefix, name, parameters = match.groups()
    if "static" in prefix.split() or "=" in prefix or name in NOT_FUNCTIONS or name in ENTRY_POINTS:
        return None
    if prefix.rstrip().endswith("::") or "." in prefix:
        return None
    return name + "(" + re.sub(r"\s+", "", parameters) + ")"


def definitions(path, text):
    """The qualified names the file defines outside anonymous namespaces and functions."""
    found = []
    scopes = []  # ("ns", name), ("anon",), ("class", name), ("block",)
    head = []
    for match in TOKEN.finditer(PREPROCESSOR.sub("", text)):
        token = match.group(0)
        if token[:2] in ("//", "/*") or token[0] in "\"'" or token.startswith('R"'):
            continue
        if token == "{":
            scope = ("block",)
            hidden = any(s[0] in ("anon", "block") for s in scopes)
            qualifier = "::".join(s[1] for s in scopes if s[0] in ("ns", "class"))
            words = head[1:] if head[:1] == ["inline"] else head
            if words[:1] == ["namespace"]:
                scope = ("ns", words[1]) if len(words) > 1 else ("anon",)
            elif words[:1] == ["extern"] and len(words) == 2:
                scope = ("ns", "")  # extern "C" {: the strings are skipped, so one word
            else:
                body = skip_template_header(head)
                name = class_name(body)
                if name:
                    scope = ("class", name)
                    if not hidden and "::" not in name:
                        found.append((qualifier + "::" if qualifier else "") + name)
                elif path.endswith(".cpp") and not hidden and not any(s[0] == "class" for s in scopes):
                    key = function_key(body)
                    if key:
                        found.append((qualifier + "::" if qualifier else "") + key)
            scopes.append(scope)
            head = []
        elif token == "}":
            if scopes:
                scopes.pop()
            head = []
        elif token == ";":
            head = []
        else:
            head.append(token)
    return [name.replace("::::", "::").lstrip(":") for name in found]


def clashes(root):
    where = collections.defaultdict(set)
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(f for f in subfolders if f not in SKIPPED_FOLDERS and not f.startswith("build"))
        for file in files:
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as source:
                for name in definitions(path, source.read()):
                    where[name].add(os.path.relpath(path, root))
    return {name: sorted(paths) for name, paths in sorted(where.items()) if len(paths) > 1}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = clashes(sys.argv[1])
    for name, paths in found.items():
        print(name + "\t" + " ".join(paths))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
