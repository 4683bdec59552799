"""Writes the man page brantovale(1) from the shell's built-in manual page.

Usage: gen_man_page.py manual_page.tsv version output.1

manual_page.tsv (shell/data/) holds the page "help" writes, one line a row under its
section. Each section becomes a .SH section: a section of plain paragraphs is filled, one
whose lines are laid out in columns (options, commands, examples) keeps its lines as they
are. The page's own indent of four spaces is dropped.
"""

import sys

from string_tsv import unescape

# Sections whose lines are laid out in columns or are commands to type.
_AS_WRITTEN = {"SYNOPSIS", "OPTIONS", "COMMANDS", "EXAMPLES"}


def roff_text(text):
    """A line of text as roff reads it literally."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def read_sections(path):
    sections = []  # (name, [lines])
    with open(path, encoding="utf-8") as f:
        header = None
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if header is None:
                header = line
                continue
            name, _, text = line.partition("\t")
            text = unescape(text, f"{path}:{number}")
            if not sections or sections[-1][0] != name:
                sections.append((name, []))
                if text == name:
                    continue  # the section's heading
            sections[-1][1].append(text)
    return sections


def man_page(sections, version):
    out = [f'.TH BRANTOVALE 1 "" "Brantovale {version}" "User Commands"']
    for name, lines in sections:
        while lines and not lines[-1].strip():
            lines = lines[:-1]
        body = [line[4:] if line.startswith("    ") else line.lstrip() for line in lines]
        out.append(f".SH {name}")
        if name in _AS_WRITTEN:
            out.append(".nf")
            out.extend(roff_text(line) if line else "" for line in body)
            out.append(".fi")
            continue
        paragraph_open = False
        for line in body:
            if not line.strip():
                paragraph_open = False
                continue
            if not paragraph_open and out[-1] != f".SH {name}":
                out.append(".PP")
            paragraph_open = True
            out.append(roff_text(line))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    text = man_page(read_sections(argv[1]), argv[2])
    with open(argv[3], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
