"""The package's end under Wine, with the stub installer, the real
install.exe and the game's own setup description: a second run keeps what
the game wrote into its folder and still replaces the rest; a setup that
did not finish (cancelled before or during the copy, a folder that cannot
be made, an invalid folder name) makes the package end with the stub's
code and record nothing; a file in use leaves its source for the restart,
which replaces the file and removes the stub's folder."""
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import kzwine
from setup_stub_scenarios import stub_installer

ROOT = Path(__file__).resolve().parents[4]
sys.path.insert(0, str(ROOT / "install" / "tests" / "win"))
from setup_wizard_scenarios import Walk  # noqa: E402

INSTALL = "Program Files/Gandrovia/Kelzamar"
GAME_KEY = r"Software\Gandrovia\Kelzamar"
RUNONCE = r"HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce"
IDYES, SLOT_OK = 6, 1010
CAPTION = "Kelzamar Setup"
FOLDER_EDIT = 1008
USER_DAT = b"firstname=Jo\r\nlastname=Ann\r\nuserid=4711\r\npage_id=34\r\nlang=0\r\n"
FREED_AT = 162  # a character file's freed flag
# The walk from the welcome page through the folder page; the install
# starts on the progress page.
TO_THE_COPY = ["page", "press:next", "page", "press:next"]
INSTALLED = TO_THE_COPY + ["page:6", "press:finish", "gone"]


def game_files():
    """A small game folder: two characters, a court, the launcher, a text."""
    character = bytes(range(200))
    return {"Launcher.exe": b"MZ launcher 1", "readme.txt": b"new readme",
            "data/P0001.TAD": character, "data/P0002.TAD": character[::-1], "data/C01.TAD": b"court" * 30}


def picture():
    """A 4 x 4 grey 24-bit BMP for the wizard's pages."""
    pixels = b"\x80" * 48
    return (struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)


