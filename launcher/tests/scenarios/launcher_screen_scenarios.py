"""What the launcher puts on screen: the splash and the results dialog."""

import kzwine
import screenshot

from launcher_scenario_base import FIXTURE, FIXTURE_SETTINGS, KEY, NO_SAVED_GAME, LauncherCase, parse_sections  # noqa: F401
from launcher_scenario_base import sample_content


def close(seen, want, by=2):
    return seen is not None and all(abs(g - w) <= by for g, w in zip(seen, want))


def green(colour):
    return colour[1] > colour[0] + 10 and colour[1] > colour[2] + 10


def mismatches(shot, picture, origin, points):
    """The points (x, y of the picture) whose screen pixel at origin + (x, y)
    is not the picture's own, each as (point, seen, wanted)."""
    found = []
    for x, y in points:
        seen, want = shot.pixel(origin[0] + x, origin[1] + y), picture.pixel(x, y)
        if not close(seen, want):
            found.append(((x, y), seen, want))
    return found


def stretched_mismatches(shot, picture, client, clear_of, step=19):
    """The points of a grid over the client area (left, top, width, height
    on screen), clear of the rectangles `clear_of` (left, top, width,
    height), whose screen pixel is not the picture's stretched over the
    whole area: none of the picture's pixels around the one it comes from
    (the stretch rounds either way). Each as (point, seen)."""
    left, top, width, height = client
    found = []
    for y in range(2, height - 1, step):
        for x in range(2, width - 1, step):
            at = (left + x, top + y)
            if any(r[0] - 4 <= at[0] < r[0] + r[2] + 4 and r[1] - 4 <= at[1] < r[1] + r[3] + 4 for r in clear_of):
                continue
            sx, sy = x * picture.width // width, y * picture.height // height
            around = [picture.pixel(min(max(sx + dx, 0), picture.width - 1), min(max(sy + dy, 0), picture.height - 1))
                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
            seen = shot.pixel(*at)
            if not any(close(seen, want) for want in around):
                found.append(((x, y), seen))
    return found


def shown_in(shot, picture, control, points, size=(96, 64)):
    """The mismatches of `picture` as a bitmap control near `control` (its
    left, top) shows it: the control takes the bitmap's size and stretches
    the bitmap into what its border leaves; none when it is there. The
    points lie inside areas of one colour, which the stretch keeps."""
    tries = []
    for border in range(5):
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                left, top = control[0] + dx + border, control[1] + dy + border
                width, height = size[0] - 2 * border, size[1] - 2 * border
                found = []
                for x, y in points:
                    at = (left + int((x + 0.5) * width / size[0]), top + int((y + 0.5) * height / size[1]))
                    if not close(shot.pixel(*at), picture.pixel(x, y)):
                        found.append(((x, y), shot.pixel(*at), picture.pixel(x, y)))
                tries.append(found)
    return min(tries, key=len)


def look_until(condition_of_shot, name, seconds=300, stop=lambda: False):
    """Screenshots until `condition_of_shot` finds nothing wrong (a repaint
    comes a moment after what caused it), for at most `seconds` or until
    `stop` holds; returns what is wrong in the last."""
    shot = screenshot.shoot_until(lambda: screenshot.capture(str(kzwine.output_dir() / name)),
                                  lambda shot: not condition_of_shot(shot), seconds, every=1.0, stop=stop)
    return condition_of_shot(shot)


class Screen(LauncherCase):
    def test_splash_is_centred_at_its_bitmaps_size_for_about_ten_seconds(self):
        self.make_game(splash1=True, settings=FIXTURE_SETTINGS)
        picture = screenshot.Screen(str(sample_content(self.prefix) / "splash1.bmp"))
        # A tennis court under a blue sky, the ball flying in, the game's
        # name in yellow block letters.
        sky, court, ball, title = (picture.pixel(*at) for at in [(5, 5), (150, 270), (290, 206), (38, 30)])
        self.assertTrue(sky[2] > sky[0] + 60 and green(court), (sky, court))
        self.assertTrue(close(ball, (212, 230, 58), 30) and close(title, (255, 225, 40)), (ball, title))
        self.helper = kzwine.DialogHelper(self.prefix, ["--press", "id:1003=1001"], classes=["SPLASH"])
        process = self.prefix.start([self.prefix.c_path("Game/Launcher.exe")], cwd=self.game)

        def splash():
            return [d for d in self.helper.dialogs() if d.cls == "SPLASH"]

        kzwine.wait_for(splash, kzwine.LOADED_WAIT, "the splash")
        # The whole picture on screen where the window is, while it is.
        points = [(x, y) for y in range(5, 300, 23) for x in range(7, 400, 29)]
        wrong = look_until(lambda shot: mismatches(shot, picture, splash()[0].rect[:2], points), "splash.png",
                           stop=lambda: splash()[0].gone)
        self.assertEqual(wrong, [])
        self.assertEqual(process.wait(timeout=150), 0)
        dialogs = self.helper.dialogs()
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
        content = sample_content(self.prefix)
        background = screenshot.Screen(str(content / "splash4.bmp"))
        # Row 1 is Anna, character 3.
        portrait = screenshot.Screen(str(content / "textures" / "Char3.bmp"))
        helper = kzwine.DialogHelper(self.prefix, ["--select", "id:1003=1003:1"])
        self.prefix.start([self.prefix.c_path("Game/Launcher.exe")], cwd=self.game)
        kzwine.wait_for(lambda: any(d.has(1003) and d.answers for d in helper.dialogs()), kzwine.LOADED_WAIT,
                        "the results dialog")
        dialog = [d for d in helper.dialogs() if d.has(1003)][0]
        # Inside the one-pixel border.
        client = (dialog.rect[0] + 1, dialog.rect[1] + 1, dialog.rect[2] - 2, dialog.rect[3] - 2)
        # The picture is court green with faint lines, here and there.
        around = [(4, 4), (600, 6), (6, 300), (400, 20), (200, 340), (587, 100), (450, 60), (600, 340), (313, 360)]
        self.assertTrue(all(green(background.pixel(*at)) for at in around))
        # The portrait's frame, background, hair, face and shirt; Anna's hair,
        # skin and shirt are those the game paints her in.
        face = [(0, 0), (0, 40), (60, 0), (95, 63), (10, 10), (85, 8), (48, 16), (48, 34), (30, 58), (65, 59)]
        self.assertEqual([portrait.pixel(*at) for at in [(48, 16), (48, 34), (30, 58)]],
                         [(240, 200, 80), (245, 210, 175), (250, 210, 30)])

        # The background covers the whole client area, however large the
        # dialog's font makes it, so no band of another colour is left at
        # its right or its bottom.
        def wrong(shot):
            return (stretched_mismatches(shot, background, client, dialog.control_rects.values())
                    + shown_in(shot, portrait, dialog.control_rects[1006][:2], face))

        self.assertEqual(look_until(wrong, "results-dialog.png"), [])
