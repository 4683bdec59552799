#!/usr/bin/env python3
"""Transcribes the table of the language's global variables into a TSV.

Usage: transcribe_global_variables.py INPUT.md OUTPUT.tsv

INPUT holds a Markdown table with the header "| Name | Kind | Value |". Each row names one or
more globals in double quotes ("A" to "B" for a numbered run such as "Company_Address1" to
"Company_Address4"), each optionally followed by its alias in parentheses, a kind (text,
number or date) and what the value is. The output has one row per global, numbered from 1
in table order, with its alias, kind, and the source the program reads it from with that
source's argument.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import string_tsv  # noqa: E402

HEADER = "| Name | Kind | Value |"

# Globals computed from something other than the document globals, by name.
SPECIAL_SOURCES = {
    "DocumentPath": "document_path",
    "DocumentName": "document_name",
    "PlatformDocumentPath": "platform_document_path",
    "ApplicationPath": "application_path",
    "PlatformApplicationPath": "application_path",
    "CustomPlugInsPath": "custom_plugins_path",
    "PlatformPlugInsPathString": "custom_plugins_path",
    "StandardPlugInsPath": "standard_plugins_path",
    "PlatformStandardPlugInsPath": "standard_plugins_path",
    "UserName": "user_name",
    "Initials": "user_initials",
    "CurrentPer": "current_period",
    "PeriodsInYear": "periods_in_year",
    "PeriodNames": "period_names",
    "Have_Logo": "have_logo",
    "LastAgedDebtors": "last_aged",
    "LocaleFriendlyName": "country_name",
    "GSTGuideName": "tax_guide_name",
    "NetworkLatency": "network_latency",
    "LogFilePath": "log_file_path",
    "remoteHost": "remote_host",
    "serverMaintDate": "server_maintenance_date",
    "serverBuildDate": "server_build_date",
    "cacheFolderPath": "cache_folder",
    "userIsReadOnly": "read_only",
    "NavigatorActive": "navigator_active",
    "NavigatorPanel": "navigator_panel",
    "AutomationFilesFolderPath": "automation_folder",
    "ServiceFlags": "service_flags",
    "mailform_allowSeparateAddresses": "mail_number",
    "mailRenderFormatIsHTML": "mail_number",
    "mailMessageEstimate": "mail_number",
    "mailTemplate": "mail_template",
}

# Values that the Linux program answers in place of the table's own.
PLATFORM_CONSTANTS = {"Platform": "Linux"}

NAME = re.compile(r'"([^"]+)"(?: to "([^"]+)")?(?: \("([^"]+)"(?: to "([^"]+)")?\))?')


def expand(first, last):
    """The names of a numbered run "X1" to "X4", or [first] alone."""
    if not last:
        return [first]
    a = re.match(r"(.*?)(\d+)$", first)
    b = re.match(r"(.*?)(\d+)$", last)
    if not a or not b or a.group(1) != b.group(1):
        raise ValueError(f"bad run {first!r} to {last!r}")
    return [f"{a.group(1)}{n}" for n in range(int(a.group(2)), int(b.group(2)) + 1)]


def table_rows(lines):
    start = lines.index(HEADER) + 2
    for line in lines[start:]:
        if not line.startswith("|"):
            return
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3:
            raise ValueError(f"bad row {line!r}")
        yield cells


def sources(names, kind, value):
    """(source, argument) of each name of one row."""
    out = []
    flags = re.findall(r"\d+", value) if "document flag" in value else []
    codes = re.findall(r"\b2[0-3]\b", value) if "localisation" in value else []
    quoted = re.fullmatch(r'"([^"]*)"', value)
    for position, name in enumerate(names):
        if name in SPECIAL_SOURCES:
            out.append((SPECIAL_SOURCES[name], ""))
        elif name in PLATFORM_CONSTANTS:
            out.append(("constant", PLATFORM_CONSTANTS[name]))
        elif quoted:
            out.append(("constant", quoted.group(1)))
        elif codes:
            out.append(("tax_label", codes[position]))
        elif flags:
            out.append(("document_flag", flags[position]))
        else:
            out.append(("document_" + kind, ""))
    return out


def transcribe(lines):
    rows = []
    for names_cell, kind, value in table_rows(lines):
        names, aliases = [], []
        for first, last, alias_first, alias_last in NAME.findall(names_cell):
            run = expand(first, last)
            names += run
            aliases += expand(alias_first, alias_last) if alias_first else [""] * len(run)
        if len(aliases) != len(names):
            raise ValueError(f"aliases do not match names in {names_cell!r}")
        for name, alias, (source, argument) in zip(names, aliases, sources(names, kind, value)):
            rows.append((len(rows) + 1, name, alias, kind, source, argument))
    return rows


def main():
    source, output = sys.argv[1:3]
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    rows = transcribe(lines)
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("# The built-in global variables: index (1-based, table order), canonical name, alias\n")
        f.write("# (short name of a company field), kind, and the source the value is read from.\n")
        f.write("index\tname\talias\tkind\tsource\targument\n")
        for row in rows:
            f.write("\t".join(string_tsv.escape(str(c)) for c in row) + "\n")


if __name__ == "__main__":
    main()
