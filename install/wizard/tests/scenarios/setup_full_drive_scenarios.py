"""Drives that fill while the package installs, under Wine, with the
package, the stub installer, the real install.exe and the game's own setup
description. The user's temporary folder on a small drive that fills while
setup unpacks its cabinets (in one of the middle cabinets, or in the last):
setup says the drive is full, the package ends with the stub's 93, nothing
is registered and the temporary files go. The game's folder on a small drive
that fills while the package unpacks its extra files, or its data, after
setup: the package says so (message 0050 names the extra file, the unzip
engine tells of the data) and ends with 42, and the partly written file
goes. The user's temporary folder with 200 KiB left when the restart that a
file in use asks for is answered (now or later): setup's copy of itself for
the restart does not fit, setup says the drive is full, the package ends
with 93, nothing is registered, queued or rebooted and the file in use stays
the old one. Each time an install afterwards, with room, works. Every
message is screenshotted once its text is painted on the box's face."""
import os
import random
from pathlib import Path

import kzwine
from boxshot import shoot_box
from package_end_scenarios import CAPTION, GAME_KEY, INSTALL, INSTALLED, RUNONCE, SLOT_OK, TO_THE_COPY, PackageCase

IDOK = 1
FOLDER_EDIT = 1008
PACKAGER = "Gandrovia"
UNZIP = "UnZIP"
ENVIRONMENT = r"HKCU\Environment"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
RESTART_NOW, RESTART_LATER = 1003, 1004
ROOM = "There is not enough room on the destination drive."
UNPACKED = "could not be unpacked from"
KIB = 1024
PAGE = 4 * KIB


def incompressible(seed, size):
    return random.Random(seed).randbytes(size)


def on_drive(size):
    """Bytes that a file of size takes on a tmpfs: whole pages."""
    return (size + PAGE - 1) // PAGE * PAGE


