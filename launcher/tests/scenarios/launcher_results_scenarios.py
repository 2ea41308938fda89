"""The results dialog read by the dialog helper, the address the browser
is handed, and the settings key."""
import kzwine
from launcher_scenario_base import FIXTURE, FIXTURE_SETTINGS, KEY, NO_SAVED_GAME, LauncherCase, parse_sections  # noqa: F401


class Results(LauncherCase):
    def test_fixture_rows_captions_and_submitted_address(self):
        self.make_game(settings=FIXTURE_SETTINGS)
        dialog = self.results_dialog(self.run_launcher(["--press", "id:1003=1000"]))
        self.assertFalse((self.game / "Kelzamar.exe").exists())
        log = kzwine.stub_log(self.game)
        self.assertEqual(log["cmdline"], "Kelzamar")
        self.assertEqual(log["cwd"].lower(), "c:\\game")
        committed = parse_sections((FIXTURE / "VXLData.rows.txt").read_text())
        self.assertEqual(dialog.rows[1003], committed["[1003]"])
        self.assertEqual(dialog.rows[1002], committed["[1002 row 0]"])
        self.assertEqual(dialog.rows[1005], committed["[1005]"])
        self.assertEqual(dialog.text(1000), "Submit hi-score to Gandrovia")
        self.assertEqual(dialog.text(1001), "Quit")
        address = (FIXTURE / "VXLData.address.txt").read_text().strip()
        self.assertEqual(self.addresses_after_exit(True), [address])

    def test_language_from_the_settings_and_quit_sends_nothing(self):
        settings = dict(FIXTURE_SETTINGS, lang=2)
        self.make_game(settings=settings)
        dialog = self.results_dialog(self.run_launcher(["--press", "id:1003=1001"]))
        self.assertEqual(dialog.text(1000), "Besuchen Sie Gandrovia")
        self.assertEqual(dialog.text(1001), "Beenden")
        self.assertEqual(self.addresses_after_exit(False), [])

    def test_a_bad_progress_file_shows_the_box_and_sends_nothing(self):
        short = self.prefix.drive_c("kzfixture/short.tad")
        short.write_bytes((FIXTURE / "VXLData.tad").read_bytes()[:1219])
        self.make_game(progress=self.prefix.c_path("kzfixture/short.tad"), settings=FIXTURE_SETTINGS)
        dialogs = self.run_launcher(["--press", f"{NO_SAVED_GAME}=1", "--press", "id:1003=1000"])
        self.assertEqual(len(dialogs), 1)
        self.assertEqual(dialogs[0].caption, "Gandrovia")
        self.assertIn(NO_SAVED_GAME, [t.strip() for t in dialogs[0].all_text()])
        self.assertEqual(self.addresses_after_exit(False), [])

    def test_without_splash4_there_is_no_dialog(self):
        self.make_game(splash4=False, settings=FIXTURE_SETTINGS)
        self.assertEqual(self.run_launcher(["--press", "id:1003=1000"]), [])
        self.assertFalse((self.game / "Kelzamar.exe").exists())
        self.assertEqual(self.addresses_after_exit(False), [])

    def test_a_key_without_values_gets_lang_at_start_and_userid_on_submission(self):
        self.make_game(settings={})
        self.results_dialog(self.run_launcher(["--press", "id:1003=1000"]))
        self.assertEqual(self.prefix.reg_dword(KEY, "lang"), 0)
        self.assertEqual(self.prefix.reg_dword(KEY, "userid"), 0xFFFFFFFF)
        expected = self.expected()["[address]"]
        self.assertEqual(self.addresses_after_exit(True), expected)

    def test_an_absent_key_stays_absent(self):
        self.make_game(settings=None)
        self.results_dialog(self.run_launcher(["--press", "id:1003=1000"]))
        self.assertIsNone(self.prefix.reg_query(KEY))
        self.assertEqual(self.addresses_after_exit(True), self.expected()["[address]"])

    def test_a_key_without_values_is_left_alone_by_quit(self):
        self.make_game(settings={})
        self.results_dialog(self.run_launcher(["--press", "id:1003=1001"]))
        self.assertEqual(self.prefix.reg_dword(KEY, "lang"), 0)
        self.assertIsNone(self.prefix.reg_query(KEY, "userid"))

    def test_unusable_address_settings_give_the_defaults(self):
        # HS_BASE not a string, HS_TP longer than its 2000-byte buffer.
        self.make_game(settings={"userid": 77, "lang": 0, "HS_TP": "http://x.test/" + "t" * 2100})
        self.prefix.reg_add(KEY, "HS_BASE", "REG_DWORD", 5)
        self.results_dialog(self.run_launcher(["--press", "id:1003=1000"]))
        self.assertEqual(self.addresses_after_exit(True), self.expected(userid=77)["[address]"])

    def test_short_and_long_registry_numbers(self):
        # One byte of lang reads zero-extended; a userid of 5 bytes is
        # replaced by the default.
        self.make_game(settings={"HS_BASE": FIXTURE_SETTINGS["HS_BASE"], "HS_TP": FIXTURE_SETTINGS["HS_TP"]})
        self.prefix.reg_add(KEY, "lang", "REG_BINARY", "02")
        self.prefix.reg_add(KEY, "userid", "REG_BINARY", "0102030405")
        dialog = self.results_dialog(self.run_launcher(["--press", "id:1003=1000"]))
        self.assertEqual(dialog.text(1000), "Besuchen Sie Gandrovia")
        self.assertEqual(self.prefix.reg_query(KEY, "userid"), ("REG_DWORD", "0xffffffff"))
        expected = self.expected(base=FIXTURE_SETTINGS["HS_BASE"], tp=FIXTURE_SETTINGS["HS_TP"], lang=2)
        self.assertEqual(self.addresses_after_exit(True), expected["[address]"])
