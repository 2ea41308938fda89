"""The setup program's message dialog on the display, answered by the
dialog helper: the overwrite question with its read-only path and buttons in
slot order, the restart question's radio buttons, and the disk question's
editable field."""
import shutil
import subprocess
import tempfile
from pathlib import Path

import kzwine

INSTALL = r"C:\Program Files\Kelzamar"
TEMP = r"C:\kzsetup\tmp"
ES_READONLY = 0x0800


class MessageDialog(kzwine.ScenarioCase):
    def setUp(self):
        super().setUp()
        self.work = self.prefix.drive_c("kzsetup")
        (self.work / "tmp").mkdir(parents=True)

    def script(self, lines):
        (self.work / "desc.txt").write_text("\n".join(lines) + "\n")
        self.prefix.run([kzwine.program("make"), r"C:\kzsetup\desc.txt", r"C:\kzsetup\setup.scr"], check=True)
        return r"C:\kzsetup\setup.scr"

    def run_probe(self, args):
        r = self.prefix.run([kzwine.program("probe")] + args + ["--real"], timeout=180)
        return dict(line.strip().partition("=")[::2] for line in r.stdout.splitlines())

    def test_overwrite_question(self):
        src = Path(tempfile.mkdtemp(prefix="kz-setup-src."))
        self.addCleanup(shutil.rmtree, src, True)
        (src / "a.txt").write_bytes(b"new")
        subprocess.run(["gcab", "-c", "-z", str(self.work / "tmp" / "data1.cab"), "a.txt"], cwd=src, check=True)
        target = self.prefix.drive_c("Program Files/Kelzamar/a.txt")
        target.parent.mkdir(parents=True)
        target.write_bytes(b"old")
        script = self.script(["text 1252 <ProgramFiles>\\Kelzamar", "pool files a.txt;<InstallFolder>\\a.txt|",
                              "cabinet data1.cab", "u32 1512 3", "pool caption1 KzOverwrite",
                              "pool text1 Replace %s?", "pool button.yes Yes", "pool button.yestoall All",
                              "pool button.no No", "pool button.cancel Stop"])
        helper = kzwine.DialogHelper(self.prefix, ["--press", "KzOverwrite=1012"])
        out = self.run_probe([script, "--temp", TEMP])
        self.assertEqual(out["install"], "1")
        self.assertEqual(target.read_bytes(), b"old")  # No keeps it
        dialogs = [d for d in helper.dialogs() if d.caption == "KzOverwrite"]
        self.assertEqual(len(dialogs), 1)
        d = dialogs[0]
        self.assertEqual(d.text(1001), "Replace " + INSTALL + "\\a.txt?")
        self.assertEqual(d.text(1002), INSTALL + "\\a.txt")
        self.assertTrue(d.controls[1002][2] & ES_READONLY)
        self.assertEqual([d.text(i) for i in range(1010, 1014)], ["Yes", "All", "No", "Stop"])
        lefts = [d.control_rects[i][0] for i in range(1010, 1014)]
        self.assertEqual(lefts, sorted(lefts))
        self.assertEqual(d.rect[0] % 8, 0)

    def test_restart_question_radio_buttons(self):
        script = self.script(["pool caption15 KzRestart", "pool restartnow Now please", "pool restartlater Later"])
        helper = kzwine.DialogHelper(self.prefix, ["--check", "KzRestart=1004", "--press", "KzRestart=1010"])
        out = self.run_probe([script, "--ask", "15"])
        self.assertEqual((out["answer"], out["restartnow"]), ("1", "0"))
        d = [d for d in helper.dialogs() if d.caption == "KzRestart"][0]
        self.assertEqual((d.text(1003), d.text(1004)), ("Now please", "Later"))
        # Restart now is the default choice (the first helper, which would
        # pick "later" again, has ended).
        helper.process.kill()
        helper.process.wait()
        helper = kzwine.DialogHelper(self.prefix, ["--press", "KzRestart=1010"])
        out = self.run_probe([script, "--ask", "15"])
        self.assertEqual((out["answer"], out["restartnow"]), ("1", "1"))

    def test_disk_question_editable_field(self):
        script = self.script(["pool caption17 KzDisk", "pool text17 Insert disk %d"])
        helper = kzwine.DialogHelper(self.prefix, ["--edit", "KzDisk=1002:E:\\", "--press", "KzDisk=1010"])
        out = self.run_probe([script, "--ask", "17:D:\\"])
        self.assertEqual((out["answer"], out["field"]), ("1", "E:\\"))
        d = [d for d in helper.dialogs() if d.caption == "KzDisk"][0]
        self.assertEqual(d.text(1001), "Insert disk 2")
        self.assertFalse(d.controls[1002][2] & ES_READONLY)
        self.assertEqual([d.text(i) for i in range(1010, 1012)], ["ok", "cancel"])

    def test_message_box_answers(self):
        script = self.script(["pool caption19 KzDrive", "pool text19 Drive %s is not ready."])
        helper = kzwine.DialogHelper(self.prefix, ["--press", "KzDrive=2"])
        out = self.run_probe([script, "--ask", "19:A:\\"])
        self.assertEqual(out["answer"], "2")
        d = [d for d in helper.dialogs() if d.caption == "KzDrive"][0]
        self.assertIn("Drive A:\\ is not ready.", d.all_text())
