"""The stub installer's own failures and a run's own outcome, with the
package, the stub, the real install.exe and the game's own setup
description under Wine. A stub that finds no payload, cannot write its
files (the user's temporary folder on a missing drive, on a drive too small
for setup's files, on a drive that fills while the stub unpacks) or cannot
start install.exe tells the user in the packager's box, in the language of
the package's user, and the package ends with the stub's code, records
nothing and leaves nothing in the temporary folder; an install with a
roomy temporary folder then works. A setup cancelled while another run of
the package has left a restart pending ends with 93 and records nothing.
Each message is screenshotted."""
import random
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import kzwine
from boxshot import shoot_box
from package_end_scenarios import CAPTION, GAME_KEY, INSTALL, INSTALLED, SLOT_OK, USER_DAT, PackageCase, game_files
from setup_stub_scenarios import stub_installer

ROOT = Path(__file__).resolve().parents[4]
sys.path.insert(0, str(ROOT / "install" / "tests" / "win"))
from setup_wizard_scenarios import Walk  # noqa: E402

ENVIRONMENT = r"HKCU\Environment"
RUNONCE = r"HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce"
IDOK, IDYES = 1, 6
FRENCH, GERMAN, DUTCH = 1, 2, 5
CORRUPT = re.compile(r"0045: File C:\\Dl\\s\w+\.exe is corrupt\. Please re-try the download\.")
TEMP_FILE = {
    FRENCH: "0046: Erreur lors de la création du fichier temporaire. Vérifiez que le lecteur n'est pas saturé ou "
            "protégé en écriture.",
    DUTCH: "0046: Aanmaken tijdelijk bestand mislukt. Controleer of schijf niet vol of schrijfbeveiligd is.",
}
LAUNCH_GERMAN = "0047: Fehler beim Starten des Installationsprogramms."


