"""The stub installer under Wine: it unpacks what is appended to it into a
new temporary folder, writes the control INI file, starts install.exe with
"<ini> <script>", removes its folder once install has ended, passes on
install's exit code only when the control INI says setup finished (93
otherwise) and leaves its copy in the system temporary folder; bad
payloads start nothing. The delivery end to
end: the packager's package carries the stub with the real install.exe,
installs the game folder through the wizard and records the user, whose
launcher then runs the game and submits the user's results. The delivery
builds its setup script from the game's own description
(install/maker/kelzamar.setup) and leaves nothing in the temporary folder;
each wizard page it stops on is saved as a screenshot."""
import shutil
import struct
import subprocess
import tempfile
import time
from pathlib import Path

import kzwine
import screenshot

ROOT = Path(__file__).resolve().parents[4]
FINISH = 12325
WS_VISIBLE = 0x10000000


def finish_shown(sheet):
    """The sheet is on its last page: its Finish button shows."""
    return FINISH in sheet.controls and bool(sheet.controls[FINISH][2] & WS_VISIBLE)


def stub_installer(stub, files):
    """The stub's bytes with files (name, bytes) appended as it reads them."""
    body = b"".join(struct.pack("<I", len(n)) + n.encode("latin-1") + struct.pack("<I", len(d)) + d
                    for n, d in files)
    return stub + body + struct.pack("<II", len(files), len(stub)) + b"KZSETUP1"


class StubInstaller(kzwine.ScenarioCase):
    def files(self):
        probe = Path(kzwine.program("installprobe")).read_bytes()
        return [("install.exe", probe), ("setup.scr", b"script" * 10), ("game.cab", b"MSCF" + b"\0" * 60)]

    def run_stub(self, files, raw=None):
        stub = Path(kzwine.program("setupstub")).read_bytes()
        target = self.prefix.drive_c("Dist/ssetup1.exe")
        target.parent.mkdir(parents=True)
        target.write_bytes(raw if raw is not None else stub_installer(stub, files))
        return self.prefix.run([self.prefix.c_path("Dist/ssetup1.exe")], cwd=target.parent, timeout=120)

    def probe_log(self):
        path = self.prefix.drive_c("kzsetupprobe.txt")
        if not path.exists():
            return None
        lines = path.read_text("latin-1").splitlines()
        return [line.split("=", 1) for line in lines]

    def test_unpacks_writes_the_ini_and_starts_install(self):
        r = self.run_stub(self.files())
        # The probe wrote no ExitCode: setup did not finish.
        self.assertEqual(r.returncode, 93, r.stderr)
        log = self.probe_log()
        values = dict(kv for kv in log if kv[0] != "file")
        temp = values["TempDir"]
        self.assertTrue(temp.endswith("\\"), temp)
        self.assertEqual(values["args"], temp + "ztrtp.ini " + temp + "setup.scr")
        self.assertNotIn(" ", temp)
        self.assertEqual(values["ExePath"].upper(), "C:\\DIST\\")
        self.assertEqual(values["cwd"].upper().rstrip("\\"), temp.upper().rstrip("\\"))
        files = sorted(v.split(" ")[0].lower() for k, v in log if k == "file")
        self.assertEqual(files, ["game.cab", "install.exe", "setup.scr", "ztrtp.ini"])
        # Nothing of the folder stays once install has ended.
        self.assertFalse(self.prefix.drive_c(temp[3:].replace("\\", "/")).exists(), temp)
        sizes = dict(v.lower().split(" ") for k, v in log if k == "file")
        self.assertEqual(sizes["setup.scr"], "60")
        # The copy the packager removes: "ssetup1.exe" leaves "setup1.exe"
        # in the system temporary folder, the new folder's parent.
        parent = temp.rstrip("\\").rsplit("\\", 1)[0]
        unix_parent = self.prefix.drive_c(parent[3:])
        self.assertTrue((unix_parent / "setup1.exe").exists(), list(unix_parent.iterdir()))

    def test_a_finished_setup_passes_on_installs_exit_code(self):
        r = self.run_stub(self.files() + [("finish.txt", b"")])
        self.assertEqual(r.returncode, 7, r.stderr)
        temp = dict(kv for kv in self.probe_log() if kv[0] != "file")["TempDir"]
        self.assertFalse(self.prefix.drive_c(temp[3:].replace("\\", "/")).exists(), temp)

    def test_bad_payloads_start_nothing(self):
        stub = Path(kzwine.program("setupstub")).read_bytes()
        files = self.files()
        # The last file's size field claims one byte more than there is.
        longer = bytearray(stub_installer(stub, files))
        at = len(longer) - 16 - len(files[-1][1]) - 4
        struct.pack_into("<I", longer, at, len(files[-1][1]) + 1)
        cases = {
            "no payload": stub,
            "name with a folder": stub_installer(stub, files + [("..\\evil.txt", b"x")]),
            "no script": stub_installer(stub, [f for f in files if f[0] != "setup.scr"]),
            "size beyond the file": bytes(longer),
            "more files than there are": stub_installer(stub, files)[:-16] + struct.pack("<II", 4, len(stub)) + b"KZSETUP1",
        }
        # Each says so in the packager's box (English: no packager started
        # the stub) before it ends.
        helper = kzwine.DialogHelper(self.prefix, ["--press", "Gandrovia=1"])
        for n, (name, raw) in enumerate(cases.items()):
            r = self.run_stub(None, raw)
            self.assertEqual(r.returncode, 90, name)
            self.assertIsNone(self.probe_log(), name)
            boxes = [d for d in helper.dialogs() if d.caption == "Gandrovia"]
            self.assertEqual(len(boxes), n + 1, name)
            self.assertTrue(any(c[1].startswith(r"0045: File C:\Dist\ssetup1.exe is corrupt.")
                                for c in boxes[-1].controls.values()), (name, boxes[-1].controls))
            self.prefix.drive_c("Dist/ssetup1.exe").unlink()
            self.prefix.drive_c("Dist").rmdir()


