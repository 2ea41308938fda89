"""The setup program itself under Wine: a silent install from a control
file and a script, the program the script names at the end, files in use
with "restart later", and the second stage that Wine's restart runs; the
wizard: a progress page alone installs and finishes by itself, pages
walked with the sheet's buttons and the finish page's launch box,
cancelling before the install, the script's page font scaling the sheet;
the message dialog given the program's dialog font or the page font."""
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import kzwine

INSTALL = r"C:\Program Files\Kelzamar"
RUNONCE = r"HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce"
KEY = r"HKEY_CURRENT_USER\Software\KzSetupRun"
# The wizard's sheet, found by its Next button, and the pages' enabled flags.
SHEET = "id:12324"
WELCOME, PROGRESS, FINISH = 1032, 1048, 1056


class SetupRun(kzwine.ScenarioCase):
    def setUp(self):
        super().setUp()
        self.work = self.prefix.drive_c("kzsetup")
        (self.work / "tmp").mkdir(parents=True)
        self.src = Path(tempfile.mkdtemp(prefix="kz-setup-src."))
        self.addCleanup(shutil.rmtree, self.src, True)
        self.exe = self.prefix.install(kzwine.program("install"), "kzsetup/install.exe")
        (self.work / "ctl.ini").write_text("[ZTRTP]\r\nExePath=C:\\kzsetup\\\r\nTempDir=C:\\kzsetup\\tmp\r\n")

    def cabinet(self, files):
        for name, data in files.items():
            (self.src / name).write_bytes(data)
        subprocess.run(["gcab", "-c", "-z", str(self.work / "tmp" / "data1.cab")] + list(files), cwd=self.src,
                       check=True)

    def script(self, lines):
        (self.work / "desc.txt").write_text("\n".join(lines) + "\n")
        self.prefix.run([kzwine.program("make"), r"C:\kzsetup\desc.txt", r"C:\kzsetup\setup.scr"], check=True)

    def run_setup(self, timeout=180):
        # Separate words: Wine would quote one word holding a blank.
        return self.prefix.run([self.exe, r"C:\kzsetup\ctl.ini", r"C:\kzsetup\setup.scr"], timeout=timeout)

    def common_lines(self, files):
        return ["u32 768 2", "text 1252 <ProgramFiles>\\Kelzamar", "pool files " + files, "cabinet data1.cab",
                "block 6 " + KEY + ";Done;1;DWORD|"]

    def test_silent_install_runs_the_program(self):
        stub = Path(kzwine.program("regexe")).read_bytes()
        self.cabinet({"a.txt": b"alpha", "prog.exe": stub})
        self.script(self.common_lines("a.txt;<InstallFolder>\\a.txt|prog.exe;<InstallFolder>\\prog.exe|") + [
            "pool program <InstallFolder>\\prog.exe", "text 2884 -x <InstallFolder>", "u32 3224 1",
            "pool launch <InstallFolder>\\prog.exe launched", "u32 1144 1",
            "shortcut 2 ;<InstallFolder>\\prog.exe;;Kz Silent;;;;;;"])
        r = self.run_setup()
        self.assertEqual(r.returncode, 1, r.stderr)
        target = self.prefix.drive_c("Program Files/Kelzamar")
        self.assertEqual((target / "a.txt").read_bytes(), b"alpha")
        self.assertEqual(self.prefix.reg_dword(KEY, "Done"), 1)
        links = [p.parent.name for p in self.prefix.drive_c("users").rglob("Kz Silent.lnk")]
        self.assertEqual(links, ["Desktop"])
        # Finished, and no restart left: the control file says so alone.
        control = (self.work / "ctl.ini").read_text()
        self.assertIn("ExitCode=1", control)
        self.assertNotIn("Restart", control)
        # The program ran (waited for) with the argument and program texts;
        # the launch command did not, in a silent run.
        log = (target / "prog.exe.log").read_text().splitlines()
        self.assertEqual(len(log), 1, log)
        self.assertIn("prog.exe", log[0])
        self.assertTrue(log[0].endswith(' -x ' + INSTALL + ' "' + INSTALL + '\\prog.exe"'), log[0])

    def test_program_that_ends_with_259_is_seen_ending(self):
        self.cabinet({"prog.exe": Path(kzwine.program("regexe")).read_bytes()})
        self.script(self.common_lines("prog.exe;<InstallFolder>\\prog.exe|") + [
            "pool program <InstallFolder>\\prog.exe", "text 2884 exit259", "u32 3224 1"])
        r = self.run_setup(timeout=60)
        self.assertEqual(r.returncode, 1)
        self.assertIn("exit259", self.prefix.drive_c("Program Files/Kelzamar/prog.exe.log").read_text())

    def test_unreadable_script_and_no_blank(self):
        (self.work / "setup.scr").write_bytes(b"\x05\x00")
        self.prefix.reg_add(RUNONCE, "Quilmont", "REG_SZ", "x")
        self.assertEqual(self.run_setup().returncode, 0)
        self.assertIsNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        self.assertEqual(self.prefix.run([self.exe, r"C:\kzsetup\ctl.ini"]).returncode, 0)
        self.assertNotIn("ExitCode", (self.work / "ctl.ini").read_text())

    def test_second_stage_with_missing_file_and_quilmont_removed(self):
        self.prefix.reg_add(RUNONCE, "Quilmont", "REG_SZ", "x")
        helper = kzwine.DialogHelper(self.prefix)
        r = self.prefix.run([self.exe, "-s", r"C:\kzsetup\missing.tmp"])
        self.assertEqual(r.returncode, 1)
        self.assertIsNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        self.assertEqual(helper.dialogs(), [])
        # Not the copy that a first stage made for the restart: the program
        # and its folder stay. A removal batch, once written, deletes the
        # program before itself, so either it or the program would be gone.
        self.assertTrue((self.work / "install.exe").exists())
        self.assertFalse(self.prefix.drive_c("qxremov.bat").exists())

    def test_disk_mode_without_disks_installs_from_the_exe_folder(self):
        (self.work / "a.txt").write_bytes(b"from ExePath")
        self.script(["u32 768 2", "u32 2600 3", "pool files a.txt;<InstallFolder>\\a.txt|",
                     "text 1252 <ProgramFiles>\\Kelzamar"])
        self.assertEqual(self.run_setup().returncode, 1)
        self.assertEqual(self.prefix.drive_c("Program Files/Kelzamar/a.txt").read_bytes(), b"from ExePath")

    def test_program_through_a_batch_file(self):
        self.cabinet({"prog.exe": Path(kzwine.program("regexe")).read_bytes()})
        self.script(self.common_lines("prog.exe;<InstallFolder>\\prog.exe|") + [
            "pool program <InstallFolder>\\prog.exe", "u32 3216 1", "u32 3224 1"])
        self.assertEqual(self.run_setup().returncode, 1)
        log = self.prefix.drive_c("Program Files/Kelzamar/prog.exe.log").read_text()
        self.assertIn("prog.exe", log)
        leftovers = [p for p in self.prefix.drive_c("users").rglob("*") if p.name.upper().startswith("TTY")]
        self.assertEqual(leftovers, [])

    def a_file_in_use(self, lines=()):
        """A script that installs a.txt over an old one that the file holder
        keeps open, so that setup asks for the restart (KzRestart), with
        lines added; the holder."""
        self.cabinet({"a.txt": b"new"})
        held = self.prefix.drive_c("Program Files/Kelzamar/a.txt")
        held.parent.mkdir(parents=True)
        held.write_bytes(b"old")
        self.script(self.common_lines("a.txt;<InstallFolder>\\a.txt;0;0;1|") + ["pool caption15 KzRestart"]
                    + list(lines))
        return self.prefix.start([kzwine.program("holder"), INSTALL + "\\a.txt", r"C:\kzsetup\held"],
                                 ran=lambda: (self.work / "held").exists(), what="the file holder")

    def test_restart_now_reboots_through_the_seam(self):
        holder = self.a_file_in_use()
        kzwine.DialogHelper(self.prefix, ["--press", "KzRestart=1010"])
        self.prefix.env["KZSETUP_REBOOT_LOG"] = r"C:\kzsetup\reboot.log"
        r = self.run_setup()
        self.assertEqual(r.returncode, 0)
        self.assertEqual((self.work / "reboot.log").read_text().split(), ["reboot"])
        control = (self.work / "ctl.ini").read_text()
        self.assertNotIn("ExitCode", control)
        self.assertIn("Restart=1", control)
        self.assertIsNotNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        holder.kill()

    def test_a_restart_whose_copy_fails_is_told_and_not_kept(self):
        # The program's copy for the restart fails as on a full drive: setup
        # says the drive is full and ends unfinished. No restart comes, so
        # the control file tells of none (the package's installer would keep
        # its folder for it), nothing is queued for a restart, and neither
        # the part of the copy nor the pending-work file stays.
        holder = self.a_file_in_use(["pool caption12 KzRoom", "pool text12 No room"])
        helper = kzwine.DialogHelper(self.prefix, ["--check", "KzRestart=1004", "--press", "KzRestart=1010",
                                                   "--press", "KzRoom=1"])
        self.prefix.env["KZSETUP_FULL_AT"] = "install.exe"
        r = self.run_setup()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([d.caption for d in helper.dialogs()], ["KzRestart", "KzRoom"])
        control = (self.work / "ctl.ini").read_text()
        self.assertNotIn("ExitCode", control)
        self.assertNotIn("Restart", control)
        self.assertIsNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        renames = self.prefix.reg_query(r"HKLM\System\CurrentControlSet\Control\Session Manager",
                                        "PendingFileRenameOperations")
        self.assertFalse(renames is not None and "a.txt" in renames[1].lower(), renames)
        left = [p for p in self.prefix.drive_c("users").rglob("*") if p.name.upper().startswith(("QXS", "SFX"))]
        self.assertEqual(left, [])
        self.assertEqual(list(self.prefix.drive_c("users").rglob("install.exe")), [])
        holder.kill()

    def test_files_in_use_restart_later_then_second_stage(self):
        self.restart_later()

    def test_files_in_use_under_win98_go_through_wininit(self):
        self.prefix.reg_add(r"HKCU\Software\Wine\AppDefaults\install.exe", "Version", "REG_SZ", "win98")
        self.restart_later(win98=True)

    def restart_later(self, win98=False):
        shutil.copy(kzwine.program("regdll"), self.src / "regstub.dll")
        stub = Path(kzwine.program("regexe")).read_bytes()
        self.cabinet({"a.txt": b"new", "regstub.dll": (self.src / "regstub.dll").read_bytes(), "prog.exe": stub})
        held = self.prefix.drive_c("Program Files/Kelzamar/a.txt")
        held.parent.mkdir(parents=True)
        held.write_bytes(b"old")
        self.script(self.common_lines(
            "a.txt;<InstallFolder>\\a.txt;0;0;1|regstub.dll;<InstallFolder>\\regstub.dll|"
            "prog.exe;<InstallFolder>\\prog.exe|") + [
            "pool selfregister regstub.dll|", "pool program <InstallFolder>\\prog.exe",
            "pool caption15 KzRestart"])
        holder = self.prefix.start([kzwine.program("holder"), INSTALL + "\\a.txt", r"C:\kzsetup\held"],
                                   ran=lambda: (self.work / "held").exists(), what="the file holder")
        helper = kzwine.DialogHelper(self.prefix, ["--check", "KzRestart=1004", "--press", "KzRestart=1010"])
        r = self.run_setup()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual([d.caption for d in helper.dialogs()], ["KzRestart"])
        # The restart left is this run's own, in its control file.
        control = (self.work / "ctl.ini").read_text()
        self.assertIn("ExitCode=1", control)
        self.assertIn("Restart=1", control)
        self.assertEqual(held.read_bytes(), b"old")
        self.assertIsNone(self.prefix.reg_query(KEY, "Done"))
        target = self.prefix.drive_c("Program Files/Kelzamar")
        self.assertFalse((target / "regstub.dll.registered").exists())
        value = self.prefix.reg_query(RUNONCE, "Quilmont")
        self.assertIsNotNone(value)
        copy, _, pending = value[1].partition(" -s ")
        self.assertTrue(pending, value)
        temp = self.prefix.drive_c("users")  # the user's temp folder lies below
        copies = list(temp.rglob("install.exe"))
        self.assertEqual(len(copies), 1, copies)
        self.assertTrue(copies[0].parent.name.upper().startswith("QXS"), copies[0])
        # Short paths: no blank in either, the copy named by its own folder
        # and the pending-work file an "sfx" temporary file.
        self.assertNotIn(" ", copy + pending, value)
        self.assertTrue(copy.upper().endswith("\\" + copies[0].parent.name.upper() + "\\INSTALL.EXE"), value)
        self.assertTrue(pending.upper().rpartition("\\")[2].startswith("SFX"), value)
        windows_temp = copies[0].parent.parent
        self.assertTrue(any(p.name.upper().startswith("SFX") for p in windows_temp.iterdir()))
        renames = self.prefix.reg_query(r"HKLM\System\CurrentControlSet\Control\Session Manager",
                                        "PendingFileRenameOperations")
        wininit = self.prefix.drive_c("windows/wininit.ini")
        if win98:
            # The source copied beside the target as "a.tx_", renamed at the restart.
            self.assertIsNone(renames)
            self.assertEqual((target / "a.tx_").read_bytes(), b"new")
            lines = [l.strip() for l in wininit.read_text().splitlines()]
            self.assertIn("[rename]", lines)
            self.assertTrue(any(l.upper().endswith("A.TX_") for l in lines), lines)
        else:
            self.assertIsNotNone(renames)
            self.assertIn("a.txt", renames[1])
            self.assertFalse(wininit.exists() and "a.tx_" in wininit.read_text().lower())

        # The restart: the holder ends, Wine performs the renames and runs
        # the RunOnce command line, the second stage.
        holder.kill()
        holder.wait()
        self.prefix.run(["wineboot", "-r"], timeout=180)
        kzwine.wait_for(lambda: (target / "prog.exe.log").exists(), kzwine.LOADED_WAIT,
                        "the program of the second stage")
        kzwine.wait_for(lambda: not copies[0].parent.exists(), kzwine.LOADED_WAIT, "the copy's folder to go")
        self.assertEqual(held.read_bytes(), b"new")
        self.assertFalse((target / "a.tx_").exists())
        # The second stage writes its values as it goes: wait for them.
        kzwine.wait_for(lambda: self.prefix.reg_dword(KEY, "Done") == 1, kzwine.LOADED_WAIT,
                        "the second stage's registry value")
        self.assertTrue((target / "regstub.dll.registered").exists())
        self.assertFalse(any(p.name.upper().startswith("SFX") for p in windows_temp.iterdir()))
        self.assertTrue(windows_temp.is_dir())
        kzwine.wait_for(lambda: not self.prefix.drive_c("qxremov.bat").exists(), kzwine.LOADED_WAIT,
                        "the removal batch to go")
        self.assertIsNone(self.prefix.reg_query(RUNONCE, "Quilmont"))

    def test_message_dialog_takes_the_dialog_font_or_the_page_font(self):
        # Message 1 of a silent install over an existing target, answered No:
        # in the dialog's own font (the probe shows it so), with the
        # program's dialog font, and with a large page font.
        def overwrite_dialog(extra, probe=False):
            held = self.prefix.drive_c("Program Files/Kelzamar/a.txt")
            held.parent.mkdir(parents=True, exist_ok=True)
            held.write_bytes(b"old")
            self.cabinet({"a.txt": b"new"})
            self.script(self.common_lines("a.txt;<InstallFolder>\\a.txt|")
                        + ["u32 1512 3", "pool caption1 KzOverwrite"] + extra)
            log = self.prefix.drive_c("kzharness/dialogs.log")
            if log.exists():
                log.unlink()
            helper = kzwine.DialogHelper(self.prefix, ["--press", "KzOverwrite=1012"])
            if probe:
                r = self.prefix.run([kzwine.program("probe"), r"C:\kzsetup\setup.scr", "--temp", r"C:\kzsetup\tmp",
                                     "--real"], timeout=180)
                self.assertIn("install=1", r.stdout)
            else:
                self.assertEqual(self.run_setup().returncode, 1)
            helper.process.kill()
            kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
            self.assertEqual(held.read_bytes(), b"old")
            found = [d for d in helper.dialogs() if d.caption == "KzOverwrite"]
            self.assertEqual(len(found), 1, extra)
            return found[0]

        own = overwrite_dialog([], probe=True)
        dialog_font = overwrite_dialog([])
        # A 24-pixel Arial: wider characters than either.
        page_font = overwrite_dialog(["u32 3152 1", "u32 3156 24", "u32 3172 400", "text 3184 Arial"])
        self.assertGreater(dialog_font.rect[2], own.rect[2] * 1.1, (own.rect, dialog_font.rect))
        self.assertGreater(page_font.rect[2], dialog_font.rect[2] * 1.3, (dialog_font.rect, page_font.rect))
        self.assertGreater(page_font.rect[3], dialog_font.rect[3], (dialog_font.rect, page_font.rect))
        # The buttons and the field grow with the dialog, and it stays
        # placed on a multiple of 8 pixels.
        for d in (dialog_font, page_font):
            ratio = d.rect[2] / own.rect[2]
            for control in (1002, 1010, 1013):
                grown = d.control_rects[control][2] / own.control_rects[control][2]
                self.assertAlmostEqual(grown, ratio, delta=0.15 * ratio, msg=(control, own.rect, d.rect))
            self.assertEqual(d.rect[0] % 8, 0, d.rect)

    # ---- the wizard ------------------------------------------------------------

    def wizard_script(self, pages, extra=()):
        self.cabinet({"a.txt": b"alpha", "prog.exe": Path(kzwine.program("regexe")).read_bytes()})
        self.script(self.common_lines("a.txt;<InstallFolder>\\a.txt|prog.exe;<InstallFolder>\\prog.exe|") + [
            "pool product KzProduct", "pool caption0 KzLeave", "pool text0 Leave %s?"]
            + [f"u32 {p} 1" for p in pages] + list(extra))

    def assert_installed(self):
        self.assertEqual(self.prefix.drive_c("Program Files/Kelzamar/a.txt").read_bytes(), b"alpha")
        self.assertEqual(self.prefix.reg_dword(KEY, "Done"), 1)
        self.assertIn("ExitCode=1", (self.work / "ctl.ini").read_text())

    def test_wizard_progress_page_alone_installs_and_finishes(self):
        self.wizard_script([PROGRESS])
        r = self.run_setup()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assert_installed()

    def test_wizard_pages_walked_to_finish_with_the_launch_box(self):
        # The launch box starts checked (page setting at 1148) and stays so:
        # the launch command runs, and the script's program.
        self.wizard_script([WELCOME, PROGRESS, FINISH], [
            "u32 1144 1", "u32 1148 1", "pool launch <InstallFolder>\\prog.exe launched",
            "pool program <InstallFolder>\\prog.exe", "text 2884 ran", "u32 3224 1"])
        target = self.prefix.drive_c("Program Files/Kelzamar")
        first = kzwine.DialogHelper(self.prefix, ["--sheet", SHEET + "=next"])
        process = self.prefix.start([self.exe, r"C:\kzsetup\ctl.ini", r"C:\kzsetup\setup.scr"])
        # Next on the welcome page starts the install; the progress page
        # then moves on to the finish page by itself.
        kzwine.wait_for(lambda: (target / "prog.exe").exists(), kzwine.LOADED_WAIT, "the install")
        sheets = [d for d in first.dialogs() if 12324 in d.controls]
        self.assertEqual(len(sheets), 1)
        self.assertTrue(sheets[0].answers)
        first.process.kill()
        kzwine.wait_for(lambda: first.process.poll() is not None, kzwine.LOADED_WAIT, "the first helper to end")
        # A second helper sees the sheet anew and presses Finish.
        kzwine.DialogHelper(self.prefix, ["--sheet", SHEET + "=finish"])
        self.assertEqual(process.wait(timeout=120), 1)
        self.assert_installed()
        logged = target / "prog.exe.log"
        kzwine.wait_for(lambda: len(logged.read_text().splitlines()) == 2, kzwine.LOADED_WAIT,
                        "both runs of the program")
        log = logged.read_text().splitlines()
        self.assertTrue(any(line.endswith(" launched") for line in log), log)
        self.assertTrue(any(" ran " in line for line in log), log)

    def test_wizard_cancel_before_the_install_leaves_nothing(self):
        self.wizard_script([WELCOME, PROGRESS])
        # A RunOnce value left from an earlier run goes at the start.
        self.prefix.reg_add(RUNONCE, "Quilmont", "REG_SZ", "x")
        helper = kzwine.DialogHelper(self.prefix, ["--sheet", SHEET + "=cancel", "--press", "KzLeave=6"])
        r = self.run_setup()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("KzLeave", [d.caption for d in helper.dialogs()])
        self.assertFalse(self.prefix.drive_c("Program Files/Kelzamar/a.txt").exists())
        self.assertIsNone(self.prefix.reg_query(KEY, "Done"))
        self.assertNotIn("ExitCode", (self.work / "ctl.ini").read_text())
        self.assertIsNone(self.prefix.reg_query(RUNONCE, "Quilmont"))

    def test_wizard_page_font_scales_the_sheet(self):
        def sheet_width(extra):
            self.wizard_script([WELCOME, PROGRESS], extra)
            log = self.prefix.drive_c("kzharness/dialogs.log")
            if log.exists():
                log.unlink()
            helper = kzwine.DialogHelper(self.prefix, ["--sheet", SHEET + "=next"])
            self.assertEqual(self.run_setup().returncode, 1)
            helper.process.kill()
            kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
            # The sheet is the only window of the run.
            windows = helper.dialogs()
            self.assertTrue(windows, (extra, log.read_text()))
            return max(d.rect[2] for d in windows)

        plain = sheet_width([])
        # A 30-pixel Arial: wider characters than the dialogs' own font.
        large = sheet_width(["u32 3152 1", "u32 3156 30", "u32 3172 400", "text 3184 Arial"])
        self.assertGreater(large, plain * 1.3, (plain, large))
        self.assert_installed()

    def test_wizard_finish_with_a_file_in_use_asks_for_the_restart(self):
        held = self.prefix.drive_c("Program Files/Kelzamar/a.txt")
        held.parent.mkdir(parents=True)
        held.write_bytes(b"old")
        self.wizard_script([PROGRESS], ["pool caption15 KzRestart"])
        self.script((self.work / "desc.txt").read_text().splitlines()
                    + ["pool files a.txt;<InstallFolder>\\a.txt;0;0;1|prog.exe;<InstallFolder>\\prog.exe|"])
        holder = self.prefix.start([kzwine.program("holder"), INSTALL + "\\a.txt", r"C:\kzsetup\held"],
                                   ran=lambda: (self.work / "held").exists(), what="the file holder")
        helper = kzwine.DialogHelper(self.prefix, ["--check", "KzRestart=1004", "--press", "KzRestart=1010"])
        r = self.run_setup()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("KzRestart", [d.caption for d in helper.dialogs()])
        self.assertEqual(held.read_bytes(), b"old")
        self.assertIn("ExitCode=1", (self.work / "ctl.ini").read_text())
        self.assertIsNotNone(self.prefix.reg_query(RUNONCE, "Quilmont"))
        holder.kill()

    def test_wizard_with_the_module_folder_shows_pages_and_installs_nothing(self):
        # "-t": the control file is not read; only Finish is offered.
        self.wizard_script([WELCOME, PROGRESS, FINISH], ["u32 3144 1"])
        helper = kzwine.DialogHelper(self.prefix, ["--sheet", SHEET + "=finish"])
        r = self.prefix.run([self.exe, "-t", r"C:\kzsetup\setup.scr"], timeout=180)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertTrue([d for d in helper.dialogs() if 12324 in d.controls])
        self.assertFalse(self.prefix.drive_c("Program Files/Kelzamar/a.txt").exists())
        self.assertIsNone(self.prefix.reg_query(KEY, "Done"))
        self.assertNotIn("ExitCode", (self.work / "ctl.ini").read_text())
