"""The packager under Wine: building packages, the first run with its
installer, registry values, extra files, audio tool, second program, data
and win.ini, its failures, and the unzip engine's progress program."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zipfile
from pathlib import Path

import kzwine

INSTALL = r"C:\Games\Kelzamar"
USER_DAT = b"firstname=Jo\r\nlastname=Ann\r\nuserid=12\r\npage_id=34\r\nlang=1\r\n"
BUILD_ARGS = ["-gamename", "Kelzamar", "-lang", "1", "-nowavchop", "-txhack", "-qovhack",
              "-exe2", "exe2stub -x", "-datfiledir", "Data"]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def parse_package(b):
    """The package's fields, read as the format states; refuses what does
    not fit."""
    area, stub, checksum = struct.unpack_from("<III", b, len(b) - 12)
    assert stub + area <= len(b) - 12
    pos = stub

    def text():
        nonlocal pos
        n = u32(b, pos)
        pos += 4
        if n == 0:
            return None
        s = b[pos:pos + n]
        assert len(s) == n and s[-1] == 0
        pos += n
        return s[:-1].decode("latin-1")

    p = {"stub": b[:stub], "lang": u32(b, pos), "flags": u32(b, pos + 4), "checksum": checksum}
    pos += 8
    p["previous"], p["game"] = text(), text()
    size = u32(b, pos)
    p["installer"] = b[pos + 4:pos + 4 + size]
    pos += 4 + size
    p["exe2"], p["data"] = text(), text()
    assert pos == len(b) - 12 - area
    p["area"] = area
    return p


def bitmap(width, height):
    """A 24-bit Windows bitmap of one colour."""
    row = (width * 3 + 3) & ~3
    pixels = (b"\x40\x90\xf0" * width).ljust(row, b"\0") * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


class Packager(kzwine.ScenarioCase):

    def setUp(self):
        super().setUp()
        self.dl = self.prefix.drive_c("Dl")
        self.dl.mkdir(parents=True)
        self.log = self.prefix.drive_c("stub.log")
        self.prefix.env.update({"KZ_STUB_LOG": r"C:\stub.log"})
        self.prefix.install(kzwine.program("packager"), "Dl/packager.exe")

    # ---- helpers -------------------------------------------------------------

    def unix(self, windows_path):
        assert windows_path[1:3] == ":\\", windows_path
        return self.prefix.drive_c(windows_path[3:])

    def stub_log(self):
        found = {}
        if self.log.exists():
            for line in self.log.read_text(encoding="latin-1").splitlines():
                key, _, value = line.partition("=")
                found.setdefault(key, []).append(value)
        return found

    def tool(self, args, own="Dl/packager.exe", timeout=120):
        return self.prefix.run([self.prefix.c_path(own)] + args, cwd=self.dl, timeout=timeout)

    def build(self, name="Kelzamar.exe", args=BUILD_ARGS, installer="installer"):
        self.prefix.install(kzwine.program(installer), "Dl/setup.exe")
        r = self.tool(["-input", "setup.exe"] + list(args) + ["-output", name])
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        return self.dl / name

    def companion(self, name="Kelzamar.dat", user_dat=USER_DAT, evil=True):
        """Made with Debian's zip: "user.dat" and two data files; a
        "../evil.txt" member added with Python's zipfile."""
        with tempfile.TemporaryDirectory() as work:
            Path(work, "user.dat").write_bytes(user_dat)
            Path(work, "data1.txt").write_text("first data file\n")
            Path(work, "data2.bin").write_bytes(bytes(range(256)) * 8)
            subprocess.run(["zip", "-q", "-X", "c.zip", "user.dat", "data1.txt", "data2.bin"], cwd=work, check=True)
            if evil:
                with zipfile.ZipFile(Path(work, "c.zip"), "a") as z:
                    z.writestr("../evil.txt", "escaped\n")
            shutil.copyfile(Path(work, "c.zip"), self.dl / name)

    def installer_env(self, files=("eco2wav", "exe2stub"), exit_code=0):
        stubs = []
        for key in files:
            target = self.prefix.install(kzwine.program(key), f"stubs/{key}.exe")
            stubs.append(self.prefix.c_path(f"stubs/{target.name}"))
        bmp = self.prefix.drive_c("stubs/DataDecomp.bmp")
        bmp.write_bytes(bitmap(200, 120))
        stubs.append(self.prefix.c_path("stubs/DataDecomp.bmp"))
        self.prefix.env.update({"KZ_STUB_INSTALL_KEY": "Kelzamar", "KZ_STUB_INSTALL_PATH": INSTALL,
                                "KZ_STUB_INSTALL_FILES": ";".join(stubs), "KZ_STUB_EXIT": str(exit_code)})

    def full_package(self):
        """Kelzamar.exe with extra files, its companion and the installer's
        orders."""
        self.build()
        (self.dl / "readme.txt").write_text("extra file\n")
        r = self.tool(["-add", "readme.txt", "gone.txt"], own="Dl/Kelzamar.exe")
        self.assertEqual(r.returncode, 0)
        shutil.move(self.dl / "kelzamar_new.exe", self.dl / "Kelzamar.exe")
        self.companion()
        self.installer_env()

    def run_package(self, rules=(), name="Kelzamar.exe", timeout=180, debug=False):
        helper = kzwine.DialogHelper(self.prefix, list(rules))
        if debug:
            self.prefix.env["WINEDEBUG"] = kzwine.WINE_DEBUG + ",+debugstr"
        start = int(time.time())
        r = self.prefix.run([self.prefix.c_path("Dl/" + name)], cwd=self.dl, timeout=timeout)
        self.prefix.env["WINEDEBUG"] = kzwine.WINE_DEBUG
        return r, helper, start, int(time.time())

    def box_texts(self, helper):
        for _ in range(5):
            try:
                return ["\n".join(d.all_text()) for d in helper.dialogs()]
            except KeyError:
                time.sleep(0.5)
        return [helper.log.read_text(errors="replace")]

    # ---- tool mode -----------------------------------------------------------

    def test_tool_mode_builds_a_package_around_the_installer(self):
        out = self.build()
        p = parse_package(out.read_bytes())
        self.assertEqual(p["stub"], kzwine.program("packager").read_bytes())
        self.assertEqual(p["installer"], kzwine.program("installer").read_bytes())
        self.assertEqual((p["lang"], p["flags"], p["previous"], p["game"]), (1, 7, None, "Kelzamar"))
        self.assertEqual((p["exe2"], p["data"], p["area"]), ("exe2stub -x", "Data", 0))
        b = out.read_bytes()
        self.assertEqual(p["checksum"], sum(b[:-4]) & 0xFFFFFFFF)

    def test_tool_messages_and_exit_codes(self):
        self.build()
        (self.dl / "a.txt").write_text("a\n")
        cases = [
            (["-exinfo"], "Dl/Kelzamar.exe", 0, "No extra files in this package."),
            (["-add", "a.txt", "missing.txt"], "Dl/Kelzamar.exe", 0, None),
            (["-exinfo"], "Dl/kelzamar_new.exe", 0,
             "There are 2 extra files in this package.\nFilenames:\na.txt\nmissing.txt [DEL]"),
            (["-add", "b.txt"], "Dl/kelzamar_new.exe", 3, "Error 3: There are already extra files in this package."),
            (["-restore"], "Dl/kelzamar_new.exe", 0, None),
            (["-bogus"], "Dl/packager.exe", 42, "Invalid: -bogus. Arguments must be from the following: -input "
             "<input file> [-output <output file>] [-gamename <name> -notpart1] [-nowavchop] [-txhack]"),
            (["-input", "setup.exe", "-notpart1"], "Dl/packager.exe", 42, "-notpart1 specified without -gamename"),
            (["-input", "setup.exe"], "Dl/packager.exe", 42, "Must specify gamename using -gamename <name>"),
            (["-exinfo"], "Dl/packager.exe", 42, "0045: File C:\\Dl\\packager.exe is corrupt."),
        ]
        for args, own, code, text in cases:
            helper = kzwine.DialogHelper(self.prefix, ["--press", "Gandrovia=1"])
            r = self.tool(args, own=own)
            self.assertEqual(r.returncode, code, args)
            boxes = self.box_texts(helper)
            if text is None:
                self.assertEqual(boxes, [], args)
            else:
                self.assertEqual(len(boxes), 1, args)
                self.assertIn("Gandrovia", boxes[0], args)
                self.assertIn(text.replace("\n", " "), boxes[0], args)
            helper.process.kill()
            helper.process.wait()
            helper.log.unlink()
        self.assertEqual((self.dl / "kelzamar_new_new.exe").read_bytes(), (self.dl / "Kelzamar.exe").read_bytes())

    # ---- run mode ------------------------------------------------------------

    def test_first_run(self):
        self.full_package()
        windows = self.prefix.drive_c("windows/win.ini")
        r, helper, start, end = self.run_package(["--press", "evil=1", "--press", "evil=6"])
        self.assertEqual(r.returncode, 0, self.box_texts(helper))
        for root in ("HKCU", "HKLM"):
            key = root + r"\Software\Gandrovia\Kelzamar"
            self.assertEqual(self.prefix.reg_query(key, "firstname"), ("REG_SZ", "Jo"))
            self.assertEqual(self.prefix.reg_query(key, "lastname"), ("REG_SZ", "Ann"))
            self.assertEqual([self.prefix.reg_dword(key, v) for v in ("userid", "page_id", "lang")], [12, 34, 1])
        machine = r"HKLM\Software\Gandrovia\Kelzamar"
        self.assertTrue(start <= self.prefix.reg_dword(machine, "F_G_T") <= end)
        self.assertEqual([self.prefix.reg_dword(machine, v) for v in ("F_P_T", "F_L_T", "Episode")], [0, 0, 0])
        web = self.prefix.reg_query(r"HKLM\Software\Gandrovia", "WebRoot")
        self.assertEqual(web[0], "REG_SZ")
        self.assertTrue(web[1].endswith("/?page_id=%d"), web)

        log = self.stub_log()
        self.assertEqual(log["folder"][0].lower(), "c:\\dl")
        written, copy = log["installer.self"][0], log["installer.copy"][0]
        self.assertRegex(written.lower(), r"^c:\\dl\\s[0-9a-v]+\.exe$")
        self.assertFalse(self.unix(written).exists())
        self.assertFalse(self.unix(copy).exists())

        install = self.unix(INSTALL)
        self.assertEqual((install / "readme.txt").read_text(), "extra file\n")
        self.assertEqual(log["eco2wav.command"], [f'"{INSTALL}\\eco2wav.exe"  -nochop -out .dat  "{INSTALL}"'])
        self.assertEqual(log["exe2.command"], ["exe2stub -x"])
        self.assertEqual(log["folder"][1], INSTALL)
        self.assertEqual(log["exe2.show"], ["2"])
        # The splash stood, the bitmap's size, while the second program ran.
        left, top, width, height, visible = log["exe2.splash"][0].split()
        self.assertEqual((int(width), int(height), visible), (200, 120, "1"))

        # The members' folders are dropped: "../evil.txt" can only land in Data.
        data = install / "Data"
        self.assertEqual(sorted(p.name for p in data.iterdir() if p.name != "evil.txt"), ["data1.txt", "data2.bin"])
        for folder in (install, install.parent, self.dl, self.prefix.drive_c()):
            self.assertFalse((folder / "evil.txt").exists(), folder)
        print("boxes of the first run:", self.box_texts(helper))

        ini = windows.read_text(encoding="latin-1")
        self.assertIn("[QOV 10]", ini)
        self.assertIn("Language=French", ini)
        self.assertIn("DeviceID=0", ini)

    def test_second_runs_count_episodes_from_one_on(self):
        self.full_package()
        machine = r"HKLM\Software\Gandrovia\Kelzamar"
        for before, after in ((3, 4), (0, 0)):
            # A fresh data folder: no question about replacing its files.
            shutil.rmtree(self.unix(INSTALL), ignore_errors=True)
            self.prefix.reg_add(machine, "Episode", "REG_DWORD", before)
            r, helper, _, _ = self.run_package(["--press", "evil=1", "--press", "evil=6"])
            self.assertEqual(r.returncode, 0, before)
            self.assertEqual(self.prefix.reg_dword(machine, "Episode"), after)
            helper.process.kill()
            helper.process.wait()
            helper.log.unlink()

    def test_existing_win_ini_section_is_left_alone(self):
        self.full_package()
        windows = self.prefix.drive_c("windows/win.ini")
        self.prefix.run(["cmd", "/c", "echo", "x"])  # the prefix writes its win.ini first
        text = windows.read_text(encoding="latin-1") if windows.exists() else ""
        windows.write_text(text + "\r\n[QOV 10]\r\nLanguage=Dutch\r\n", encoding="latin-1")
        r, _, _, _ = self.run_package(["--press", "evil=1", "--press", "evil=6"])
        self.assertEqual(r.returncode, 0)
        ini = windows.read_text(encoding="latin-1")
        self.assertIn("Language=Dutch", ini)
        self.assertNotIn("Language=French", ini)
        self.assertNotIn("DeviceID", ini)

    # ---- failures ------------------------------------------------------------

    def test_changed_last_byte_is_corrupt(self):
        out = self.build()
        b = bytearray(out.read_bytes())
        b[-1] ^= 1
        out.write_bytes(bytes(b))
        r, helper, _, _ = self.run_package(["--press", "Gandrovia=1"], debug=True)
        self.assertEqual(r.returncode, 42)
        boxes = helper.dialogs()
        self.assertEqual(len(boxes), 1)
        text = "\n".join(boxes[0].all_text())
        self.assertEqual(text.count("C:\\Dl\\Kelzamar.exe"), 6, text)
        for accented in ("Essayez de le télécharger à nouveau.", "Il file C:\\Dl\\Kelzamar.exe è danneggiato.",
                         "está dañado"):
            self.assertIn(accented, text)
        self.assertIn("0045: File C:\\\\Dl\\\\Kelzamar.exe is corrupt.", r.stderr)

    def test_missing_companion(self):
        self.build()
        self.installer_env()
        r, helper, _, _ = self.run_package(["--press", "Gandrovia=1"])
        self.assertEqual(r.returncode, 42)
        text = "\n".join(helper.dialogs()[0].all_text())
        self.assertTrue(text.startswith("Gandrovia\n0001:") or "0001:" in text, text)
        self.assertEqual(text.count("C:\\Dl\\Kelzamar.dat"), 6, text)
        self.assertNotIn("installer.command", self.stub_log())

    def test_missing_companion_with_nodat_goes_on(self):
        self.build(args=BUILD_ARGS + ["-nodat"])
        self.installer_env()
        r, helper, _, _ = self.run_package()
        self.assertEqual(r.returncode, 0, self.box_texts(helper))
        self.assertEqual(helper.dialogs(), [])
        machine = r"HKLM\Software\Gandrovia\Kelzamar"
        self.assertEqual(self.prefix.reg_query(machine, "firstname"), ("REG_SZ", ""))
        self.assertEqual(self.prefix.reg_dword(machine, "lang"), 0)
        self.assertIn("installer.command", self.stub_log())

    def test_game_exe_uses_game_dat_dat(self):
        self.build(name="game.exe")
        self.companion(name="game.dat.dat", evil=False)
        self.installer_env()
        r, helper, _, _ = self.run_package(name="game.exe")
        self.assertEqual(r.returncode, 0, self.box_texts(helper))
        self.assertEqual(self.prefix.reg_query(r"HKCU\Software\Gandrovia\Kelzamar", "firstname"), ("REG_SZ", "Jo"))

    def test_later_part_without_the_previous_install_path(self):
        self.build(args=BUILD_ARGS + ["-notpart1"])
        self.companion(evil=False)
        self.installer_env()
        r, helper, _, _ = self.run_package(["--press", "Gandrovia=1"])
        self.assertEqual(r.returncode, 42)
        self.assertIn("0048: Impossible de trouver les sections précédentes du jeu.", self.box_texts(helper)[0])

    def test_folder_where_nothing_can_be_created_writes_under_c(self):
        self.build()
        self.companion(evil=False)
        self.installer_env()
        # /proc/self holds nothing a program may create.
        r = self.prefix.run([self.prefix.c_path("Dl/Kelzamar.exe")], cwd="/proc/self", timeout=180)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        log = self.stub_log()
        self.assertRegex(log["installer.self"][0].lower(), r"^c:\\s[0-9a-v]+\.exe$")
        self.assertFalse(self.unix(log["installer.self"][0]).exists())

    def test_refused_web_root_write(self):
        self.build()
        self.companion(evil=False)
        self.installer_env()
        self.prefix.env["KZ_PKG_DENY_REGISTRY_VALUE"] = "WebRoot"
        r, helper, _, _ = self.run_package(["--press", "Gandrovia=1"])
        self.assertEqual(r.returncode, 2000 & 0xFF)
        self.assertTrue(self.box_texts(helper)[0].find("0049: Error writing to the computers registry.") >= 0)

    def test_setup_that_did_not_finish_records_nothing(self):
        # 93: setup cancelled or failed; 259, an exit code that the wait
        # must not take for a running installer, says so too.
        machine = r"HKLM\Software\Gandrovia\Kelzamar"
        self.build()
        self.companion(evil=False)
        for code in (93, 259):
            self.prefix.reg_delete(r"HKLM\Software\Gandrovia")
            self.installer_env(exit_code=code)
            r, helper, _, _ = self.run_package(timeout=120)
            self.assertEqual(r.returncode, code & 0xFF, self.box_texts(helper))
            self.assertEqual(helper.dialogs(), [], code)
            for root in ("HKCU", "HKLM"):
                self.assertIsNone(self.prefix.reg_query(root + r"\Software\Gandrovia\Kelzamar", "userid"), code)
            for value in ("F_G_T", "F_P_T", "Episode", "F_L_T"):
                self.assertIsNone(self.prefix.reg_query(machine, value), (code, value))
            # Written before the installer: the check that the registry
            # takes the packager's values at all.
            self.assertIsNotNone(self.prefix.reg_query(r"HKLM\Software\Gandrovia", "WebRoot"), code)
            log = self.stub_log()
            self.assertNotIn("eco2wav.command", log, code)
            self.assertNotIn("exe2.command", log, code)
            self.assertFalse((self.unix(INSTALL) / "Data").exists(), code)
            self.assertFalse(self.unix(log["installer.self"][-1]).exists(), code)
            self.assertFalse(self.unix(log["installer.copy"][-1]).exists(), code)
            helper.process.kill()
            helper.process.wait()
            helper.log.unlink()

    def test_installer_that_is_no_program(self):
        (self.dl / "setup.txt").write_text("not a program\n")
        r = self.tool(["-input", "setup.txt", "-output", "Kelzamar.exe"] + BUILD_ARGS)
        self.assertEqual(r.returncode, 0)
        self.companion(evil=False)
        r, helper, _, _ = self.run_package(["--press", "Gandrovia=1"])
        self.assertEqual(r.returncode, 42)
        self.assertIn("0047: Erreur de lancement du programme d'installation.", self.box_texts(helper)[-1])
        self.assertEqual([p.name for p in self.dl.glob("s*.exe")], [])

    # ---- the unzip engine's progress program ---------------------------------

    def test_progress_program_gets_rising_percentages_and_closes(self):
        self.prefix.install(kzwine.program("tzprog32"), "windows/tzprog32.exe")
        probe = self.prefix.install(kzwine.program("probe"), "Dl/probe.exe")
        self.companion(evil=False)
        out = self.prefix.drive_c("Out")
        out.mkdir()
        r = self.prefix.run([probe, r"C:\Dl\Kelzamar.dat", r"C:\Out", "Unpacking Kelzamar"], cwd=self.dl)
        self.assertEqual(r.returncode, 0)
        log = self.stub_log()
        self.assertIn("/T=Unpacking Kelzamar", log["tzprog32.command"][0])
        blocks = [b.split(" ", 3) for b in log["tzprog32.block"]]
        overall = [int(b[1]) for b in blocks if b[0] == "0"]
        self.assertTrue(overall and overall == sorted(overall) and overall[-1] == 100, blocks)
        self.assertTrue(all(b[2] == "356" for b in blocks))
        self.assertEqual(log["tzprog32.close"], ["1"])
        self.assertEqual(sorted(p.name for p in out.iterdir()), ["data1.txt", "data2.bin", "user.dat"])
