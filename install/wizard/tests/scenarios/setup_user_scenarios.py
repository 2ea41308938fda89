"""The package as a user meets it, under Wine, with the stub installer, the
real install.exe and the game's own setup description: Return pressed twice
on the folder page and again while the files are copied presses nothing
(the copy runs to its end), while Escape during the copy still asks whether
to leave; Escape and Yes during the extraction end setup with the stop
told as such, never as a broken download; the finish page's launch box
starts an unquoted launch command in the default folder, whose path holds
blanks, from that folder, and a program in a drive's root from the root."""
from pathlib import Path

import kzwine
from package_end_scenarios import CAPTION, INSTALL, PackageCase, game_files

IDOK, IDYES, IDNO = 1, 6, 7
CANCEL = 2
LAUNCH_BOX = 1004
LEAVE = "Setup of Kelzamar is not finished. Leave Setup all the same?"
STOPPED = "You stopped the extraction of the files. Setup ends."


class SetupAsAUserMeetsIt(PackageCase):
    def setUp(self):
        super().setUp()
        self.keep_on_failure(self.prefix.drive_c("kzharness/walk.log"))

    def installed(self):
        return {str(p.relative_to(self.folder)): p.read_bytes() for p in self.folder.rglob("*") if p.is_file()}

    def test_return_during_the_copy_presses_nothing_and_escape_asks(self):
        self.build_package()
        # The install waits after each entry while the hold file exists.
        hold = self.prefix.drive_c("kzhold")
        hold.write_text("hold")
        self.prefix.env["KZSETUP_HOLD_FILE"] = r"C:\kzhold"
        first = self.folder / "Launcher.exe"
        # Return on the welcome page, twice on the folder page; on the
        # progress page, while the copy holds, Return and Space, then Tab,
        # whose focus on Cancel (the sheet's one enabled button) shows that
        # the keys before it reached the sheet and raised no question; then
        # Escape asks, and No goes on.
        process = self.start_package([
            "page", "key:return", "page:3", "key:return", "key:return", "page:4", "pause:copying",
            "key:return", "key:space", "key:tab", f"focus:{CANCEL}", "key:escape", f"answer:{CAPTION}:{IDNO}",
            "pause:asked", "page:6", "press:finish", "gone"])
        boxes = kzwine.DialogHelper(self.prefix)
        self.keep_on_failure(boxes.log)

        def asked():
            return [d for d in boxes.dialogs() if any(LEAVE in c[1] for c in d.controls.values())]
        self.walk.pause("copying")
        # A question would hold the copy before its first file.
        kzwine.wait_for(lambda: first.exists() or asked(), kzwine.LOADED_WAIT, "the copy's first file")
        self.assertEqual(asked(), [], "a Return typed ahead on the folder page asked to leave Setup")
        self.walk.go("copying")
        self.walk.pause("asked")
        # Still held after the first entry: the keys came during the copy.
        self.assertTrue(hold.exists())
        hold.unlink()
        self.walk.go("asked")
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        self.assertEqual(process.wait(timeout=180), 0)
        self.assertEqual([p.index for p in self.walk.pages()], [0, 3, 4, 4, 6])
        # The questions asked are those the walker answered, each kept with
        # its words as it found the box: the dialog helper looks only now
        # and then, and may meet an answered box already half gone.
        boxes = self.walk.fields("box")
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0][0], CAPTION)
        self.assertIn(LEAVE, boxes[0])
        self.assertEqual(self.installed(), game_files())
        self.assertEqual(self.stub_folders(), [])

    def stop_during_the_extraction(self, caption):
        """Escape and Yes while the extraction holds with a member written
        and still open (the hold file exists), message 10's caption set to
        caption; the boxes that came as the walker answered them, each its
        words beside its buttons."""
        hold = self.prefix.drive_c("kzhold")
        hold.write_text("hold")
        self.prefix.env["KZSETUP_HOLD_MEMBER"] = r"C:\kzhold"
        self.build_package(setup_lines=["pool caption10 " + caption])
        process = self.start_package(["page", "press:next", "page:3", "press:next", "page:4", "pause:copying",
                                      "key:escape", f"answer:{CAPTION}:{IDYES}", "pause:asked"]
                                     + ([f"answer:{CAPTION}:{IDOK}"] if caption else []) + ["gone"])
        self.walk.pause("copying")
        kzwine.wait_for(lambda: any(p.is_file() for f in self.stub_folders() for p in f.rglob("~qx30/*")),
                        kzwine.LOADED_WAIT, "the extraction's first member")
        self.walk.go("copying")
        self.walk.pause("asked")
        hold.unlink()
        self.walk.go("asked")
        failed = self.walk.finished()
        boxes = self.walk.fields("box")
        self.assertEqual([box[0] for box in boxes], [CAPTION] * len(boxes))
        words = [[t for t in box[1:] if len(t) > 12] for box in boxes]
        self.assertIsNone(failed, (words, self.walk.lines()))
        self.assert_not_finished(process.wait(timeout=180))
        self.assertEqual(self.installed(), {})
        return words

    def test_a_stop_during_the_extraction_is_told_as_a_stop(self):
        # The question, then the stop once; never a broken download.
        self.assertEqual(self.stop_during_the_extraction(CAPTION), [[LEAVE], [STOPPED]])

    def test_a_stop_during_the_extraction_answers_itself_without_its_caption(self):
        self.assertEqual(self.stop_during_the_extraction(""), [[LEAVE]])

    def test_an_unquoted_launch_command_starts_from_its_folder_with_blanks(self):
        files = dict(game_files())
        files["Launcher.exe"] = Path(kzwine.program("probe")).read_bytes()
        # The launch flag and the box ticked, the command as the project's
        # own scripts write it: unquoted.
        self.build_package(files, setup_lines=["u32 1144 1", "u32 1148 1",
                                               "pool launch <InstallFolder>\\Launcher.exe"])
        code = self.run_package(["page", "press:next", "page:3", "press:next", "page:6", f"check:{LAUNCH_BOX}",
                                 "press:finish", "gone"])
        self.assertEqual(code, 0)
        self.assertIn(" ", INSTALL)
        told = self.folder / "Launcher.exe.cwd"
        kzwine.wait_for(lambda: told.exists() and told.read_text().endswith("\n"), kzwine.LOADED_WAIT,
                        "the launched program's working folder")
        self.assertEqual(told.read_text().splitlines(), ["C:\\" + INSTALL.replace("/", "\\")])

    def test_a_program_in_a_drive_root_starts_from_the_root(self):
        # The launch command names a program in C:\, or the system runs one
        # there for an unquoted command whose folder holds a blank. Either
        # starts from the root, not from setup's working folder.
        probe = Path(kzwine.program("probe")).read_bytes()
        for program, launch in [("Probe.exe", "C:\\Probe.exe"), ("Program.exe", "<InstallFolder>\\Launcher.exe")]:
            with self.subTest(program):
                (self.prefix.drive_c() / program).write_bytes(probe)
                self.addCleanup((self.prefix.drive_c() / program).unlink, True)
                self.build_package(setup_lines=["u32 1144 1", "u32 1148 1", "pool launch " + launch])
                code = self.run_package(["page", "press:next", "page:3", "press:next", "page:6",
                                         f"check:{LAUNCH_BOX}", "press:finish", "gone"])
                self.assertEqual(code, 0)
                told = self.prefix.drive_c() / (program + ".cwd")
                kzwine.wait_for(lambda: told.exists() and told.read_text().endswith("\n"), kzwine.LOADED_WAIT,
                                "the launched program's working folder")
                self.assertEqual(told.read_text().splitlines(), ["C:\\"])
