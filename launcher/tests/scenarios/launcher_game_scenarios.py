"""Starting and removing the game: the launcher reaches its results
whatever the game file does."""
import shutil

import kzwine
from launcher_scenario_base import FIXTURE, FIXTURE_SETTINGS, KEY, NO_SAVED_GAME, LauncherCase, parse_sections  # noqa: F401


class Game(LauncherCase):
    def test_without_splash1_there_is_no_delay(self):
        # No splash window at all, rather than a time, which a loaded
        # machine stretches.
        self.make_game(settings=FIXTURE_SETTINGS)
        dialogs = self.run_launcher(["--press", "id:1003=1001"], classes=["SPLASH"])
        self.results_dialog(dialogs)
        self.assertEqual([d for d in dialogs if d.cls == "SPLASH"], [])

    def test_a_missing_game_file_still_reaches_the_results(self):
        self.make_game(stub=False, settings=FIXTURE_SETTINGS)
        (self.game / "data").mkdir()
        shutil.copyfile(FIXTURE / "VXLData.tad", self.game / "data" / "VXLData.tad")
        dialog = self.results_dialog(self.run_launcher(["--press", "id:1003=1001"], timeout=60))
        self.assertEqual(len(dialog.rows[1003]), 4)
        self.assertFalse((self.game / "Kelzamar.exe").exists())

    def test_a_game_exiting_with_259_still_reaches_the_results(self):
        self.make_game(settings=FIXTURE_SETTINGS, exit_code=259, sleep_ms=1500)
        self.results_dialog(self.run_launcher(["--press", "id:1003=1001"], timeout=60))
        self.assertEqual(kzwine.stub_log(self.game)["cmdline"], "Kelzamar")
        self.assertFalse((self.game / "Kelzamar.exe").exists())

    def test_a_read_only_game_file_is_given_up_and_the_results_follow(self):
        self.make_game(settings=FIXTURE_SETTINGS, readonly=True)
        self.results_dialog(self.run_launcher(["--press", "id:1003=1001"], timeout=90))
        self.assertTrue((self.game / "Kelzamar.exe").exists())
        self.assertLess(self.seconds, 60)

    def test_a_game_file_held_open_is_given_up_and_the_results_follow(self):
        self.make_game(settings=FIXTURE_SETTINGS, hold_ms=120000)
        self.results_dialog(self.run_launcher(["--press", "id:1003=1001"], timeout=90))
        self.assertLess(self.seconds, 60)
