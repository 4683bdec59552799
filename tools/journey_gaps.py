"""Lists the commands and window buttons of the program that no journey covers.

Usage: journey_gaps.py [--check] SOURCE_DIR

A window or command is accepted by a journey (journeys/journey.h): the real program driven
as a user drives it. What needs one:
- every command of app/data/app_commands.tsv that the program has (its window is not marked
  missing), by its number;
- every button of a window layout (platform/window/resources/forms/*.json) whose caption
  says it saves, posts, prints, imports or exports, by the layout's title (its ID when it
  has none) and the caption without its "&" and "...".

A journey file (journeys/*_journey_test.cpp) says what it covers in comment lines:
    // journey: command 5 "&Save Document"
    // journey: button "Diagnostics" "Print"
The title after a command's number is its title in the table, so that a wrong number shows.

A command that no user route reaches (no menu item, key, tool or link carries it; only
other parts of the program call it) needs no journey: tools/data/journey_gaps_no_route.tsv
lists each with the reason, and the check fails once a route to it appears.

Without --check every gap is printed, one a line as "command<TAB>number<TAB>title" or
"button<TAB>window<TAB>caption". With --check the gaps still waiting for their journeys are
those tools/data/journey_gaps_pending.tsv lists, a table that may only shrink: the check
fails (status 1) on a gap the table does not list, on a row of the table that is no gap (its
journey came, or the program no longer has it: the row goes), and on a journey's line that
names a command or button the program does not have.
"""
import glob
import json
import os
import re
import sys

COMMANDS = os.path.join("app", "data", "app_commands.tsv")
FORMS = os.path.join("platform", "window", "resources", "forms")
JOURNEYS = os.path.join("journeys", "*_journey_test.cpp")
PENDING = os.path.join("tools", "data", "journey_gaps_pending.tsv")
NO_ROUTE = os.path.join("tools", "data", "journey_gaps_no_route.tsv")
MENUS = os.path.join("platform", "window", "resources", "menus", "*.json")
KEYS = os.path.join("platform", "window", "resources", "accelerators", "*.tsv")
LINKS = os.path.join("app", "data", "link_commands.tsv")
TOOLS = os.path.join("controls", "data", "tool_sets.tsv")

BUTTON_KINDS = ("Button", "OKButton", "CancelButton", "DefaultButton")
# The captions of buttons that save, post, print, import or export.
OPERATION = re.compile(r"\b(save|post|print|import|export)\b", re.I)
DECLARATION = re.compile(r'^\s*//\s*journey:\s*(command|button)\s+(.*?)\s*$')
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def table_rows(path):
    """The rows of a TSV table after its comment lines and its header, as lists of cells."""
    rows = []
    header = True
    for line in read(path).splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if header:
            header = False
            continue
        rows.append(line.split("\t"))
    return rows


def optional_rows(path):
    """The rows of a table that a small tree may not have."""
    return table_rows(path) if os.path.exists(path) else []


def caption(text):
    """A caption as the user reads it: no mnemonic, no trailing dots."""
    text = text.replace("&&", "\0").replace("&", "").replace("\0", "&")
    return re.sub(r"(\.\.\.|\u2026)\s*$", "", text).strip()


def no_route(root):
    """The commands no user route reaches: number -> title."""
    return {cells[1]: cells[2] for cells in optional_rows(os.path.join(root, NO_ROUTE)) if len(cells) >= 3}


def routed_commands(root):
    """The numbers that a menu item, a key, a tool or a link sends."""
    routed = set()

    def walk(items):
        for item in items:
            if "command" in item:
                routed.add(str(item["command"]))
            walk(item.get("items", []))

    for path in glob.glob(os.path.join(root, MENUS)):
        walk(json.loads(read(path)).get("items", []))
    for path in glob.glob(os.path.join(root, KEYS)):
        routed.update(cells[2] for cells in table_rows(path) if len(cells) > 2)
    routed.update(cells[2] for cells in optional_rows(os.path.join(root, LINKS)) if len(cells) > 2)
    routed.update(cells[1] for cells in optional_rows(os.path.join(root, TOOLS)) if len(cells) > 1)
    return routed


def commands(root):
    """The commands that need a journey: number -> title."""
    wanted = {}
    unreached = no_route(root)
    for cells in table_rows(os.path.join(root, COMMANDS)):
        number, title, missing = cells[0], cells[1], cells[8] if len(cells) > 8 else "-"
        if missing != "yes" and number not in unreached:
            wanted[number] = title
    return wanted


def buttons(root):
    """The buttons that need a journey: a set of (window, caption)."""
    wanted = set()
    for path in sorted(glob.glob(os.path.join(root, FORMS, "*.json"))):
        form = json.loads(read(path))
        window = form.get("title") or form.get("ID") or os.path.basename(path)
        for item in form.get("items", []):
            if item.get("kind") not in BUTTON_KINDS:
                continue
            shown = caption(item.get("title", ""))
            if shown and OPERATION.search(shown):
                wanted.add((window, shown))
    return wanted


def declarations(root, wanted_commands, wanted_buttons, faults):
    """What the journeys cover: numbers of commands and (window, caption) of buttons."""
    covered_commands, covered_buttons = set(), set()
    for path in sorted(glob.glob(os.path.join(root, JOURNEYS))):
        name = os.path.relpath(path, root)
        for n, line in enumerate(read(path).splitlines(), 1):
            found = DECLARATION.match(line)
            if not found:
                continue
            kind, rest = found.groups()
            quoted = [q.replace('\\"', '"') for q in QUOTED.findall(rest)]
            if kind == "command":
                number = rest.split()[0] if rest.split() else ""
                if number not in wanted_commands:
                    faults.append(f"{name}:{n}: no command {number} that needs a journey")
                elif quoted[:1] != [wanted_commands[number]]:
                    faults.append(f"{name}:{n}: command {number} is \"{wanted_commands[number]}\", not {rest[len(number):].strip()}")
                else:
                    covered_commands.add(number)
            else:
                if len(quoted) != 2:
                    faults.append(f"{name}:{n}: a button is named by its window and its caption, each in quotes")
                    continue
                key = (quoted[0], caption(quoted[1]))
                if key not in wanted_buttons:
                    faults.append(f"{name}:{n}: no button \"{key[1]}\" in a window \"{key[0]}\" that needs a journey")
                else:
                    covered_buttons.add(key)
    return covered_commands, covered_buttons


def gaps(root, faults):
    wanted_commands = commands(root)
    wanted_buttons = buttons(root)
    covered_commands, covered_buttons = declarations(root, wanted_commands, wanted_buttons, faults)
    out = [("command", number, title) for number, title in wanted_commands.items() if number not in covered_commands]
    out += [("button", window, shown) for window, shown in sorted(wanted_buttons - covered_buttons)]
    return out


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    if len(rest) != 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = rest[0]
    faults = []
    found = gaps(root, faults)
    if not check:
        for row in found:
            print("\t".join(row))
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1 if faults else 0
    pending = {tuple(cells[:3]) for cells in table_rows(os.path.join(root, PENDING)) if len(cells) >= 3}
    for row in found:
        if row not in pending:
            faults.append("no journey for " + " ".join(f'"{cell}"' if i else cell for i, cell in enumerate(row)))
    for row in sorted(pending - set(found)):
        faults.append(f"{PENDING} lists {' '.join(row)}, which is no gap (its journey came, or the program has it no more)")
    routed = routed_commands(root)
    for number, title in sorted(no_route(root).items()):
        if number in routed:
            faults.append(f"{NO_ROUTE} lists command {number} \"{title}\", which a menu, key, tool or link now reaches: it needs a journey")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
