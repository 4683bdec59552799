#!/usr/bin/env python3
"""The program installed as a Linux desktop program: `cmake --install` of the build folder
into a temporary prefix (and under DESTDIR), then the desktop's own tools as oracles:
desktop-file-validate, appstreamcli, update-mime-database with xdg-mime, man; the installed
program answers; cpack makes a Debian package of it whose fields and files dpkg-deb reads.

BV_BUILD_DIR names the build folder (its program built)."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.abspath(os.environ["BV_BUILD_DIR"]) if os.environ.get("BV_BUILD_DIR") else ""
APP_ID = "org.brantovale.Brantovale"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class InstalledTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD or not os.path.exists(os.path.join(BUILD, "app", "brantovale")):
            raise unittest.SkipTest("no built program (BV_BUILD_DIR)")
        cls.root = tempfile.mkdtemp(prefix="bv-install-")
        cls.prefix = os.path.join(cls.root, "usr")
        result = run(["cmake", "--install", BUILD, "--prefix", cls.prefix])
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.share = os.path.join(cls.prefix, "share")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def installed(self, relative):
        path = os.path.join(self.prefix, relative)
        self.assertTrue(os.path.isfile(path), relative + " is not installed")
        return path

    def test_writes_the_program_its_data_and_the_desktop_files(self):
        # The command-line program and, beside it, the windowed program it becomes.
        for image in ["bin/brantovale", "bin/brantovale-desktop"]:
            self.assertTrue(os.access(self.installed(image), os.X_OK), image)
        for relative in [f"share/applications/{APP_ID}.desktop", f"share/mime/packages/{APP_ID}.xml",
                         f"share/metainfo/{APP_ID}.metainfo.xml", "share/man/man1/brantovale.1",
                         f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
                         "share/brantovale/Samples/Duvi Widgets Zint.brantovale",
                         "share/brantovale/Brantovale 9 Standard Plug-Ins/Reports/Balance Sheet.crep",
                         "share/brantovale/Manual/index.html", "share/brantovale/Manual/Brantovale Manual.pdf",
                         "share/brantovale/Manual/Brantovale Tutorial.pdf"]:
            self.installed(relative)
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(self.installed("share/brantovale/Manual/index.html")),
                                                     "CMakeFiles")), "the build's own files went with the manual")
        for size in ICON_SIZES:
            icon = self.installed(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
            self.assertEqual(png_size(icon), (size, size), icon)

    def test_the_desktop_tools_accept_the_files(self):
        desktop = self.installed(f"share/applications/{APP_ID}.desktop")
        result = run(["desktop-file-validate", desktop])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        result = run(["appstreamcli", "validate", "--no-net", self.installed(f"share/metainfo/{APP_ID}.metainfo.xml")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run(["man", "--warnings", "-l", self.installed("share/man/man1/brantovale.1")],
                     env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertIn("brantovale - the accounting system's command-line tool", result.stdout)
        self.assertIn("open file=\"path\"", result.stdout)

    def test_the_launcher_opens_files_of_the_types_the_package_defines(self):
        with open(self.installed(f"share/applications/{APP_ID}.desktop"), encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertIn("%F", entry["Exec"].split())
        self.assertEqual(entry["Categories"], "Office;Finance;")
        with open(self.installed(f"share/mime/packages/{APP_ID}.xml"), encoding="utf-8") as f:
            package = f.read()
        for mime in filter(None, entry["MimeType"].split(";")):
            self.assertIn(f'<mime-type type="{mime}">', package, mime)

    def test_xdg_mime_knows_the_documents_by_name_and_by_signature(self):
        if not shutil.which("xdg-mime") or not shutil.which("update-mime-database"):
            self.skipTest("xdg-utils or shared-mime-info is not installed")
        mime = os.path.join(self.root, "mime-copy")
        shutil.copytree(os.path.join(self.share, "mime"), os.path.join(mime, "mime"))
        self.assertEqual(run(["update-mime-database", os.path.join(mime, "mime")]).returncode, 0)
        files = os.path.join(self.root, "files")
        os.makedirs(files)
        sample = os.path.join(self.share, "brantovale", "Samples", "Duvi Widgets Zint.brantovale")
        backup = os.path.join(BUILD, "standard_plugins", "standard_plugins.bvgz")  # an R8 archive
        cases = [
            ("Books.brantovale", sample, "application/x-brantovale"),
            ("Books copy", sample, "application/x-brantovale"),  # no extension: the signature
            ("Backup of Books.bvgz", backup, "application/x-brantovale-backup"),
            ("Backup of Books", backup, "application/x-brantovale-backup"),
            ("Balance Sheet.crep", os.path.join(self.share, "brantovale", "Samples", "Duvi Balance Sheet.crep"),
             "application/x-brantovale-report"),
        ]
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.root, "no-data-home"),
                   XDG_DATA_DIRS=mime + ":/usr/share", XDG_CURRENT_DESKTOP="")
        for name, source, expected in cases:
            path = os.path.join(files, name)
            shutil.copyfile(source, path)
            answer = run(["xdg-mime", "query", "filetype", path], env=env).stdout.strip()
            self.assertEqual(answer, expected, name)
        # Without the package the same document is nothing the desktop knows.
        bare = dict(env, XDG_DATA_DIRS="/usr/share")
        self.assertNotEqual(run(["xdg-mime", "query", "filetype", os.path.join(files, "Books.brantovale")], env=bare).stdout.strip(),
                            "application/x-brantovale")

    def test_the_installed_program_answers(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=self.root, XDG_DATA_HOME=os.path.join(self.root, "data"), XDG_CONFIG_HOME=os.path.join(self.root, "config"))
        result = run([self.installed("bin/brantovale"), "-e", "version"], env=env, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell", "program_version.cpp")) as f:
            version = next(line for line in f if "BV_VERSION_NUMBER" in line).split('"')[1]
        self.assertIn(version, result.stdout)
        # Asked for windows without a display, it becomes the installed windowed program, which
        # says there is no display and runs the shell.
        result = run([self.installed("bin/brantovale")], env=env, input="quit\n", timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("no X display; the command-line shell runs", result.stderr)
        self.assertIn("interactive mode", result.stdout)

    def test_destdir_is_honoured(self):
        staging = os.path.join(self.root, "staging")
        result = run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=staging))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(staging, "usr", "bin", "brantovale")))
        self.assertTrue(os.path.isfile(os.path.join(staging, "usr", "share", "man", "man1", "brantovale.1")))


class DebianPackageTest(unittest.TestCase):
    def test_cpack_makes_a_package_of_the_program_and_its_libraries_packages(self):
        if not BUILD or not os.path.exists(os.path.join(BUILD, "app", "brantovale")):
            self.skipTest("no built program (BV_BUILD_DIR)")
        if not shutil.which("dpkg-deb"):
            self.skipTest("dpkg-deb is not installed")
        out = tempfile.mkdtemp(prefix="bv-package-")
        try:
            result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out], cwd=BUILD)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            debs = [name for name in os.listdir(out) if name.endswith(".deb")]
            self.assertEqual(len(debs), 1, os.listdir(out))
            deb = os.path.join(out, debs[0])
            fields = run(["dpkg-deb", "--field", deb, "Package", "Depends"]).stdout
            self.assertIn("Package: brantovale", fields)
            depends = fields.split("Depends:", 1)[1]
            for package in ["libc6", "libgtk-3-0", "libcairo2", "libpango-1.0-0", "libcurl4", "adwaita-icon-theme",
                            "libwebkit2gtk-4.1-0"]:
                self.assertIn(package, depends)
            contents = run(["dpkg-deb", "--contents", deb]).stdout
            for path in ["./usr/bin/brantovale", "./usr/bin/brantovale-desktop",
                         f"./usr/share/applications/{APP_ID}.desktop",
                         f"./usr/share/mime/packages/{APP_ID}.xml", "./usr/share/man/man1/brantovale.1",
                         "./usr/share/brantovale/Manual/Brantovale Manual.pdf"]:
                self.assertIn(path, contents)
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
