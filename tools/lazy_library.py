#!/usr/bin/env python3
"""Writes a stub that stands in for a shared library until the program first calls it.

    lazy_library.py <library file> <stub name> <output .cpp> [<library file>...]

Libraries named after the output are ones whose own stubs define some of the same functions
(a library that carries a copy of another's): this stub leaves those functions to them, so
that the two stubs link together.

The stub defines every function the library exports. Each one jumps through its slot of a
table; an empty slot leads to a binder that opens the library by its SONAME (dlopen, once)
and looks the function up (dlsym), fills the slot and goes on into the function with the
caller's arguments untouched. A library or function that cannot be had ends the program
with the loader's own message and status, as a missing library would at start.

Only functions can be forwarded this way: a variable of the library has no stand-in, so a
program that uses one fails to link against the stub and keeps the library linked.
"""
import struct
import sys

SHT_DYNAMIC = 6
SHT_DYNSYM = 11
SHT_GNU_VERSYM = 0x6FFFFFFF
DT_SONAME = 14
STT_FUNC = 2
STT_GNU_IFUNC = 10
STB_GLOBAL = 1
STV_DEFAULT = 0
VERSYM_HIDDEN = 0x8000


def read_exports(path):
    """(SONAME, sorted exported function names) of a 64-bit little-endian ELF library."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        sys.exit(f"{path}: not a 64-bit little-endian ELF file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]

    def string(table, offset):
        start = sections[table][4] + offset
        return data[start:data.index(b"\0", start)].decode()

    by_type = {s[1]: (i, s) for i, s in enumerate(sections)}
    dynsym_index, dynsym = by_type[SHT_DYNSYM]
    dynamic_index, dynamic = by_type[SHT_DYNAMIC]
    versym = by_type.get(SHT_GNU_VERSYM, (None, None))[1]

    soname = None
    for at in range(dynamic[4], dynamic[4] + dynamic[5], 16):
        tag, value = struct.unpack_from("<qQ", data, at)
        if tag == DT_SONAME:
            soname = string(dynamic[6], value)
    if soname is None:
        sys.exit(f"{path}: the library has no SONAME")

    names = set()
    for i in range(dynsym[5] // 24):
        name, info, other, shndx, _, _ = struct.unpack_from("<IBBHQQ", data, dynsym[4] + i * 24)
        kind, binding = info & 0xF, info >> 4
        if shndx == 0 or kind not in (STT_FUNC, STT_GNU_IFUNC):
            continue
        if binding != STB_GLOBAL or other & 3 != STV_DEFAULT:
            continue  # a weak one is a C++ template's or inline's copy, which callers make their own
        if versym and struct.unpack_from("<H", data, versym[4] + i * 2)[0] & VERSYM_HIDDEN:
            continue  # an older version kept for old programs; a link binds the default one
        names.add(string(dynsym[6], name))
    return soname, sorted(names)


# x86-64: a function's slot is loaded into r11 (free at a call) and jumped through; an empty
# slot passes its index in r11 to the binder, which keeps every argument register (and rax,
# the vector-argument count of a variadic call) across the lookup.
FUNCTION = """\
  .globl {name}
  .type {name}, @function
{name}:
  endbr64
  movq {stub}_slots+{offset}(%rip), %r11
  testq %r11, %r11
  jz 1f
  jmpq *%r11
1:
  movl ${index}, %r11d
  jmp {stub}_bind
  .size {name}, .-{name}
"""

SAVED = ["rdi", "rsi", "rdx", "rcx", "r8", "r9", "rax", "r10"]
VECTORS = 8
# Entered with rsp at 8 mod 16; eight pushes keep it there, so the vector area adds 8.
VECTOR_AREA = VECTORS * 16 + 8

BINDER = (
    "  .p2align 4\n  .type {stub}_bind, @function\n{stub}_bind:\n  .cfi_startproc\n"
    + "".join(f"  pushq %{r}\n  .cfi_adjust_cfa_offset 8\n" for r in SAVED)
    + f"  subq ${VECTOR_AREA}, %rsp\n  .cfi_adjust_cfa_offset {VECTOR_AREA}\n"
    + "".join(f"  movdqu %xmm{i}, {16 * i}(%rsp)\n" for i in range(VECTORS))
    + "  movl %r11d, %edi\n  call {stub}_resolve\n  movq %rax, %r11\n"
    + "".join(f"  movdqu {16 * i}(%rsp), %xmm{i}\n" for i in range(VECTORS))
    + f"  addq ${VECTOR_AREA}, %rsp\n  .cfi_adjust_cfa_offset -{VECTOR_AREA}\n"
    + "".join(f"  popq %{r}\n  .cfi_adjust_cfa_offset -8\n" for r in reversed(SAVED))
    + "  jmpq *%r11\n  .cfi_endproc\n  .size {stub}_bind, .-{stub}_bind\n"
)

RESOLVER = """\
// Written by tools/lazy_library.py from {path}: stands in for {soname} until its first call.
#include <dlfcn.h>
#include <errno.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#define STUB_HIDDEN __attribute__((visibility("hidden")))

namespace {{

// The names one after another, each ended by a zero byte, and where each starts: plain
// data, so the stub costs the loader no relocation at start.
const char kNameText[] =
{names};
const unsigned kNameStart[] = {{{starts}}};

// Ends the program as the loader does when a library or symbol is missing at start.
[[noreturn]] void Fail(const char* what) {{
  const char* reason = dlerror();
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\\n", program_invocation_short_name, what, reason ? reason : "{soname}");
  _exit(127);
}}

void* Library() {{
  static void* const handle = [] {{
    void* opened = dlopen("{soname}", RTLD_LAZY);
    if (!opened) Fail("error while loading shared libraries");
    return opened;
  }}();
  return handle;
}}

}}  // namespace

extern "C" {{

STUB_HIDDEN void* {stub}_slots[{count}];

// The binder's lookup: the function of the index, kept in its slot for every later call.
STUB_HIDDEN void* {stub}_resolve(unsigned index) {{
  void* function = dlsym(Library(), kNameText + kNameStart[index]);
  if (!function) Fail("symbol lookup error");
  __atomic_store_n(&{stub}_slots[index], function, __ATOMIC_RELEASE);
  return function;
}}

}}  // extern "C"

#if defined(__x86_64__)
asm(R"(
  .text
{binder}{functions})");
#else
#error "the lazy library stubs are written for x86-64"
#endif
"""


def starts(names):
    at = 0
    for name in names:
        yield at
        at += len(name) + 1


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    path, stub, output = sys.argv[1:4]
    soname, names = read_exports(path)
    for beside in sys.argv[4:]:
        theirs = set(read_exports(beside)[1])
        names = [name for name in names if name not in theirs]
    functions = "".join(
        FUNCTION.format(name=name, stub=stub, index=i, offset=8 * i) for i, name in enumerate(names))
    text = RESOLVER.format(
        path=path, soname=soname, stub=stub, count=max(len(names), 1),
        names="\n".join(f'    "{name}\\0"' for name in names) if names else '    ""',
        starts=", ".join(str(start) for start in starts(names)) or "0",
        binder=BINDER.format(stub=stub), functions=functions)
    with open(output, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
