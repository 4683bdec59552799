"""Compiles the program's window resources into a C++ source (platform/window/resources.h).

Usage: gen_resources.py RESOURCE_FOLDER OUTPUT.cpp

The folder holds one sub-folder per kind; a file's name starts with its resource id
(digits), the rest of the name is free:

  forms/<id>*.json        'FORM'  window layouts: the JSON form of a window definition,
                                  written as the resource list "MooM"/"Form" of one 'fhdr'
                                  record 0 and 'fitm' records 1..n
  strings/<id>*.tsv       'STR#'  string list: one string a line (\\t, \\n, \\\\ escapes);
                                  u16 count, then length-prefixed strings
  menus/<id>*.json        'MENU'  menu bar or pop-up menu (layout in resources.h)
  accelerators/<id>*.tsv  'ACCL'  key, modifiers, command (layout in resources.h)
  icons/<id>*.txt         'ICON'  pixel picture, compiled to PNG
  cursors/<id>*.txt       'CURS'  pixel picture with a hot spot: i16 x, i16 y, then PNG
  sounds/<id>*.txt        'WAVE'  a tune, compiled to a WAVE file of 16-bit mono PCM

All numbers are big-endian. A pixel picture is a palette ("c #RRGGBB" or "c #AARRGGBB", one
character a line; "." is transparent), an optional "hotspot x y" line, a line "pixels" and
then the rows, all of one width.

A tune is made of lines "rate HZ" (samples a second, once, before the notes; default 22050),
"tone HZ MS AMPLITUDE" (a sine of that pitch, that many milliseconds long, AMPLITUDE from 0
to 1; its first and last 3 ms fade in and out so that it starts and ends without a click)
and "rest MS" (silence).
"""
import json
import math
import os
import re
import struct
import sys
import zlib

from byte_array import write_byte_array
from string_tsv import unescape

ITEM_KINDS = ["OKButton", "CancelButton", "Button", "Checkbox", "RadioButton", "Popup", "StatText",
              "EditText", "Box", "Line", "List", "Pic", "Icon", "Webview", "Slider", "TabPanel"]
FLAG_WORDS = ["AUTOSIZEW", "AUTOSIZEH", "USE_RSRC", "DOUBLE", "ENABLED", "VISIBLE"]
SIZING = ["FIXEDLEFT", "FIXEDRIGHT", "FIXEDTOP", "FIXEDBOTTOM", "FIXEDSTICKY", "ELASTIC",
          "CENTREDHORIZ", "CENTREDVERT"]
EDIT_TYPES = ["TEXT", "INT", "FLOAT", "DATE"]


class Fail(Exception):
    pass


def pstr(text, limit):
    data = text.encode("utf-8")
    if len(data) > limit:
        raise Fail(f"text longer than {limit} bytes: {text[:40]!r}")
    return bytes([len(data)]) + data


def i16(v):
    return struct.pack(">h", int(v))


def u8(v):
    return struct.pack(">B", int(v) & 0xFF)


def s8(v):
    return struct.pack(">b", int(v))


def bounds(obj):
    return b"".join(i16(obj.get(k, 0)) for k in ("left", "top", "right", "bottom"))


def flag_bits(words):
    bits = 0
    for word in filter(None, words.split("|")):
        if word not in FLAG_WORDS:
            raise Fail(f"unknown item flag {word!r}")
        bits |= 1 << FLAG_WORDS.index(word)
    return bits


def sizing(name):
    if name not in SIZING:
        raise Fail(f"unknown sizing {name!r}")
    return SIZING.index(name)


def just(item):
    text = next((v for k, v in item.items() if k.startswith("just")), "L")
    return {"R": -1, "C": 1}.get(text[:1], 0)


def form_item(item):
    if item.get("kind") not in ITEM_KINDS:
        raise Fail(f"bad item type {item.get('kind')!r}")
    kind = ITEM_KINDS.index(item["kind"]) + 1
    out = i16(kind) + i16(flag_bits(item.get("flags", ""))) + bounds(item.get("bounds", {}))
    out += pstr(item.get("itemID", ""), 19) + pstr(item.get("comment", ""), 255)
    out += u8(sizing(item.get("hSizing", "FIXEDLEFT"))) + u8(sizing(item.get("vSizing", "FIXEDTOP")))
    out += u8(item.get("layer", 0))
    size, title, text = u8(item.get("fontsize", 0)), item.get("title", ""), item.get("text", "")
    if kind in (1, 2, 3, 4):
        out += size + pstr(title, 255)
    elif kind == 5:
        out += size + pstr(title, 255) + pstr(item.get("groupID", ""), 19) + i16(item.get("res_id", 0))
    elif kind == 6:
        out += size + pstr(title, 255) + pstr(text, 255) + i16(item.get("titleWidth", 0))
        out += i16(item.get("res_id", 0))
    elif kind in (7, 8):
        kind_of_value = item.get("type", "")
        value_type = EDIT_TYPES.index(kind_of_value) + 1 if kind_of_value in EDIT_TYPES else 0
        out += size + s8(just(item)) + u8(value_type) + u8(item.get("format", 0)) + pstr(text, 255)
        out += u8(item.get("fontstyle", 0))
    elif kind in (9, 10):
        out += pstr(title, 255) + u8(item.get("framePat", 0)) + u8(item.get("fillPat", 0))
    elif kind == 11:
        out += i16(item.get("res_id", 0))
    elif kind in (12, 14):
        out += pstr(text, 255) + u8(item.get("framePat", 0))
    elif kind == 16:
        out += size + pstr(text, 255)
    return out


