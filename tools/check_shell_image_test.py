"""Tests of check_shell_image.py on a small tree and link map: objects of the layers below the
window framework, of the system's archives and of allowed files pass; any other object of the
window framework up to app is named with the reference that pulled it in (the map's reason
on the member's own line or the next), and an allowed file the image no longer links is named
too. Run by CTest as tools_check_shell_image_test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_shell_image.py")

LAYERS = """# layers
layer\tfolder\tholds
7\trecords\tthe records
27\tshell\tthe shell
28\tui\tthe window framework
30\tdialogs\tthe dialogs
31\tlists\tlist windows
32\tapp\tthe application
33\tsample\tthe sample
"""

ALLOWED = """# allowed
dialogs/code_cache.cpp\tthe code cache, no window in it
app/shell_services.cpp\tthe services of every run
"""

HEAD = """Archive member included to satisfy reference by file (symbol)

"""
TAIL = """
Discarded input sections

 .text          0x0000000000000000        0x0 app/libbv_app.a(composition_root.cpp.o)
"""
CLEAN = [
    "app/libbv_app.a(shell_services.cpp.o)\n                              app/CMakeFiles/brantovale.dir/main.cpp.o (InstallShellServices())",
    "dialogs/libbv_dialogs.a(code_cache.cpp.o)\n                              app/libbv_app.a(shell_services.cpp.o) (InstallListServices())",
    "records/libbv_records.a(record.cpp.o)\n                              shell/libbv_shell.a(app.cpp.o) (CRecord::Load())",
    "sample/libbv_sample_resource.a(sample_resource.cpp.o)\n                              app/CMakeFiles/brantovale.dir/main.cpp.o (RegisterSample())",
    "/usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a(ios_init.o)\n                              shell/libbv_shell.a(app.cpp.o) (std::ios_base::Init::Init())",
]


class CheckShellImageTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="shell-image-")
        os.makedirs(os.path.join(self.root, "tools", "data"))
        with open(os.path.join(self.root, "layers.tsv"), "w") as f:
            f.write(LAYERS)
        with open(os.path.join(self.root, "tools", "data", "shell_image_allowed.tsv"), "w") as f:
            f.write(ALLOWED)

    def tearDown(self):
        shutil.rmtree(self.root)

    def run_check(self, members):
        path = os.path.join(self.root, "brantovale.map")
        with open(path, "w") as f:
            f.write(HEAD + "\n".join(members) + "\n" + TAIL)
        result = subprocess.run([sys.executable, CHECKER, path, self.root], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()

    def test_an_image_of_allowed_and_lower_objects_passes(self):
        self.assertEqual(self.run_check(CLEAN), (0, []))

    def test_window_objects_are_named_with_what_pulled_them_in(self):
        status, faults = self.run_check(CLEAN + [
            "ui/framework/libbv_framework.a(window.cpp.o)\n                              dialogs/libbv_dialogs.a(choice_list.cpp.o) (CWindow::Show())",
            "dialogs/libbv_dialogs.a(choice_list.cpp.o)  app/libbv_app.a(x.cpp.o) (Choose())",
            "lists/libbv_lists.a(name_list.cpp.o)\n                              app/libbv_app.a(shell_services.cpp.o) (InstallNameList())",
            "app/libbv_app.a(composition_root.cpp.o)\n                              app/CMakeFiles/brantovale.dir/main.cpp.o (OpenWindowLayer(bool))",
        ])
        self.assertEqual(status, 1)
        self.assertEqual(faults, [
            "ui/framework/window.cpp is linked into the command-line program, pulled in by "
            "dialogs/libbv_dialogs.a(choice_list.cpp.o) (CWindow::Show())",
            "dialogs/choice_list.cpp is linked into the command-line program, pulled in by app/libbv_app.a(x.cpp.o) (Choose())",
            "lists/name_list.cpp is linked into the command-line program, pulled in by "
            "app/libbv_app.a(shell_services.cpp.o) (InstallNameList())",
            "app/composition_root.cpp is linked into the command-line program, pulled in by "
            "app/CMakeFiles/brantovale.dir/main.cpp.o (OpenWindowLayer(bool))",
        ])

    def test_an_allowed_file_no_longer_linked_must_leave_the_list(self):
        status, faults = self.run_check([m for m in CLEAN if "code_cache" not in m])
        self.assertEqual(status, 1)
        self.assertEqual(faults, ["dialogs/code_cache.cpp is allowed but no longer linked: take it out of "
                                  "shell_image_allowed.tsv"])

    def test_a_file_that_is_no_link_map_is_refused(self):
        path = os.path.join(self.root, "brantovale.map")
        with open(path, "w") as f:
            f.write("not a map\n")
        result = subprocess.run([sys.executable, CHECKER, path, self.root], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no archive members listed", result.stderr)


if __name__ == "__main__":
    unittest.main()