# The wizard sheet's Next button: it tells the sheet from other dialogs
# shown at the same time (the package's own progress window).
SHEET_NEXT = 12324


class WizardSteps:
    """The wizard's pages walked from outside, for a kzwine.ScenarioCase:
    each page waited for, looked at and left by the sheet's buttons."""

    def press_button(self, button, until, what):
        log = self.prefix.drive_c("kzharness/dialogs.log")
        if log.exists():
            log.unlink()
        helper = kzwine.DialogHelper(self.prefix, ["--sheet", f"id:{SHEET_NEXT}=" + button])
        kzwine.wait_for(until, kzwine.LOADED_WAIT, what)
        helper.process.kill()
        kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")

    def page(self, name, expected, prefix="delivery-", shown=lambda sheet: True):
        """Waits for the wizard's sheet to show a page (shown(sheet) holds
        and the page's texts are there, as a helper started afresh logs
        it: a page that a button has just asked for may not be made yet),
        saves a screenshot of it and checks the texts on the sheet: no raw
        rich text, and each of expected. Returns the sheet as the helper
        saw it and the screenshot."""
        log = self.prefix.drive_c("kzharness/dialogs.log")

        def logged_texts():
            # Every page made so far has its text control 1002: the log's
            # own lines keep each of them.
            lines = log.read_text(encoding="utf-8", errors="replace").splitlines() if log.exists() else []
            return "\n".join(line.split("\t")[4] for line in lines
                             if line.startswith("control\t") and len(line.split("\t")) > 4)
        end = time.monotonic() + 300
        while True:
            if log.exists():
                log.unlink()
            helper = kzwine.DialogHelper(self.prefix)
            kzwine.wait_for(lambda: any(d.has(SHEET_NEXT) for d in helper.dialogs()), kzwine.LOADED_WAIT,
                            "the " + name + " page")
            sheet = next(d for d in helper.dialogs() if d.has(SHEET_NEXT))
            texts = logged_texts()
            if (shown(sheet) and all(text in texts for text in expected)) or time.monotonic() >= end:
                break
            helper.process.kill()
            kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
            time.sleep(0.5)
        shot = screenshot.capture(str(kzwine.output_dir() / (prefix + name + ".png")))
        helper.process.kill()
        kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
        self.assertTrue(shown(sheet), f"the {name} page never showed: {sheet.controls}")
        self.assertNotIn("\\rtf1", texts, name)
        for text in expected:
            self.assertIn(text, texts, name)
        return sheet, shot

    def temp_files(self):
        return sorted(str(p) for t in self.prefix.drive_c("users").glob("*/**/Temp") for p in t.rglob("*"))