def form_header(form):
    out = pstr(form.get("ID", ""), 32) + pstr(form.get("title", ""), 255) + bounds(form.get("bounds", {}))
    out += i16(form.get("kind", 0)) + i16(form.get("flags", 0)) + i16(form.get("positioning", 0))
    out += i16(form.get("numitems", len(form.get("items", []))))
    return out + pstr(form.get("comments", ""), 255)


def blob_list(list_type, records):
    out = b"MooM" + list_type + struct.pack(">II", 0, len(records))
    for tag, number, payload in records:
        out += struct.pack(">I", len(payload)) + tag + struct.pack(">hH", number, 0) + payload
    return out


def compile_form(path):
    with open(path, encoding="utf-8") as f:
        form = json.load(f)
    records = [(b"fhdr", 0, form_header(form))]
    records += [(b"fitm", n, form_item(item)) for n, item in enumerate(form.get("items", []), start=1)]
    return blob_list(b"Form", records)


def read_lines(path):
    with open(path, encoding="utf-8", newline="\n") as f:
        return [l for l in f.read().split("\n") if l and not l.startswith("#")]


def compile_strings(path):
    strings = [unescape(l, path) for l in read_lines(path)]
    return struct.pack(">H", len(strings)) + b"".join(pstr(s, 255) for s in strings)


# Menu item flags, as the menu layer numbers them (menus.h).
MENU_FLAGS = {"grayed": 0x1, "disabled": 0x2, "checked": 0x8, "popup": 0x10, "barbreak": 0x20,
              "break": 0x40, "ownerdraw": 0x100, "radio": 0x200, "separator": 0x800}


def compile_menu_items(items):
    out = struct.pack(">H", len(items))
    for item in items:
        flags = 0
        for word in item.get("flags", []):
            if word not in MENU_FLAGS:
                raise Fail(f"unknown menu flag {word!r}")
            flags |= MENU_FLAGS[word]
        if item.get("separator"):
            flags |= MENU_FLAGS["separator"]
        sub = item.get("items")
        if sub is not None:
            flags |= MENU_FLAGS["popup"]
        out += struct.pack(">HII", flags, item.get("command", 0), item.get("data", 0))
        out += pstr(item.get("text", ""), 255)
        if sub is not None:
            out += compile_menu_items(sub)
    return out


def compile_menu(path):
    with open(path, encoding="utf-8") as f:
        menu = json.load(f)
    return struct.pack(">H", 1 if menu.get("bar") else 0) + compile_menu_items(menu["items"])


KEY_NAMES = {"Back": 8, "Tab": 9, "Return": 13, "Escape": 27, "Space": 32, "PageUp": 33,
             "PageDown": 34, "End": 35, "Home": 36, "Left": 37, "Up": 38, "Right": 39, "Down": 40,
             "Insert": 45, "Delete": 46, "Help": 47,
             # The punctuation keys of a US keyboard (the layer's OEM virtual keys).
             ";": 0xBA, "=": 0xBB, ",": 0xBC, "-": 0xBD, ".": 0xBE, "/": 0xBF, "`": 0xC0, "[": 0xDB,
             "\\": 0xDC, "]": 0xDD, "'": 0xDE}
ACCEL_MODIFIERS = {"Shift": 0x04, "Ctrl": 0x08, "Alt": 0x10}


def key_code(name):
    if name in KEY_NAMES:
        return KEY_NAMES[name]
    match = re.fullmatch(r"F([1-9]|1[0-9]|2[0-4])", name)
    if match:
        return 111 + int(match.group(1))
    if len(name) == 1 and (name.isdigit() or "A" <= name <= "Z"):
        return ord(name)
    raise Fail(f"unknown key {name!r}")


