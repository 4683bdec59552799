"""Answers the Debian package dependencies of the program, for its package's Depends field.

Usage: deb_depends.py program [extra dependency ...]

The program links a few libraries at start (its ELF NEEDED entries) and loads the others by
their SONAME on first use (cmake/LazyLibrary.cmake's stubs, whose names it holds as texts):
both kinds are found, each library file's package asked of dpkg, and the dependency that
package declares for its library (its shlibs or symbols file: "libgtk-3-0 (>= 3.24.0)")
taken, else the package at its installed upstream version or later. The extras follow.
"""

import os
import re
import subprocess
import sys

_SONAME = re.compile(rb"\blib[A-Za-z0-9_+.-]*?\.so(?:\.[0-9]+)*(?=\x00)")
_LIBRARY_FOLDERS = ["/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib", "/usr/lib", "/lib64", "/usr/lib64"]


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else ""


def sonames(program):
    with open(program, "rb") as f:
        data = f.read()
    names = {m.group(0).decode() for m in _SONAME.finditer(data)}
    for line in run("objdump", "-p", program).splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == "NEEDED":
            names.add(fields[1])
    return sorted(names)


def library_file(soname):
    for folder in _LIBRARY_FOLDERS:
        path = f"{folder}/{soname}"
        if os.path.exists(path):
            return path
    return None


def owning_package(path):
    # "libgtk-3-0:amd64: /usr/lib/x86_64-linux-gnu/libgtk-3.so.0"; a merged /usr may list
    # the file under /lib or /usr/lib, so both are asked.
    candidates = [path]
    if path.startswith("/usr/lib/"):
        candidates.append(path[4:])
    elif path.startswith("/lib/"):
        candidates.append("/usr" + path)
    for candidate in candidates:
        answer = run("dpkg-query", "-S", candidate)
        if answer:
            return answer.split(":")[0].split(",")[0].strip()
    return None


def declared_dependency(package, soname):
    """The dependency the package's shlibs or symbols file gives for the library."""
    match = re.match(r"(.+?)\.so\.(.+)$", soname) or re.match(r"(.+?)-(\d[\d.]*)\.so$", soname)
    for kind in ("shlibs", "symbols"):
        path = run("dpkg-query", "--control-path", package, kind).strip()
        if not path:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for line in lines:
            fields = line.split(None, 2)
            if kind == "shlibs" and match and len(fields) == 3 and fields[0] == match.group(1) and fields[1] == match.group(2):
                return fields[2].split("|")[0].strip()
            if kind == "symbols" and fields and fields[0] == soname and len(fields) >= 2:
                minimum = fields[2] if len(fields) > 2 else ""
                return f"{fields[1]} (>= {minimum})" if minimum and minimum != "#MINVER#" else fields[1]
    version = run("dpkg-query", "-W", "-f=${Version}", package).strip()
    upstream = re.sub(r"^\d+:", "", version).split("-")[0].split("+")[0]
    return f"{package} (>= {upstream})" if upstream else package


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    depends = []
    for soname in sonames(argv[1]):
        path = library_file(soname)
        package = owning_package(path) if path else None
        if not package:
            sys.stderr.write(f"deb_depends.py: no package has {soname}\n")
            continue
        dependency = declared_dependency(package, soname)
        if dependency not in depends:
            depends.append(dependency)
    depends += [extra for extra in argv[2:] if extra not in depends]
    print(", ".join(depends))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