class PackageCase(kzwine.ScenarioCase):
    """A case with the package in C:\\Dl; build_package makes it."""

    def setUp(self):
        super().setUp()
        self.dl = self.prefix.drive_c("Dl")
        self.dl.mkdir()
        self.folder = self.prefix.drive_c(INSTALL)

    def build_package(self, contents=None, setup_lines=(), cabinets=None, options=(), companion=None):
        """C:\\Dl\\Kelzamar.exe and Kelzamar.dat as scripts/package makes
        them, around contents (game_files() when None), with setup_lines added
        to the game's setup description. cabinets ({cabinet: names}, in the
        order setup extracts them) splits the files over several cabinets
        (default: all in game.cab); options go to the packager that builds
        the package; companion ({name: bytes}) adds members to Kelzamar.dat."""
        work = Path(tempfile.mkdtemp(prefix="kz-package-end."))
        self.addCleanup(shutil.rmtree, work, True)
        game = work / "game"
        for name, data in (game_files() if contents is None else contents).items():
            (game / name).parent.mkdir(parents=True, exist_ok=True)
            (game / name).write_bytes(data)
        names = sorted(str(p.relative_to(game)) for p in game.rglob("*") if p.is_file())
        cabinets = cabinets or {"game.cab": names}
        for cabinet, members in cabinets.items():
            subprocess.run(["gcab", "-c", "-z", str(work / cabinet)] + members, cwd=game, check=True)
        desc = self.prefix.drive_c("kzdesc/desc.txt")
        desc.parent.mkdir(exist_ok=True)
        own = (ROOT / "install" / "maker" / "kelzamar.setup").read_text()
        files = "".join(f"{n.replace('/', chr(92))};<InstallFolder>\\{n.replace('/', chr(92))}|" for n in names)
        desc.write_text(own + "".join(f"\ncabinet {c}" for c in cabinets) + "\npool files " + files + "\n"
                        + "".join(line + "\n" for line in setup_lines))
        (desc.parent / "pagepicture.bmp").write_bytes(picture())
        self.prefix.run([kzwine.program("make"), r"C:\kzdesc\desc.txt", r"C:\kzdesc\setup.scr"], cwd=desc.parent,
                        check=True)
        payload = [("install.exe", Path(kzwine.program("install")).read_bytes()),
                   ("setup.scr", (desc.parent / "setup.scr").read_bytes())]
        payload += [(c, (work / c).read_bytes()) for c in cabinets]
        stub = Path(kzwine.program("setupstub")).read_bytes()
        (self.dl / "setup.exe").write_bytes(stub_installer(stub, payload))
        self.prefix.install(kzwine.program("packager"), "Dl/packager.exe")
        self.prefix.run([self.prefix.c_path("Dl/packager.exe"), "-input", "setup.exe", "-gamename", "Kelzamar",
                         "-output", "Kelzamar.exe"] + list(options), cwd=self.dl, check=True)
        members = {"user.dat": USER_DAT, **(companion or {})}
        for name, data in members.items():
            (work / name).write_bytes(data)
        subprocess.run(["zip", "-q", "-X", str(self.dl / "Kelzamar.dat")] + list(members), cwd=work, check=True)

    def start_package(self, steps):
        """Starts the package with the wizard walked by steps (self.walk)."""
        log = self.prefix.drive_c("kzharness/walk.log")
        if log.exists():
            log.unlink()
        self.walk = Walk(self.prefix, steps)
        return self.prefix.start([self.prefix.c_path("Dl/Kelzamar.exe")], cwd=self.dl)

    def run_package(self, steps):
        """Runs the package with the wizard walked by steps; its exit code."""
        process = self.start_package(steps)
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        return process.wait(timeout=180)

    def stub_folders(self):
        """The stub installer's folders in the user's temporary folder."""
        return sorted(p for t in self.prefix.drive_c("users").glob("*/**/Temp") for p in t.iterdir()
                      if p.name.lower().startswith("kzs"))

    def recorded(self):
        """The values that the package records for an installed game."""
        machine, user = "HKLM\\" + GAME_KEY, "HKCU\\" + GAME_KEY
        return {"user": self.prefix.reg_query(user, "userid"), "F_G_T": self.prefix.reg_query(machine, "F_G_T"),
                "Episode": self.prefix.reg_query(machine, "Episode"), "F_L_T": self.prefix.reg_query(machine, "F_L_T")}

    def hold(self, name, data):
        """The game's file name (below its folder, with "/"), written with
        data and kept open by the file holder, so that setup finds it in
        use; the file and the holder."""
        held = self.folder / name
        held.parent.mkdir(parents=True, exist_ok=True)
        held.write_bytes(data)
        marker = self.prefix.drive_c("kzheld")
        holder = self.prefix.start([kzwine.program("holder"), "C:\\" + (INSTALL + "/" + name).replace("/", "\\"),
                                    r"C:\kzheld"], ran=marker.exists, what="the file holder")
        return held, holder

    def assert_not_finished(self, code):
        """The package ended with the stub's 93 and recorded nothing of an
        installed game; the stub's folder is gone."""
        self.assertEqual(code, 93)
        self.assertEqual(self.recorded(), {"user": None, "F_G_T": None, "Episode": None, "F_L_T": None})
        kzwine.wait_for(lambda: self.stub_folders() == [], kzwine.LOADED_WAIT, "the stub's folder to go")