def compile_accelerators(path):
    lines = read_lines(path)
    if not lines or lines[0].split("\t") != ["key", "modifiers", "command"]:
        raise Fail("the first line must name the columns key, modifiers, command")
    out = struct.pack(">H", len(lines) - 1)
    for line in lines[1:]:
        key, modifiers, command = line.split("\t")
        flags = 0x01  # the key is a virtual key
        for word in filter(None, modifiers.split("+")):
            if word not in ACCEL_MODIFIERS:
                raise Fail(f"unknown modifier {word!r}")
            flags |= ACCEL_MODIFIERS[word]
        out += struct.pack(">BHH", flags, key_code(key), int(command))
    return out


def png(width, height, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    raw = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] + struct.pack(">I", p)[:1] for p in row)
                   for row in rows)  # ARGB to RGBA
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def read_picture(path):
    palette, hotspot, rows, in_pixels = {".": 0}, None, [], False
    for line in read_lines(path):
        if in_pixels:
            rows.append(line)
        elif line == "pixels":
            in_pixels = True
        elif line.startswith("hotspot "):
            hotspot = tuple(int(v) for v in line.split()[1:3])
        elif re.fullmatch(r". #([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})", line):
            value = int(line[3:], 16)
            palette[line[0]] = value if len(line) == 11 else 0xFF000000 | value
        else:
            raise Fail(f"bad picture line {line!r}")
    if not rows or len({len(r) for r in rows}) != 1:
        raise Fail("a picture needs rows of one width")
    try:
        pixels = [[palette[c] for c in row] for row in rows]
    except KeyError as e:
        raise Fail(f"colour {e} not in the palette")
    return png(len(rows[0]), len(rows), pixels), hotspot


def compile_icon(path):
    return read_picture(path)[0]


def compile_cursor(path):
    data, hotspot = read_picture(path)
    x, y = hotspot or (0, 0)
    return i16(x) + i16(y) + data


def wave(rate, samples):
    data = b"".join(struct.pack("<h", v) for v in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)  # PCM, mono, 16-bit
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def compile_sound(path):
    rate, samples, started = 22050, [], False
    for line in read_lines(path):
        words = line.split()
        if words[0] == "rate" and len(words) == 2 and not started:
            rate = int(words[1])
            if not 8000 <= rate <= 48000:
                raise Fail(f"rate {rate} outside 8000..48000")
        elif words[0] == "rest" and len(words) == 2:
            started = True
            samples += [0] * (rate * int(words[1]) // 1000)
        elif words[0] == "tone" and len(words) == 4:
            started = True
            pitch, count, amplitude = float(words[1]), rate * int(words[2]) // 1000, float(words[3])
            if not 0 < amplitude <= 1 or not 20 <= pitch <= rate / 2:
                raise Fail(f"bad tone {line!r}")
            fade = max(1, min(rate * 3 // 1000, count // 2))
            for n in range(count):
                edge = min(1.0, n / fade, (count - 1 - n) / fade)
                samples.append(round(32767 * amplitude * edge * math.sin(2 * math.pi * pitch * n / rate)))
        else:
            raise Fail(f"bad tune line {line!r}")
    if not samples:
        raise Fail("a tune needs a tone")
    return wave(rate, samples)


KINDS = [("forms", ".json", b"FORM", compile_form), ("strings", ".tsv", b"STR#", compile_strings),
         ("menus", ".json", b"MENU", compile_menu), ("accelerators", ".tsv", b"ACCL", compile_accelerators),
         ("icons", ".txt", b"ICON", compile_icon), ("cursors", ".txt", b"CURS", compile_cursor),
         ("sounds", ".txt", b"WAVE", compile_sound)]


def main():
    folder, output = sys.argv[1:3]
    resources = []
    for sub, suffix, tag, compile_one in KINDS:
        path = os.path.join(folder, sub)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith(suffix):
                continue
            match = re.match(r"(\d+)", name)
            if not match:
                raise SystemExit(f"{sub}/{name}: the file name must start with the resource id")
            try:
                data = compile_one(os.path.join(path, name))
            except (Fail, ValueError, KeyError, json.JSONDecodeError) as e:
                raise SystemExit(f"{sub}/{name}: {e}")
            resources.append((tag, int(match.group(1)), data))
    seen = set()
    for tag, number, _ in resources:
        if (tag, number) in seen or not -32768 <= number <= 32767:
            raise SystemExit(f"resource {tag.decode()} {number}: duplicate or out of range")
        seen.add((tag, number))
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("// Generated by tools/gen_resources.py; edit the resource files instead.\n")
        f.write('#include "platform/embedded_resources.h"\n#include "platform/window/resources.h"\n\nnamespace {\n')
        for n, (_, _, data) in enumerate(resources):
            write_byte_array(f, f"kData{n}", data, 20)
        f.write("}  // namespace\n\nvoid RegisterWindowResources() {\n")
        for n, (tag, number, data) in enumerate(resources):
            f.write(f'  RegisterEmbeddedResource("{tag.decode()}", {number}, kData{n}, {len(data)});\n')
        f.write("}\n")


if __name__ == "__main__":
    main()