class Delivery(WizardSteps, kzwine.ScenarioCase):
    """The whole delivery: the stub carries install.exe, a script and a
    cabinet of the game folder; the packager, in tool mode, builds the
    package around it. The package, run beside its companion archive,
    starts the stub, whose wizard is walked with the sheet's buttons, and
    records the user's values; the installed launcher then starts the game
    (the stub) and shows its results in the user's language, and submits
    the address for the user."""

    def game_cabinet(self, work):
        # The launcher's pictures from the sample-content tool; the stub
        # game leaves a saved game for the results.
        self.prefix.run([kzwine.program("content"), self.prefix.c_path("kzcontent")], timeout=120, check=True)
        content = self.prefix.drive_c("kzcontent")
        self.prefix.install(ROOT / "game" / "progress" / "tests" / "data" / "VXLData.tad", "kzfixture/VXLData.tad")
        game = work / "game"
        shutil.copytree(content / "textures", game / "textures")
        (game / "data").mkdir()
        (game / "data" / "readme.txt").write_bytes(b"data")
        for name in ("splash1.bmp", "splash4.bmp"):
            shutil.copyfile(content / name, game / name)
        shutil.copyfile(kzwine.program("launcher"), game / "Launcher.exe")
        kzwine.stub_game(game, progress=self.prefix.c_path("kzfixture/VXLData.tad"))
        names = sorted(str(p.relative_to(game)) for p in game.rglob("*") if p.is_file())
        subprocess.run(["gcab", "-c", "-z", str(work / "game.cab")] + names, cwd=game, check=True)
        return names

    def test_the_package_installs_the_game_and_the_launcher_runs_it(self):
        work = Path(tempfile.mkdtemp(prefix="kz-delivery."))
        self.addCleanup(shutil.rmtree, work, True)
        names = self.game_cabinet(work)
        files = "".join(f"{n.replace('/', chr(92))};<InstallFolder>\\{n.replace('/', chr(92))}|" for n in names)
        desc = self.prefix.drive_c("kzdesc/desc.txt")
        desc.parent.mkdir(parents=True)
        # The game's own description, with the file list and the cabinet
        # that the packing adds, and its page picture.
        own = (ROOT / "install" / "maker" / "kelzamar.setup").read_text()
        desc.write_text(own + "\n".join(["cabinet game.cab", "pool files " + files]) + "\n")
        shutil.copyfile(self.prefix.drive_c("kzcontent/splash1.bmp"), desc.parent / "pagepicture.bmp")
        self.prefix.run([kzwine.program("make"), r"C:\kzdesc\desc.txt", r"C:\kzdesc\setup.scr"], cwd=desc.parent,
                        check=True)
        stub = Path(kzwine.program("setupstub")).read_bytes()
        payload = [("install.exe", Path(kzwine.program("install")).read_bytes()),
                   ("setup.scr", self.prefix.drive_c("kzdesc/setup.scr").read_bytes()),
                   ("game.cab", (work / "game.cab").read_bytes())]
        dl = self.prefix.drive_c("Dl")
        dl.mkdir()
        (dl / "setup.exe").write_bytes(stub_installer(stub, payload))
        self.prefix.install(kzwine.program("packager"), "Dl/packager.exe")
        r = self.prefix.run([self.prefix.c_path("Dl/packager.exe"), "-input", "setup.exe", "-gamename", "Kelzamar",
                             "-output", "Kelzamar.exe"], cwd=dl)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        # The companion: "user.dat" with user 4711 and language 2.
        (work / "user.dat").write_bytes(b"firstname=Jo\r\nlastname=Ann\r\nuserid=4711\r\npage_id=34\r\nlang=2\r\n")
        subprocess.run(["zip", "-q", "-X", str(dl / "Kelzamar.dat"), "user.dat"], cwd=work, check=True)
        before = sorted(p.name for p in dl.iterdir())
        temp_before = self.temp_files()

        process = self.prefix.start([self.prefix.c_path("Dl/Kelzamar.exe")], cwd=dl)
        folder = self.prefix.drive_c("Program Files/Gandrovia/Kelzamar")
        logged = self.prefix.drive_c("kzharness/dialogs.log")
        # Welcome, then the folder page (its own helper: each sees the sheet
        # once), whose Next starts the install; the finish page ends it.
        self.page("welcome", ["Kelzamar 1.0", "by Gandrovia", "Kelzamar, a 3D arcade tennis game"])
        self.press_button("next", lambda: logged.exists() and "answer" in logged.read_text(),
                          "Next on the welcome page")
        self.page("folder", ["Setup will install Kelzamar into the folder below.",
                             r"C:\Program Files\Gandrovia\Kelzamar"])
        self.press_button("next", lambda: (folder / "Launcher.exe").exists(), "the install")
        self.page("finish", ["Kelzamar is installed."], shown=finish_shown)
        self.press_button("finish", lambda: process.poll() is not None, "the package to end")
        self.assertEqual(process.returncode, 0)
        # The stub installer's folder, with install.exe, the script, the
        # cabinet and the extracted game, is gone; so is its copy.
        kzwine.wait_for(lambda: self.temp_files() == temp_before, kzwine.LOADED_WAIT,
                        "the temporary folder to be left as it was")
        for n in names:
            self.assertEqual((folder / n).read_bytes(), (work / "game" / n).read_bytes(), n)
        self.assertEqual(self.prefix.reg_query(r"HKLM\Software\Gandrovia\Kelzamar", "InstallPath"),
                         ("REG_SZ", r"C:\Program Files\Gandrovia\Kelzamar"))
        user = r"HKCU\Software\Gandrovia\Kelzamar"
        self.assertEqual((self.prefix.reg_dword(user, "userid"), self.prefix.reg_dword(user, "lang")), (4711, 2))
        # The installer written beside the package and its copy are gone.
        self.assertEqual(sorted(p.name for p in dl.iterdir()), before)
        links = [p.name for p in self.prefix.drive_c().rglob("Kelzamar.lnk")]
        self.assertEqual(links, ["Kelzamar.lnk"])

        # The installed launcher starts the game and shows its results in
        # German; "Besuchen Sie Gandrovia" submits the user's address.
        if logged.exists():
            logged.unlink()
        recorder = kzwine.UrlRecorder(self.prefix)
        helper = kzwine.DialogHelper(self.prefix, ["--press", "id:1003=1000"])
        r = self.prefix.run([self.prefix.c_path("Program Files/Gandrovia/Kelzamar/Launcher.exe")], cwd=folder,
                            timeout=150)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(kzwine.stub_log(folder)["cmdline"], "Kelzamar")
        self.assertFalse((folder / "Kelzamar.exe").exists())
        dialogs = [d for d in helper.dialogs() if d.has(1003)]
        self.assertEqual(len(dialogs), 1)
        dialog = dialogs[0]
        expected = self.expected(userid=4711, lang=2)
        self.assertEqual(dialog.rows[1003], expected["[1003]"])
        self.assertEqual(dialog.rows[1005], expected["[1005]"])
        self.assertEqual((dialog.text(1000), dialog.text(1001)), ("Besuchen Sie Gandrovia", "Beenden"))
        kzwine.wait_for(lambda: recorder.addresses(), kzwine.LOADED_WAIT, "the address recorder")
        self.assertEqual(recorder.addresses(), expected["[address]"])

    def expected(self, userid, lang):
        """What the launcher's portable core shows and sends for the fixture."""
        r = self.prefix.run([kzwine.program("expect"), self.prefix.c_path("kzfixture/VXLData.tad"), "--userid",
                             userid, "--lang", lang], check=True)
        return kzwine.sections(r.stdout)