class FullDrive(PackageCase):
    def message_shown(self, helper, text, shot):
        """Waits until a box that shows text is up, screenshots it into
        shot (beside the case's results) once the text is painted on the
        box's face (shoot_box) and answers the box's fields."""
        # The texts as first seen: the helper logs a box again as it
        # changes, its controls after it.
        seen = []

        def shown():
            seen[:] = [d for d in helper.dialogs() if not d.gone and any(text in c[1] for c in d.controls.values())]
            return seen
        kzwine.wait_for(shown, kzwine.LOADED_WAIT, f"the message '{text}'")
        box = seen[0]
        shoot_box(self, box, next(n for n, c in box.controls.items() if text in c[1]), shot)
        return [c[1] for c in box.controls.values()]

    def shortcut(self):
        return list(self.prefix.drive_c("users").glob("*/Desktop/Kelzamar.lnk"))

    def installed_files(self):
        return sorted(str(p.relative_to(self.folder)) for p in self.folder.rglob("*") if p.is_file()) \
            if self.folder.exists() else []

    # ---- the temporary folder fills while the cabinets unpack -----------------

    def test_a_full_temp_drive_while_the_cabinets_unpack_fails_the_setup(self):
        # Three cabinets of one incompressible file each, the launcher and
        # the text in the first.
        big = {f"data/C0{n}.TAD": incompressible(76 + n, 400 * KIB) for n in (1, 2, 3)}
        files = {"Launcher.exe": b"MZ launcher 1", "readme.txt": b"new readme", **big}
        cabinets = {"game1.cab": ["Launcher.exe", "data/C01.TAD", "readme.txt"], "game2.cab": ["data/C02.TAD"],
                    "game3.cab": ["data/C03.TAD"]}
        self.build_package(files, cabinets=cabinets)
        # The stub leaves a copy of itself (with its payload) in the
        # temporary folder and unpacks its payload (install.exe, the script,
        # the cabinets) into a folder there before setup extracts the first
        # byte. What is left then holds the first cabinet's files and half
        # of one of the next.
        installer = (self.dl / "setup.exe").stat().st_size
        payload = installer - Path(kzwine.program("setupstub")).stat().st_size
        before = on_drive(installer) + on_drive(payload) + 64 * KIB
        first = sum(on_drive(len(files[n])) for n in cabinets["game1.cab"])
        environment = self.prefix.reg_query(ENVIRONMENT, "TEMP"), self.prefix.reg_query(ENVIRONMENT, "TMP")
        helper = kzwine.DialogHelper(self.prefix)
        self.keep_on_failure(helper.log)
        for letter, where, cabinet, filled in [("e", "middle", "game2.cab", first + 200 * KIB),
                                               ("f", "last", "game3.cab", first + on_drive(400 * KIB) + 200 * KIB)]:
            with self.subTest(cabinet=where):
                drive = self.small_drive((before + filled) // KIB, letter=letter)
                self.assertIsNotNone(drive, "a tmpfs cannot be mounted here (mount needs root)")
                (drive / "Temp").mkdir()
                # Wine's programs take TEMP and TMP from the user's
                # environment in the registry, not from Wine's own.
                for name in ("TEMP", "TMP"):
                    self.prefix.reg_add(ENVIRONMENT, name, "REG_SZ", f"{letter.upper()}:\\Temp")
                # Each run's pauses have names of their own: a pause goes on
                # once its file is there.
                full, unpacked = f"full-{where}", f"unpacked-{where}"
                process = self.start_package(TO_THE_COPY + [f"pause:{full}", f"answer:{CAPTION}:{IDOK}",
                                                            f"pause:{unpacked}", f"answer:{CAPTION}:{IDOK}", "gone"])
                self.walk.pause(full)
                self.message_shown(helper, ROOM, f"full-temp-{where}.png")
                self.walk.go(full)
                # The cabinet that could not be unpacked is named after.
                self.walk.pause(unpacked)
                self.message_shown(helper, UNPACKED, f"full-temp-{where}-cabinet.png")
                self.walk.go(unpacked)
                self.assertIsNone(self.walk.finished(), self.walk.lines())
                self.assert_not_finished(process.wait(timeout=180))
                boxes = [line.split("\t") for line in self.walk.lines() if line.startswith("box\t")]
                self.assertEqual([b[1] for b in boxes], [CAPTION, CAPTION])
                self.assertIn(ROOM, boxes[0])
                self.assertTrue(any(UNPACKED in t and t.rstrip(". ").endswith(cabinet + ". Download the game again")
                                    for t in boxes[1]), boxes[1])
                self.assertIsNone(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"))
                self.assertEqual(self.shortcut(), [])
                self.assertEqual(self.installed_files(), [])
                # The stub's folder with setup's working folder in it goes.
                kzwine.wait_for(lambda: [p.name for p in (drive / "Temp").iterdir()
                                         if p.name.lower().startswith("kzs")] == [], kzwine.LOADED_WAIT, "the stub's folder to go")
        # With room in the temporary folder the same package installs.
        for name, value in zip(("TEMP", "TMP"), environment):
            if value is None:
                self.prefix.reg_delete(ENVIRONMENT, name)
            else:
                self.prefix.reg_add(ENVIRONMENT, name, value[0], value[1])
        self.assertEqual(self.run_package(INSTALLED), 0)
        for name, data in files.items():
            self.assertEqual((self.folder / name).read_bytes(), data, name)
        self.assertEqual(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"),
                         ("REG_SZ", "C:\\" + INSTALL.replace("/", "\\")))

    # ---- no room to arrange the restart ----------------------------------------------

    def no_room_for_the_restart(self, radio):
        """The launcher held open, so that setup asks for the restart; the
        user's temporary folder on a drive with 200 KiB left when message 15
        is answered with radio: setup's copy of itself for the restart does
        not fit."""
        launcher, holder = self.hold("Launcher.exe", b"MZ launcher 0")
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.build_package()
        drive = self.small_drive(8 * KIB)
        self.assertIsNotNone(drive, "a tmpfs cannot be mounted here (mount needs root)")
        temp = drive / "Temp"
        temp.mkdir()
        for name in ("TEMP", "TMP"):
            self.prefix.reg_add(ENVIRONMENT, name, "REG_SZ", "E:\\Temp")
        # A reboot would only be logged.
        self.prefix.env["KZSETUP_REBOOT_LOG"] = r"C:\kzreboot.log"
        helper = kzwine.DialogHelper(self.prefix, ["--check", f"Windows must restart={radio}",
                                                   "--press", f"Windows must restart={SLOT_OK}"])
        self.keep_on_failure(helper.log)
        process = self.start_package(TO_THE_COPY + ["page:6", "pause:installed", "press:finish", "gone",
                                                    "pause:told", f"answer:{CAPTION}:{IDOK}"])
        # The files are in: the drive fills up to 200 KiB, which the
        # pending-work file needs a little of and setup's copy far more.
        self.walk.pause("installed")
        free = os.statvfs(drive)
        (drive / "filler").write_bytes(bytes((free.f_bavail * free.f_frsize - 200 * KIB) // PAGE * PAGE))
        self.assertEqual(os.statvfs(drive).f_bavail * free.f_frsize, 200 * KIB)
        self.walk.go("installed")
        self.walk.pause("told")
        self.message_shown(helper, ROOM, f"no-room-for-the-restart-{radio}.png")
        self.walk.go("told")
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        # Setup told of the full drive, once, after the restart question.
        def showing(text):
            return [d for d in helper.dialogs() if any(text in c[1] for c in d.controls.values())]
        self.assertEqual(len(showing("Windows must restart")), 1)
        self.assertEqual(len(showing(ROOM)), 1)
        boxes = [line.split("\t") for line in self.walk.lines() if line.startswith("box\t")]
        self.assertEqual(len(boxes), 1, boxes)
        self.assertIn(ROOM, boxes[0])
        # Setup did not finish: the package ends with the stub's 93 and
        # records nothing, and nothing reboots.
        self.assert_not_finished(process.wait(timeout=180))
        self.assertIsNone(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"))
        self.assertFalse(self.prefix.drive_c("kzreboot.log").exists())
        # No restart is left: no RunOnce value, no replacement queued, the
        # launcher the old one, and neither the stub's folder (the sources),
        # setup's copy nor the pending-work file left in the temporary folder.
        self.assertIsNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        renames = self.prefix.reg_query(SESSION_MANAGER, "PendingFileRenameOperations")
        self.assertFalse(renames is not None and "launcher.exe" in renames[1].lower(), renames)
        self.assertEqual(launcher.read_bytes(), b"MZ launcher 0")
        kzwine.wait_for(lambda: [p.name for p in temp.iterdir() if p.name.lower().startswith(("kzs", "qxs", "sfx"))]
                        == [], kzwine.LOADED_WAIT, "the stub's folder to go")
        # With room, and the launcher free, the same package installs.
        (drive / "filler").unlink()
        holder.kill()
        holder.wait()
        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual(launcher.read_bytes(), b"MZ launcher 1")
        self.assertEqual(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"),
                         ("REG_SZ", "C:\\" + INSTALL.replace("/", "\\")))

    def test_no_room_for_the_restart_now(self):
        self.no_room_for_the_restart(RESTART_NOW)

    def test_no_room_for_the_restart_later(self):
        self.no_room_for_the_restart(RESTART_LATER)

    # ---- the game's folder fills after setup --------------------------------------

    def test_a_full_target_drive_while_the_package_unpacks_after_setup(self):
        extra, data = incompressible(761, 600 * KIB), incompressible(762, 600 * KIB)
        self.build_package(options=["-datfiledir", "Music"], companion={"tracks.bin": data})
        # An extra file that the package unpacks into the game's folder.
        (self.dl / "movie.bin").write_bytes(extra)
        r = self.prefix.run([self.prefix.c_path("Dl/Kelzamar.exe"), "-add", "movie.bin"], cwd=self.dl)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        (self.dl / "kelzamar_new.exe").replace(self.dl / "Kelzamar.exe")
        helper = kzwine.DialogHelper(self.prefix)
        self.keep_on_failure(helper.log)
        drive = self.small_drive(256)
        self.assertIsNotNone(drive, "a tmpfs cannot be mounted here (mount needs root)")
        folder = drive / "Kelzamar"
        process = self.start_package(["page", "press:next", "page", f"edit:{FOLDER_EDIT}:E:\\Kelzamar",
                                      "press:next", "page:6", "press:finish", "gone",
                                      "pause:extra", f"answer:{PACKAGER}:{IDOK}",
                                      "pause:data", f"answer:{UNZIP}:{IDOK}"])
        self.walk.pause("extra")
        texts = self.message_shown(helper, "0050:", "full-target-extra.png")
        self.assertIn("0050: Error extracting file movie.bin.", [t.strip() for t in texts])
        self.walk.go("extra")
        self.walk.pause("data")
        # The unzip engine tells of its own failures.
        texts = self.message_shown(helper, "Disk full", "full-target-data.png")
        self.assertIn("Tarnix UnZIP Error: Disk full (Problem extracting file(s))", [t.strip() for t in texts])
        self.walk.go("data")
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        self.assertEqual(process.wait(timeout=180), 42)
        # Setup finished: the game is installed and recorded, but the files
        # that did not fit are not there, not even in part.
        self.assertEqual(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"), ("REG_SZ", "E:\\Kelzamar"))
        self.assertEqual(self.prefix.reg_dword("HKCU\\" + GAME_KEY, "userid"), 4711)
        self.assertEqual((folder / "Launcher.exe").read_bytes(), b"MZ launcher 1")
        self.assertFalse((folder / "movie.bin").exists())
        self.assertTrue((folder / "Music").is_dir())
        self.assertEqual(list((folder / "Music").iterdir()), [])
        # With room the same package installs all of it.
        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual((self.folder / "movie.bin").read_bytes(), extra)
        self.assertEqual((self.folder / "Music" / "tracks.bin").read_bytes(), data)
