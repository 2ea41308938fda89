"""What setup answers at its end, with the package, the stub installer, the
real install.exe and the game's own setup description under Wine: the
finish page closed by Escape or its close box is a finished setup (the
package then records the user and unpacks its extra files) that starts no
program; a file that cannot be installed (its name taken by a folder) fails
the setup with the script's message, while a read-only file that the script
does not let setup replace is kept and setup goes on; a read-only damaged
file is mended by installing again, while the game's own files stay; a full
drive says so, and the partly written file goes while the files before it
stay. The finish page and the full-drive message are screenshotted."""
import random
import shutil
from pathlib import Path

import kzwine
import screenshot
from package_end_scenarios import CAPTION, GAME_KEY, INSTALL, INSTALLED, SLOT_OK, TO_THE_COPY, PackageCase, game_files

IDOK = 1
FOLDER_EDIT = 1008


class SetupOutcome(PackageCase):
    def box(self, text):
        """The walker's line of the box that showed text."""
        boxes = [line for line in self.walk.lines() if line.startswith("box\t") and text in line]
        self.assertTrue(boxes, self.walk.lines())
        return boxes[0].split("\t")

    def shortcut(self):
        return [p for p in self.prefix.drive_c("users").glob("*/Desktop/Kelzamar.lnk")]

    # ---- the finish page closed without Finish ----------------------------------

    def test_escape_or_the_close_box_on_the_finish_page_finishes_setup(self):
        # The script names a program for the end of setup, waited for, that
        # leaves a mark: leaving by Escape or the close box starts nothing.
        self.build_package(setup_lines=[r"text 2624 C:\windows\system32\cmd.exe",
                                        r"text 2884 /c echo started>C:\kzstarted.txt", "u32 3224 1"])
        started = self.prefix.drive_c("kzstarted.txt")
        # An extra file, which the package unpacks after a finished setup.
        (self.dl / "notes.txt").write_bytes(b"extra notes")
        r = self.prefix.run([self.prefix.c_path("Dl/Kelzamar.exe"), "-add", "notes.txt"], cwd=self.dl)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        shutil.move(self.dl / "kelzamar_new.exe", self.dl / "Kelzamar.exe")
        for n, way in enumerate(["key:escape", "close"]):
            with self.subTest(way=way):
                process = self.start_package(TO_THE_COPY + ["page:6", "pause:finish", way, "gone"])
                self.walk.pause("finish")
                if n == 0:
                    screenshot.capture(str(kzwine.output_dir() / "finish-page.png"))
                self.walk.go("finish")
                self.assertIsNone(self.walk.finished(), self.walk.lines())
                self.assertEqual(process.wait(timeout=180), 0)
                self.assertEqual(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"),
                                 ("REG_SZ", "C:\\" + INSTALL.replace("/", "\\")))
                self.assertEqual(self.prefix.reg_dword("HKCU\\" + GAME_KEY, "userid"), 4711)
                self.assertEqual(self.prefix.reg_dword("HKLM\\" + GAME_KEY, "Episode"), 0)
                self.assertIsNotNone(self.prefix.reg_query("HKLM\\" + GAME_KEY, "F_L_T"))
                self.assertEqual((self.folder / "notes.txt").read_bytes(), b"extra notes")
                self.assertEqual(len(self.shortcut()), 1)
                self.assertFalse(started.exists())
                kzwine.wait_for(lambda: self.stub_folders() == [], kzwine.LOADED_WAIT, "the stub's folder to go")
            # The second way starts from a setup that has not run.
            shutil.rmtree(self.folder)
            for link in self.shortcut():
                link.unlink()
            self.prefix.reg_delete("HKLM\\" + GAME_KEY)
            self.prefix.reg_delete("HKCU\\" + GAME_KEY)

    # ---- a file that cannot be installed -------------------------------------------

    def test_a_folder_in_the_place_of_a_file_fails_the_setup(self):
        self.build_package()
        (self.folder / "Launcher.exe").mkdir(parents=True)
        self.assert_not_finished(self.run_package(TO_THE_COPY + [f"answer:{CAPTION}:{SLOT_OK}", "gone"]))
        box = self.box("Setup cannot replace this file:")
        self.assertIn("C:\\" + INSTALL.replace("/", "\\") + "\\Launcher.exe", box)
        self.assertTrue((self.folder / "Launcher.exe").is_dir())
        self.assertIsNone(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"))
        self.assertEqual(self.shortcut(), [])

    def damage_read_only(self):
        """After a first install: the launcher and a character damaged and
        made read-only."""
        self.assertEqual(self.run_package(INSTALLED), 0)
        damaged = {}
        for name in ("Launcher.exe", "data/P0001.TAD"):
            path = self.folder / name
            path.write_bytes(b"damaged")
            path.chmod(0o444)
            damaged[name] = path
        return damaged

    def test_a_read_only_damaged_file_is_mended_by_installing_again(self):
        self.build_package()
        damaged = self.damage_read_only()
        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual(damaged["Launcher.exe"].read_bytes(), game_files()["Launcher.exe"])
        # The game's own file stays as the game left it.
        self.assertEqual(damaged["data/P0001.TAD"].read_bytes(), b"damaged")
        self.assertEqual([line for line in self.walk.lines() if line.startswith("box\t")], [])

    def test_a_read_only_file_that_may_not_be_replaced_is_kept_and_setup_goes_on(self):
        # The script's author chose to keep read-only files: setup keeps
        # them without a word and installs the rest.
        self.build_package(setup_lines=["u32 1516 0"])
        damaged = self.damage_read_only()
        (self.folder / "readme.txt").write_bytes(b"old readme")
        self.assertEqual(self.run_package(INSTALLED), 0)
        self.assertEqual([line for line in self.walk.lines() if line.startswith("box\t")], [])
        self.assertEqual(damaged["Launcher.exe"].read_bytes(), b"damaged")
        self.assertEqual(damaged["data/P0001.TAD"].read_bytes(), b"damaged")
        self.assertEqual((self.folder / "readme.txt").read_bytes(), game_files()["readme.txt"])
        self.assertEqual(self.prefix.reg_query("HKLM\\" + GAME_KEY, "InstallPath"),
                         ("REG_SZ", "C:\\" + INSTALL.replace("/", "\\")))
        self.assertEqual(len(self.shortcut()), 1)

    # ---- a full drive ---------------------------------------------------------------

    def test_a_full_drive_says_so_and_removes_the_partly_written_file(self):
        big = random.Random(66).randbytes(580_844)
        files = {"Launcher.exe": b"MZ launcher 1", "data/C01.TAD": big, "readme.txt": b"new readme"}
        self.build_package(files)
        drive = self.small_drive(256)
        if drive is not None:
            windows, folder = "E:\\Kelzamar", drive / "Kelzamar"
        else:
            # No mounting here: the install fills its drive by itself at the
            # big file, as a full drive would.
            windows, folder = "C:\\Full\\Kelzamar", self.prefix.drive_c("Full/Kelzamar")
            self.prefix.env["KZSETUP_FULL_AT"] = "C01.TAD"
        helper = kzwine.DialogHelper(self.prefix)
        self.keep_on_failure(helper.log)
        process = self.start_package(["page", "press:next", "page", f"edit:{FOLDER_EDIT}:{windows}", "press:next",
                                      "pause:full", f"answer:{CAPTION}:{IDOK}", "gone"])
        self.walk.pause("full")
        room = "There is not enough room on the destination drive."
        kzwine.wait_for(lambda: [d for d in helper.dialogs() if not d.gone
                                 and any(room in c[1] for c in d.controls.values())], kzwine.LOADED_WAIT,
                        "the full-drive message")
        screenshot.capture(str(kzwine.output_dir() / "full-drive.png"))
        self.walk.go("full")
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        self.assert_not_finished(process.wait(timeout=180))
        self.assertEqual(self.box(room)[1], CAPTION)
        self.assertEqual((folder / "Launcher.exe").read_bytes(), files["Launcher.exe"])
        self.assertFalse((folder / "data" / "C01.TAD").exists())
        self.assertFalse((folder / "readme.txt").exists())
