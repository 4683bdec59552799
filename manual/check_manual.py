#!/usr/bin/env python3
"""Checks the manual: check_manual.py SOURCE_DIR BUILD_DIR HELP_TOPICS.tsv. Every link between
pages and every help topic reaches a page and an anchor that exist; each page is in
pages.tsv; the built PDFs hold the text of their pages."""
import glob
import os
import re
import subprocess
import sys

source, built, topics = sys.argv[1:4]
failures = []
anchors = {}
for path in glob.glob(os.path.join(source, "*.html")):
    with open(path, encoding="utf-8") as f:
        anchors[os.path.basename(path)] = (f.read(),)
for page, (text,) in list(anchors.items()):
    anchors[page] = (text, set(re.findall(r'id="([^"]+)"', text)))


def reaches(target, where):
    page, _, anchor = target.partition("#")
    if page not in anchors:
        failures.append(f"{where}: no page {page}")
    elif anchor and anchor not in anchors[page][1]:
        failures.append(f"{where}: no anchor {anchor} in {page}")


for page, (text, _) in anchors.items():
    for target in re.findall(r'href="([^"]+)"', text):
        if not target.endswith(".css") and "://" not in target:
            reaches(target, page)
with open(topics, encoding="utf-8") as f:
    for line in f:
        if line.startswith("#") or line.startswith("kind\t") or not line.strip():
            continue
        kind, key, target = line.rstrip("\n").split("\t")
        reaches(target, f"help topic {kind} {key}")
with open(os.path.join(source, "pages.tsv"), encoding="utf-8") as f:
    listed = {line.split("\t")[0] for line in f if not line.startswith("#")}
failures += [f"{page} is not in pages.tsv" for page in anchors if page not in listed]


def pdf_text(name):
    return subprocess.run(["pdftotext", os.path.join(built, name), "-"], capture_output=True, text=True,
                          check=True).stdout


manual, tutorial = pdf_text("Brantovale Manual.pdf"), pdf_text("Brantovale Tutorial.pdf")
for title in ["Brantovale User's Guide", "Entering and posting transactions", "Reconciling the bank",
              "The command-line shell", "Software updates"]:
    if title not in manual:
        failures.append(f"the PDF manual lacks \"{title}\"")
if "Getting started with the sample company" not in tutorial or "The command-line shell" in tutorial:
    failures.append("the PDF tutorial is not the tutorial's pages")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
