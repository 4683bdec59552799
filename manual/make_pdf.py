#!/usr/bin/env python3
"""Joins the manual's HTML pages (pages.tsv, in order) into one document and makes it a PDF
with weasyprint: make_pdf.py SOURCE_DIR OUTPUT.pdf all|tutorial. Links between pages become
links inside the PDF."""
import os
import re
import subprocess
import sys
import tempfile


def pages(source, which):
    with open(os.path.join(source, "pages.tsv"), encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t") for line in table if line.strip() and not line.startswith("#")]
    return [row[0] for row in rows[1:] if which == "all" or row[2] == "yes"]


def body(source, page):
    with open(os.path.join(source, page), encoding="utf-8") as f:
        text = f.read()
    text = re.search(r"<body>(.*)</body>", text, re.S).group(1)
    text = re.sub(r'<nav class="pages">.*?</nav>', "", text, flags=re.S)
    stem = page[: -len(".html")]
    text = re.sub(r'id="([^"]+)"', lambda m: f'id="{stem}-{m.group(1)}"', text)

    def local(m):
        target, _, anchor = m.group(1).partition("#")
        return f'href="#{target[: -len(".html")]}-{anchor or "top"}"'

    return re.sub(r'href="([a-z_]+\.html(?:#[^"]*)?)"', local, text)


def main():
    source, output, which = sys.argv[1:4]
    title = "Brantovale User's Guide" if which == "all" else "Brantovale Tutorial"
    joined = "".join(body(source, page) for page in pages(source, which))
    html = (f'<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>{title}</title>'
            f'<link rel="stylesheet" href="manual.css"></head><body>{joined}</body></html>')
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False, encoding="utf-8") as f:
        f.write(html)
        joined_path = f.name
    try:
        subprocess.run(["weasyprint", "--quiet", "--base-url", source, joined_path, output], check=True)
    finally:
        os.unlink(joined_path)


if __name__ == "__main__":
    main()
