"""Finds a global symbol that two of the tree's static libraries both define. A program that
links both gets whichever archive the linker reads first, with no error: a generated table of
one folder answers for another's (two field-label tables once shared one name, and the
program read the wrong one while each unit test passed). Looks at what the compiler made, so
generated names count as much as written ones.

Counted: strong definitions (code, data, read-only data, uninitialised data) of every
libbv_*.a under the build folder. Not counted: weak and inline definitions (templates, inline
functions, their guard variables), which the linker merges by design, and the entry points
that only one program at a time links (main of the test and fuzz drivers).

Usage: check_duplicate_symbols.py BUILD. Prints one line per symbol defined twice (the symbol,
demangled, then its libraries) and exits 1 when there is one; exits 2 when there is nothing to
read."""
import collections
import os
import subprocess
import sys

STRONG = set("TDBRSG")
ENTRY_POINTS = {"main", "LLVMFuzzerTestOneInput"}


def source_folder(build):
    """The source tree the build folder was configured from, or None when it says none."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def archives(build):
    """The folder libraries under the build folder, package staging left out, and so are
    the archives a folder moved away left behind (their source folder is gone)."""
    source = source_folder(build)
    found = []
    for folder, subfolders, files in os.walk(build):
        subfolders[:] = [s for s in subfolders if not s.startswith(("_CPack", "CMakeFiles"))]
        if source and not os.path.isdir(os.path.join(source, os.path.relpath(folder, build))):
            continue
        found += [os.path.join(folder, f) for f in files if f.startswith("libbv_") and f.endswith(".a")]
    return sorted(found)


def strong_symbols(archive):
    """The strong global definitions of one archive."""
    out = subprocess.run(["nm", "-g", "--defined-only", "-P", archive], capture_output=True, text=True,
                         check=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split()
        # Archive members print "lib.a[member.o]:" headers; symbols "name type value size".
        if len(parts) >= 2 and not parts[0].endswith(":") and parts[1] in STRONG:
            symbols.add(parts[0])
    return symbols


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    libraries = archives(argv[1])
    if not libraries:
        print(f"no libbv_*.a under {argv[1]}")
        return 2
    owners = collections.defaultdict(list)
    for archive in libraries:
        for symbol in strong_symbols(archive):
            owners[symbol].append(os.path.relpath(archive, argv[1]))
    clashes = {s: libs for s, libs in owners.items() if len(libs) > 1 and s not in ENTRY_POINTS}
    if not clashes:
        return 0
    names = subprocess.run(["c++filt"], input="\n".join(sorted(clashes)), capture_output=True, text=True).stdout
    for symbol, name in zip(sorted(clashes), names.splitlines()):
        print(f"{name}: {' '.join(sorted(clashes[symbol]))}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
