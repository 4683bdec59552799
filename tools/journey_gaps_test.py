"""Tests of journey_gaps.py on small trees: a command the program has and a button that
prints are gaps until a journey names them; a command whose window is missing and a button
that only sets a printing font are not; with --check a gap the pending table does not list,
a pending row that is no gap and a journey's line with a wrong number or title fail, each
named; a command no route reaches needs no journey until a menu or key carries it. Run by CTest as tools_journey_gaps_test."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "journey_gaps.py")

COMMANDS = """# commands
command\ttitle\tguard\torder\taction\tform\twindow\thow\tmissing
5\t&Save Document\t-\t-\tsave\t-\t-\t-\t-
1006\t&Diagnostics...\t125\t-\tdiagnostics\t16000\tCDiagnosticsWindow\tmodal\t-
77\tSome &Window...\t-\t-\tx\t1\tCNone\tmodal\tyes
"""

FORM = {"ID": "F_DIAGNOSTIC", "title": "Diagnostics", "items": [
    {"kind": "OKButton", "title": "Start"},
    {"kind": "Button", "title": "&Print..."},
    {"kind": "Button", "title": "Set Printing Font"},
    {"kind": "StatText", "title": "Print"},
]}


class JourneyGapsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.write("app/data/app_commands.tsv", COMMANDS)
        self.write("platform/window/resources/forms/16000_f_diagnostic.json", json.dumps(FORM))
        self.pending([])

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def pending(self, rows):
        self.write("tools/data/journey_gaps_pending.tsv", "# pending\nkind\twhat\ttitle\n" + "".join(r + "\n" for r in rows))

    def journey(self, *lines):
        self.write("journeys/file_journey_test.cpp", "".join(f"// journey: {line}\n" for line in lines) + "int x;\n")

    def run_tool(self, *args):
        done = subprocess.run([sys.executable, TOOL, *args, self.root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def test_gaps_are_the_commands_and_operation_buttons_without_a_journey(self):
        status, out = self.run_tool()
        self.assertEqual(status, 0, out)
        self.assertEqual(out.splitlines(), ["command\t5\t&Save Document", "command\t1006\t&Diagnostics...",
                                            "button\tDiagnostics\tPrint"])
        self.journey('command 5 "&Save Document"', 'command 1006 "&Diagnostics..."', 'button "Diagnostics" "Print..."')
        status, out = self.run_tool()
        self.assertEqual((status, out), (0, ""))

    def test_the_check_holds_the_gaps_to_the_pending_table(self):
        self.journey('command 5 "&Save Document"')
        self.pending(["command\t1006\t&Diagnostics..."])
        status, out = self.run_tool("--check")
        self.assertEqual(status, 1)
        self.assertIn('no journey for button "Diagnostics" "Print"', out)
        self.pending(["command\t1006\t&Diagnostics...", "button\tDiagnostics\tPrint", "command\t5\t&Save Document"])
        status, out = self.run_tool("--check")
        self.assertEqual(status, 1)
        self.assertIn("lists command 5 &Save Document, which is no gap", out)
        self.pending(["command\t1006\t&Diagnostics...", "button\tDiagnostics\tPrint"])
        self.assertEqual(self.run_tool("--check"), (0, ""))

    def test_a_command_without_a_route_needs_a_journey_once_one_reaches_it(self):
        self.write("tools/data/journey_gaps_no_route.tsv", "# none\nkind\twhat\ttitle\twhy\ncommand\t5\t&Save Document\tnone\n")
        self.pending(["command\t1006\t&Diagnostics...", "button\tDiagnostics\tPrint"])
        self.assertEqual(self.run_tool("--check"), (0, ""))
        routes = [("platform/window/resources/menus/1_menu_bar.json",
                   json.dumps({"items": [{"text": "&File", "items": [{"text": "&Save", "command": 5}]}]})),
                  ("platform/window/resources/accelerators/1_menu_bar.tsv", "key\tmodifiers\tcommand\nS\tCtrl\t5\n")]
        for name, text in routes:
            with self.subTest(route=name):
                self.write(name, text)
                status, out = self.run_tool("--check")
                self.assertEqual(status, 1)
                self.assertIn("lists command 5 \"&Save Document\", which a menu, key, tool or link now reaches", out)
                os.remove(os.path.join(self.root, name))

    def test_a_journey_naming_what_the_program_lacks_fails(self):
        self.pending(["command\t5\t&Save Document", "command\t1006\t&Diagnostics...", "button\tDiagnostics\tPrint"])
        cases = [('command 6 "Sa&ve a Copy As..."', "no command 6"),
                 ('command 5 "&Revert Document..."', 'command 5 is "&Save Document"'),
                 ('command 77 "Some &Window..."', "no command 77"),
                 ('button "Diagnostics" "Set Printing Font"', 'no button "Set Printing Font"'),
                 ('button "Diagnostics"', "each in quotes")]
        for line, fault in cases:
            with self.subTest(line=line):
                self.journey(line)
                status, out = self.run_tool("--check")
                self.assertEqual(status, 1)
                self.assertIn("journeys/file_journey_test.cpp:1: ", out)
                self.assertIn(fault, out)


if __name__ == "__main__":
    unittest.main()