class StubFailures(PackageCase):
    def pack(self, installer, lang):
        """C:\\Dl\\Kelzamar.exe around installer (the stub with its payload)
        for a user of language lang."""
        (self.dl / "setup.exe").write_bytes(installer)
        self.prefix.run([self.prefix.c_path("Dl/packager.exe"), "-input", "setup.exe", "-gamename", "Kelzamar",
                         "-output", "Kelzamar.exe"], cwd=self.dl, check=True)
        work = Path(tempfile.mkdtemp(prefix="kz-stub-failure."))
        self.addCleanup(shutil.rmtree, work, True)
        (work / "user.dat").write_bytes(USER_DAT.replace(b"lang=0", b"lang=%d" % lang))
        (self.dl / "Kelzamar.dat").unlink()
        subprocess.run(["zip", "-q", "-X", str(self.dl / "Kelzamar.dat"), "user.dat"], cwd=work, check=True)

    def use_temp(self, folder):
        """The user's TEMP and TMP, as a user sets them: Wine's programs
        take them from the user's registry environment."""
        for name in ("TEMP", "TMP"):
            self.prefix.reg_add(ENVIRONMENT, name, "REG_SZ", folder)

    def message(self, shot):
        """Runs the package to the box it shows, screenshots it once its
        text is painted, answers OK; the box and the package's exit code."""
        log = self.prefix.drive_c("kzharness/dialogs.log")
        # Each run's box is read from a log of its own: the last run's
        # answering helper, ended as its package ended, may not have logged
        # that box gone, and it would pass for this run's.
        log.unlink(missing_ok=True)
        helper = kzwine.DialogHelper(self.prefix)
        process = self.prefix.start([self.prefix.c_path("Dl/Kelzamar.exe")], cwd=self.dl)

        # The box and its text, once the helper has logged them.
        def boxes():
            return [(d, n) for d in helper.dialogs() if d.caption == "Gandrovia" and not d.gone
                    for n, c in d.controls.items() if c[1].startswith("00")]
        kzwine.wait_for(lambda: boxes() or process.poll() is not None, kzwine.LOADED_WAIT, "the stub's message")
        self.assertEqual(len(boxes()), 1, f"the package ended with {process.poll()}: {helper.dialogs()}")
        box, text = boxes()[0]
        shoot_box(self, box, text, shot)
        helper.process.kill()
        kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
        log.unlink()
        answer = kzwine.DialogHelper(self.prefix, ["--press", f"Gandrovia={IDOK}"])
        code = process.wait(timeout=180)
        answer.process.kill()
        kzwine.wait_for(lambda: answer.process.poll() is not None, kzwine.LOADED_WAIT, "the answering helper to end")
        return box.controls[text][1], code

    def test_the_stubs_own_failures_reach_the_user(self):
        big = random.Random(76).randbytes(3_200_000)
        self.build_package(dict(game_files(), **{"data/C02.TAD": big}))
        installer = (self.dl / "setup.exe").read_bytes()
        stub = Path(kzwine.program("setupstub")).read_bytes()
        # The stub's copy of itself (which the packager removes) fits; the
        # unpacked files then do not.
        fills = (len(installer) + (len(installer) - len(stub)) // 2) // 1024
        not_a_program = stub_installer(stub, [("install.exe", b"no program"), ("setup.scr", b"script"),
                                              ("game.cab", b"MSCF")])
        cases = [
            # name, installer, user's language, TEMP (None: the user's own;
            # a drive letter: missing; a letter and a size: a drive of that
            # size), exit code, message
            ("no payload", stub, GERMAN, None, 90, CORRUPT),
            ("install.exe no program", not_a_program, GERMAN, None, 92, LAUNCH_GERMAN),
            ("TEMP on a missing drive", installer, FRENCH, ("q", None), 91, TEMP_FILE[FRENCH]),
            ("TEMP too small for setup's files", installer, DUTCH, ("e", 3000), 91, TEMP_FILE[DUTCH]),
            ("TEMP fills while the stub unpacks", installer, FRENCH, ("f", fills), 91, TEMP_FILE[FRENCH]),
        ]
        own = {name: self.prefix.reg_query(ENVIRONMENT, name) for name in ("TEMP", "TMP")}
        for n, (name, bytes_, lang, temp, code, expected) in enumerate(cases):
            with self.subTest(case=name):
                self.pack(bytes_, lang)
                drive = None
                if temp is not None:
                    letter, size = temp
                    if size is not None:
                        drive = self.small_drive(size, letter)
                        self.assertIsNotNone(drive, "a tmpfs cannot be mounted here (mount needs root): "
                                             "the cases of a small drive cannot run")
                    self.use_temp(letter.upper() + ":\\")
                try:
                    text, got = self.message(f"stub-{n}.png")
                finally:
                    for variable, (kind, data) in own.items():
                        self.prefix.reg_add(ENVIRONMENT, variable, kind, data)
                self.assertEqual(got, code)
                self.assertRegex(text, expected if isinstance(expected, re.Pattern) else "^" + re.escape(expected))
                self.assertEqual(self.recorded(), {"user": None, "F_G_T": None, "Episode": None, "F_L_T": None})
                self.assertIsNone(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"))
                self.assertFalse(self.folder.exists())
                self.assertEqual(list(self.prefix.drive_c("users").glob("*/Desktop/*.lnk")), [])
                # Nothing of the stub stays in the temporary folder.
                self.assertEqual(self.stub_folders(), [])
                if drive is not None:
                    self.assertEqual(sorted(p.name for p in drive.iterdir()), [])

        # With the user's own temporary folder the same package installs.
        self.pack(installer, FRENCH)
        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"),
                         ("REG_SZ", "C:\\" + INSTALL.replace("/", "\\")))
        self.assertEqual((self.folder / "data" / "C02.TAD").read_bytes(), big)

    def test_a_cancelled_setup_ends_93_while_another_run_left_a_restart(self):
        self.build_package()
        self.assertEqual(self.run_package(INSTALLED), 0)
        marker = self.prefix.drive_c("kzheld")
        holder = self.prefix.start([kzwine.program("holder"),
                                    "C:\\" + INSTALL.replace("/", "\\") + "\\data\\C01.TAD", r"C:\kzheld"],
                                   ran=marker.exists, what="the file holder")
        # B waits on its welcome page.
        b = self.start_package(["page"])
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        # A, walked beside it, replaces the busy file at a restart, later.
        kzwine.DialogHelper(self.prefix, ["--check", "Windows must restart=1004",
                                          "--press", f"Windows must restart={SLOT_OK}"])
        self.prefix.drive_c("kzharness/walk.log").unlink()
        self.walk = Walk(self.prefix, ["others"] + INSTALLED)
        kzwine.wait_for(lambda: self.walk.fields("others"), kzwine.LOADED_WAIT, "the walker to set B's sheet aside")
        self.assertEqual(self.walk.fields("others"), [["1"]])
        a = self.prefix.start([self.prefix.c_path("Dl/Kelzamar.exe")], cwd=self.dl)
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        self.assertEqual(a.wait(timeout=180), 0)
        self.assertIsNotNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        # What a package records, changed after A: B must leave it so.
        self.prefix.reg_add("HKLM\\" + GAME_KEY, "Episode", "REG_DWORD", "3")
        self.prefix.reg_delete("HKCU\\" + GAME_KEY)

        self.prefix.drive_c("kzharness/walk.log").unlink()
        self.walk = Walk(self.prefix, ["press:cancel", f"answer:{CAPTION}:{IDYES}", "gone"])
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        self.assertEqual(b.wait(timeout=180), 93)
        self.assertEqual(self.prefix.reg_dword("HKLM\\" + GAME_KEY, "Episode"), 3)
        self.assertIsNone(self.prefix.reg_query("HKCU\\" + GAME_KEY, "userid"))
        # A's restart is still to come, with A's folder; B's folder is gone.
        self.assertIsNotNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        self.assertEqual(len(self.stub_folders()), 1, self.stub_folders())
        holder.kill()
