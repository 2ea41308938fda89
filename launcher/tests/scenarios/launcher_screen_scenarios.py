"""What the launcher puts on screen: the splash and the results dialog."""
import time

import kzwine
import screenshot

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
        # Ten seconds on screen; the helper sees it come and go a poll late
        # at worst, later still on a loaded machine.
        self.assertTrue(8000 <= splash[0].gone_tick - splash[0].shown_tick <= 60000,
                        splash[0].gone_tick - splash[0].shown_tick)
        self.results_dialog(dialogs)

    def test_results_dialog_shows_its_background_and_the_selected_portrait(self):
        self.make_game(settings=FIXTURE_SETTINGS)
        # Row 1 is Anna, character 3.
        helper = kzwine.DialogHelper(self.prefix, ["--select", "id:1003=1003:1"])
        self.prefix.start([self.prefix.c_path("Game/Launcher.exe")], cwd=self.game)
        kzwine.wait_for(lambda: any(d.has(1003) and d.answers for d in helper.dialogs()), 90, "the results dialog")
        dialog = [d for d in helper.dialogs() if d.has(1003)][0]
        left, top = dialog.rect[0] + 1, dialog.rect[1] + 1  # inside the one-pixel border
        pl, pt, pw, ph = dialog.control_rects[1006]
        # splash4.bmp: red grows to the right, green downwards, blue 0x40;
        # the portrait control's middle: portrait 3's own colour.
        wanted = [((left + x, top + y), (x * 255 // 626, y * 255 // 399, 0x40))
                  for x, y in [(4, 4), (600, 6), (6, 300), (400, 20), (200, 340)]]
        wanted.append(((pl + pw // 2, pt + ph // 2), (10 + 12 * 3, 250 - 12 * 3, 0xE0)))

        def wrong(shot):
            return [(at, shot.pixel(*at), want) for at, want in wanted
                    if shot.pixel(*at) is None or not all(abs(g - w) <= 2 for g, w in zip(shot.pixel(*at), want))]

        # The new portrait and the repaint come a moment after the answer:
        # look again until they are there.
        for _ in range(60):
            shot = screenshot.capture(str(kzwine.output_dir() / "results-dialog.png"))
            if not wrong(shot):
                break
            time.sleep(1.0)
        self.assertEqual(wrong(shot), [])
