"""What the launcher puts on screen: the splash and the results dialog."""
import kzwine
from launcher_scenario_base import FIXTURE, FIXTURE_SETTINGS, KEY, NO_SAVED_GAME, LauncherCase, parse_sections  # noqa: F401


class Screen(LauncherCase):
    def test_splash_is_centred_at_its_bitmaps_size_for_about_ten_seconds(self):
        self.make_game(splash1=True, settings=FIXTURE_SETTINGS)
        dialogs = self.run_launcher(["--press", "id:1003=1001"], classes=["SPLASH"])
        splash = [d for d in dialogs if d.cls == "SPLASH"]
        self.assertEqual(len(splash), 1)
        # splash1.bmp is 400 x 300; the screen 1024 x 768.
        self.assertEqual(splash[0].rect, (312, 234, 400, 300))
        self.assertTrue(splash[0].gone)
        self.assertTrue(9000 <= splash[0].gone_tick - splash[0].shown_tick <= 12500,
                        splash[0].gone_tick - splash[0].shown_tick)
        self.results_dialog(dialogs)