class PackageEnd(PackageCase):
    def setUp(self):
        super().setUp()
        self.build_package()

    # ---- a second install -----------------------------------------------------

    def test_a_second_install_keeps_what_the_game_wrote(self):
        self.assertEqual(self.run_package(INSTALLED), 0)
        data = self.folder / "data"
        self.assertEqual((data / "P0001.TAD").read_bytes(), game_files()["data/P0001.TAD"])
        # The game frees character 1 and writes its settings, status and
        # results; the launcher is an older one.
        freed = bytearray((data / "P0001.TAD").read_bytes())
        freed[FREED_AT] = 1 if freed[FREED_AT] != 1 else 2
        (data / "P0001.TAD").write_bytes(bytes(freed))
        written = {"FEDATA.TAD": b"settings", "STATUS.TAD": b"status", "VXLData.tad": b"results"}
        for name, content in written.items():
            (data / name).write_bytes(content)
        (self.folder / "Launcher.exe").write_bytes(b"MZ launcher 0")
        (self.folder / "readme.txt").write_bytes(b"old readme")

        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual((data / "P0001.TAD").read_bytes(), bytes(freed))
        self.assertEqual((data / "P0002.TAD").read_bytes(), game_files()["data/P0002.TAD"])
        for name, content in written.items():
            self.assertEqual((data / name).read_bytes(), content, name)
        for name in ("Launcher.exe", "readme.txt", "data/C01.TAD"):
            self.assertEqual((self.folder / name).read_bytes(), game_files()[name], name)
        self.assertEqual(self.stub_folders(), [])

    # ---- a setup that did not finish --------------------------------------------

    def test_cancel_before_the_copy(self):
        self.assert_not_finished(self.run_package(["page", "press:cancel", f"answer:{CAPTION}:{IDYES}", "gone"]))
        self.assertFalse(self.folder.exists())

    def test_cancel_during_the_copy(self):
        # The install waits after each entry while the hold file exists.
        hold = self.prefix.drive_c("kzhold")
        hold.write_text("hold")
        self.prefix.env["KZSETUP_HOLD_FILE"] = r"C:\kzhold"
        process = self.start_package(TO_THE_COPY + ["page", "press:cancel", f"answer:{CAPTION}:{IDYES}",
                                                    "pause:asked", "gone"])
        self.walk.pause("asked")
        hold.unlink()
        self.walk.go("asked")
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        self.assert_not_finished(process.wait(timeout=180))

    def test_a_folder_that_cannot_be_made(self):
        # Nothing can be created in /proc/self: setup says so and ends. (A
        # name that no folder may have never leaves the folder page: the
        # wizard's own scenarios show that.)
        self.assert_not_finished(self.run_package(
            ["page", "press:next", "page", f"edit:{FOLDER_EDIT}:Z:\\proc\\self\\Kelzamar", "press:next",
             f"answer:{CAPTION}:{SLOT_OK}", "gone"]))
        box = [line for line in self.walk.lines() if line.startswith("box\t")]
        self.assertTrue(box and "Setup cannot create this folder" in box[0], box)

    # ---- a file in use --------------------------------------------------------------

    def test_a_pending_restart_keeps_its_source_until_the_restart(self):
        held, holder = self.hold("readme.txt", b"old readme")
        # Message 15: restart later.
        kzwine.DialogHelper(self.prefix, ["--check", "Windows must restart=1004",
                                          "--press", f"Windows must restart={SLOT_OK}"])
        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual(held.read_bytes(), b"old readme")
        self.assertIsNotNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        # The package recorded the user: setup finished, but for the restart.
        self.assertEqual(self.prefix.reg_dword("HKCU\\" + GAME_KEY, "userid"), 4711)
        folders = self.stub_folders()
        self.assertEqual(len(folders), 1, folders)
        sources = [p for p in folders[0].rglob("*") if p.name.lower() == "readme.txt"]
        self.assertEqual([p.read_bytes() for p in sources], [b"new readme"], sources)

        holder.kill()
        holder.wait()
        self.prefix.run(["wineboot", "-r"], timeout=180)
        kzwine.wait_for(lambda: held.read_bytes() == b"new readme", kzwine.LOADED_WAIT,
                        "the restart to replace the file")
        kzwine.wait_for(lambda: self.stub_folders() == [], kzwine.LOADED_WAIT,
                        "the restart to remove the stub's folder")
        kzwine.wait_for(lambda: self.prefix.reg_query(RUNONCE, "Quilmont") is None, kzwine.LOADED_WAIT,
                        "the second stage")
