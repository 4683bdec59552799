#!/usr/bin/env python3
"""The program's start-up layout: the code and data its short runs touch, side by side.

    start_layout.py record <program> <list>    runs the program's short runs under valgrind
                                               and writes the sections of its own they touched
    start_layout.py script <list> <script>     writes the linker script that places them

A short run (an expression, a document's open) pages in each piece of the program it touches:
spread over 16 MB of code and 32 MB of constants, each costs a page fault. The list names, in
the order the runs of RUNS first touch them, the input sections (every function and datum
has one: -ffunction-sections, -fdata-sections) of the functions they execute and of the
constants and variables they read or write (valgrind's lackey traces both); the link
(cmake/StartLayout.cmake) places each kind, with the static initialisers, in an output
section of its own ahead of the rest. Only the order changes: a name the program no longer
has matches nothing, so the list goes stale gracefully; record it again when the start
changes much.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

# The runs whose pieces are laid out, in one private home: the start and an expression, then
# making a document, then opening it (the second -N run opens what the first made).
RUNS = [["-q", "-e", "=1+1"], ["-q", "-N", "-e", "=CurrentPer"], ["-q", "-N", "-e", "=CurrentPer"]]

# Where valgrind loads a position-independent program.
VALGRIND_BASE = 0x108000

# The output sections of the layout: the kind of input section each gathers, the output
# section it goes before.
KINDS = [(".text", ".text"), (".rodata", ".rodata"), (".data", ".data"), (".bss", ".bss")]
SYMBOL = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")


def image_symbols(program):
    """(start addresses, [(start, end, names, kind)]) of the functions and data of the
    program's image in the sections the layout orders, names being every symbol of the one
    address (a constructor's complete- and base-object names). The relocated tables
    (.data.rel.ro) are left out: the loader writes every page of them anyway."""
    sections = []
    for line in subprocess.run(["readelf", "-SW", program], capture_output=True, text=True).stdout.splitlines():
        match = re.search(r"\]\s+(\S+)\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if match and int(match.group(3), 16):
            sections.append((int(match.group(3), 16), int(match.group(4), 16), match.group(1)))

    def kind_at(address):
        for start, size, name in sections:
            if start <= address < start + size and not name.startswith(".data.rel.ro"):
                for kind, _ in KINDS:
                    if name == kind or name.startswith(kind + "."):
                        return kind
        return None

    by_start = {}
    for line in subprocess.run(["nm", "-S", "-n", program], capture_output=True, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) != 4 or fields[2] not in "tTwWbBdDrRvVu" or not SYMBOL.match(fields[3]):
            continue
        start, size = int(fields[0], 16), int(fields[1], 16)
        kind = kind_at(start)
        if kind and size and ".cold" not in fields[3]:  # the cold parts stay with the cold code
            entry = by_start.setdefault(start, [start, start + size, [], kind])
            entry[2].append(fields[3])
    symbols = [tuple(by_start[start]) for start in sorted(by_start)]
    return [s[0] for s in symbols], symbols


def touched(program, arguments, home, starts, symbols):
    """The input sections of the functions one run executed and the data it read or wrote,
    in the order it first did (lackey's trace of every instruction and memory access)."""
    with tempfile.NamedTemporaryFile(suffix=".lackey") as out:
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + out.name, program] +
                       arguments, env=dict(os.environ, HOME=home), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        trace = open(out.name, encoding="utf-8", errors="replace")
        seen, order = set(), []
        for line in trace:
            # "I  address,size" an instruction, " L", " S", " M" a load, store or both.
            if len(line) < 4 or not (line[0] == "I" or line[1] in "LSM"):
                continue
            address = int(line[3:].split(",")[0], 16) - VALGRIND_BASE
            at = bisect.bisect_right(starts, address) - 1
            if at < 0 or at in seen:
                continue
            start, end, names, kind = symbols[at]
            if address < end:
                seen.add(at)
                order.extend(kind + "." + name for name in names)
    return order


def record(program, path):
    starts, symbols = image_symbols(program)
    seen, order = set(), []
    with tempfile.TemporaryDirectory() as home:
        for arguments in RUNS:
            for section in touched(program, arguments, home, starts, symbols):
                # The static initialisers and the type names are gathered whole.
                if section not in seen and not section.startswith((".text._GLOBAL__sub_I", ".rodata._ZTS")):
                    seen.add(section)
                    order.append(section)
    with open(path, "w") as out:
        out.write("# The sections the program's short runs touch, in the order they first do\n")
        out.write("# (tools/start_layout.py record; cmake --build build --target brantovale_record_start_layout).\n")
        out.writelines(section + "\n" for section in order)


def script(path, output):
    sections = [line.strip() for line in open(path) if line.strip() and not line.startswith("#")]
    with open(output, "w") as out:
        out.write("/* Made by tools/start_layout.py from %s. */\n" % os.path.basename(path))
        for kind, before in KINDS:
            out.write("SECTIONS\n{\n  %s.start_path : {\n" % kind)
            if kind == ".text":
                out.write("    *(.text.startup .text.startup.*)\n")
            if kind == ".rodata":
                # Constants read all over the program, some 140 KB in one place instead of
                # spread over the rest: the type names that type checks and casts compare, the
                # merged numbers and the strings of no one function, and the static
                # initialisers' strings.
                out.write("    *(.rodata._ZTS*)\n    *(.rodata.cst2 .rodata.cst4 .rodata.cst8 .rodata.cst16 .rodata.cst32)\n")
                out.write("    *(.rodata.str1.1 .rodata.str1.8 .rodata._GLOBAL__sub_I_*)\n")
            for section in sections:
                if section.startswith(kind + "."):
                    out.write("    *(%s)\n" % section)
                elif kind == ".rodata" and section.startswith(".text."):
                    # The string constants of a function, which have no names of their own.
                    function = section[len(".text."):]
                    out.write("    *(.rodata.%s.str1.1 .rodata.%s.str1.8)\n" % (function, function))
            out.write("  }\n}\nINSERT BEFORE %s;\n" % before)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "script":
        script(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
