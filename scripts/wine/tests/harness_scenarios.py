"""The harness itself: fresh prefixes, the stub game, the dialog helper
and the address recorder."""
import kzwine


class Harness(kzwine.ScenarioCase):

    def test_each_case_gets_a_fresh_prefix_with_plain_shell_folders(self):
        desktop = self.prefix.drive_c("users") / "root" / "Desktop"
        self.assertTrue(desktop.is_dir() and not desktop.is_symlink())
        self.assertIsNone(self.prefix.reg_query(r"HKCU\Software\KzHarness", "mark"))
        self.prefix.reg_add(r"HKCU\Software\KzHarness", "mark", "REG_DWORD", 7)
        self.assertEqual(self.prefix.reg_dword(r"HKCU\Software\KzHarness", "mark"), 7)

    test_a_second_case_does_not_see_the_firsts_changes = \
        test_each_case_gets_a_fresh_prefix_with_plain_shell_folders

    def test_stub_game_records_its_command_line_and_folder_and_exits_with_its_code(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, exit_code=259, name="Kelzamar.exe")
        r = self.prefix.run([self.prefix.c_path("Game/Kelzamar.exe"), "one", "two"], cwd=game)
        self.assertEqual(r.returncode, 259 & 0xFF)  # Unix exit statuses keep 8 bits
        log = kzwine.stub_log(game)
        self.assertIn("Kelzamar.exe", log["cmdline"])
        self.assertTrue(log["cmdline"].endswith("one two"))
        self.assertEqual(log["cwd"].lower(), "c:\\game")

    def test_dialog_helper_reads_and_answers_a_message_box(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, box="Keep the change?", name="Kelzamar.exe")
        helper = kzwine.DialogHelper(self.prefix, ["--press", "Keep the change=7"])
        r = self.prefix.run([self.prefix.c_path("Game/Kelzamar.exe")], cwd=game, timeout=60)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(kzwine.stub_log(game).get("answer"), "7")  # IDNO
        boxes = helper.dialogs()
        self.assertEqual(len(boxes), 1)
        self.assertEqual(boxes[0].caption, "kzstub")
        self.assertIn("Keep the change?", boxes[0].all_text())
        self.assertEqual(boxes[0].answers, ["--press Keep the change=7"])

    def test_address_recorder_gets_the_address_unchanged(self):
        recorder = kzwine.UrlRecorder(self.prefix)
        address = "http://scores.test/grab.pl?WOPL-001&%2D1&http://scores.test/hiscores&cY%AB~z"
        self.prefix.run(["start", address], timeout=60)
        kzwine.wait_for(lambda: recorder.addresses(), 30, "the recorder")
        self.assertEqual(recorder.addresses(), [address])
