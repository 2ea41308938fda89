"""The game program in a fresh prefix on a generated game folder: the device
dialog answered with a windowed mode, the opening screens run to the title,
the title on the display, Backspace leaves through the closing splash and
the program ends with exit code 0; and the same game started by the
launcher in the stub game's place. The trace file (KZ_TRACE) tells the
scenario which state the game is in."""
import os
import shutil
import time

import gamerun
import kzwine
from gamerun import BACKSPACE, DEVICE_DIALOG, DOWN, MENU, RETURN, ROOT, TITLE, at, screenshot

PROGRESS = ROOT / "game" / "progress" / "tests" / "data" / "VXLData.tad"
LAUNCHER_KEY = r"HKCU\Software\Gandrovia\Kelzamar"
# Runs of the exit path in one case (KZ_EXIT_RUNS sets another number).
RUNS = int(os.environ.get("KZ_EXIT_RUNS", "2"))

# Entry 0 of the text colours runs from yellow-green (210, 255, 0) at the
# top of a glyph to orange (255, 99, 0) at its foot.
TEXT_TOP = (210, 255, 0)
TEXT_FOOT = (255, 99, 0)


def highlight_coloured(pixel):
    """Whether a pixel lies on the highlighted menu item's colours: yellow
    (255, 255, 0) at the top of a glyph to orange (255, 150, 0) at its
    foot."""
    r, g, b = pixel
    return r >= 220 and 130 <= g and b <= 60 and not (g > 235 and r < 235)


def text_coloured(pixel):
    """Whether a pixel lies on the title text's colour ramp (within a small
    margin): red high, blue none, green anywhere from orange to
    yellow-green with red falling as green rises."""
    r, g, b = pixel
    if b > 40 or g < 80:
        return False
    # On the ramp red goes from 255 at green 99 to 210 at green 255.
    expected_red = 255 - (g - 99) * 45 / 156
    return abs(r - expected_red) <= 30


def look_at(shot, rect, marked):
    """Every other pixel of the window's client rectangle in a screenshot:
    the set of colours seen and how many pixels `marked(y, pixel)` picks."""
    left, top, width, height = rect
    colours, count = set(), 0
    for y in range(top, top + height, 2):
        for x in range(left, left + width, 2):
            pixel = shot.pixel(x, y)
            if pixel is None:
                continue
            colours.add(pixel)
            if marked(y, pixel):
                count += 1
    return colours, count

class Game(gamerun.GameCase):

    def leave_with_backspace(self):
        """Backspace on the title, which leaves through the closing splash."""
        self.press(BACKSPACE, at(23), "the closing splash", ready=TITLE)

    def test_the_main_menus_last_item_ends_the_program_and_the_files_are_written(self):
        game = self.game_folder()
        data = game / "data"
        for name in ("FEDATA.TAD", "STATUS.TAD", "VXLData.tad"):
            (data / name).unlink(missing_ok=True)
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        kzwine.DialogHelper(self.prefix, ["--choose", DEVICE_DIALOG + "=1001:(Window)",
                                          "--press", DEVICE_DIALOG + "=1"])
        process = self.start_program([self.prefix.c_path("Game/Kelzamar.exe")], game)
        self.wait_title(process)
        self.press(RETURN, MENU, "the main menu", ready=TITLE)

        # The wipe opens on the menu with item 0 highlighted; on a loaded
        # machine it takes longer, so look again until the highlight shows.
        left, top, width, height = self.client_rect()
        out = kzwine.output_dir()
        out.mkdir(parents=True, exist_ok=True)
        for _ in range(60):
            shot = screenshot.capture(str(out / "main-menu.png"))
            # Item 0's row: 0.717 of the height from the foot.
            colours, highlighted = look_at(shot, (left, top, width, height), lambda y, pixel: (
                top + height * 0.23 <= y <= top + height * 0.34 and highlight_coloured(pixel)))
            if len(colours) > 16 and highlighted > 20:
                break
            time.sleep(2.0)
        self.assertGreater(len(colours), 16, "the main menu is blank or one colour")
        self.assertGreater(highlighted, 20, "no pixels of the highlighted item's colour on its row")

        # Down to the last item, which leaves through the closing splash.
        for item in range(1, 7):
            self.press(DOWN, at(6, 1, item=item), f"menu item {item}", ready=at(6, 1, item=item - 1))
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=6))
        kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
        self.assertEqual(process.returncode, 0)
        self.assertEqual((data / "FEDATA.TAD").stat().st_size, 58)
        self.assertEqual((data / "STATUS.TAD").stat().st_size, 100)
        saved = (data / "VXLData.tad").read_bytes()
        self.assertEqual(len(saved), 1220)
        checksum = (sum(saved[:1216]) & 0xFFFFFFFF) ^ 0xC0C0C0C4
        self.assertEqual(int.from_bytes(saved[1216:], "little"), checksum)
        self.assertEqual([p.name for p in data.iterdir() if p.suffix.upper() == ".TMP"], [])

    def test_title_then_backspace_ends_the_program(self):
        game = self.game_folder()
        # The time to the title is measured in real time, as a player waits it.
        del self.prefix.env["KZ_FRAME_MS"]
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        helper = kzwine.DialogHelper(self.prefix, ["--choose", DEVICE_DIALOG + "=1001:(Window)",
                                                   "--press", DEVICE_DIALOG + "=1"])

        started = time.monotonic()
        process = self.start_program([self.prefix.c_path("Game/Kelzamar.exe")], game)
        kzwine.wait_for(lambda: self.seen(TITLE) or process.poll() is not None, 600, "the title screen")
        to_title = time.monotonic() - started
        self.assertTrue(self.seen(TITLE), "the program ended before its title screen")
        report = f"time from the start to the title screen (state 5): {to_title:.1f} s"
        print(report)
        out = kzwine.output_dir()
        out.mkdir(parents=True, exist_ok=True)
        (out / "time-to-title.txt").write_text(report + "\n")
        dialogs = helper.dialogs()
        self.assertTrue(dialogs and any("(Window)" in a for a in dialogs[0].answers), "the device dialog was answered")

        # The title on the display once the wipe has opened; on a loaded
        # machine that takes longer, so look again until the text shows.
        left, top, width, height = self.client_rect()
        self.assertEqual((width, height), (640, 480))
        for _ in range(60):
            shot = screenshot.capture(str(out / "title.png"))
            colours, text = look_at(shot, (left, top, width, height),
                                    lambda y, pixel: y < top + height * 0.2 and text_coloured(pixel))
            if len(colours) > 16 and text > 20:
                break
            time.sleep(2.0)
        self.assertGreater(len(colours), 16, "the title screen is blank or one colour")
        self.assertGreater(text, 20, "no pixels of the title text's colour near the top")

        # Backspace leaves through the closing splash (ten seconds).
        self.leave_with_backspace()
        kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
        self.assertEqual(process.returncode, 0)
        self.assertTrue(self.on(at(23)), self.lines()[-1:])

    def test_leaving_through_the_splash_ends_cleanly_run_after_run(self):
        """The exit path, several runs in one prefix: each ends with exit
        code 0, no X error on the game's error output, and no DirectDraw
        object left for the process's end to release after the window."""
        game = self.game_folder()
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        out = kzwine.output_dir()
        out.mkdir(parents=True, exist_ok=True)
        for run in range(RUNS):
            self.trace_file.unlink(missing_ok=True)
            kzwine.DialogHelper(self.prefix, ["--choose", DEVICE_DIALOG + "=1001:(Window)",
                                              "--press", DEVICE_DIALOG + "=1"])
            errors = out / f"exit-run-{run}.stderr"
            # DirectDraw warns of each of its objects still alive when the
            # process ends, which it then releases with the window gone.
            env = dict(self.prefix.env, WINEDEBUG="warn+ddraw")
            with open(errors, "wb") as sink:
                # Through kzrun, as start_program says: the exit code is the game's.
                process = self.prefix.start([self.prefix.kzrun(), self.prefix.c_path("Game/Kelzamar.exe")],
                                            cwd=game, env=env, stderr=sink)
                try:
                    self.wait_title(process)
                    self.leave_with_backspace()
                    kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()
            text = errors.read_text(errors="replace")
            self.assertNotIn("X Error", text, f"run {run}")
            self.assertNotIn("ddraw:DllMain", text, f"run {run}: DirectDraw objects outlived the window")
            self.assertEqual(process.returncode, 0, f"run {run}: {text[-2000:]}")

    def test_the_launcher_starts_the_game_and_shows_the_results_after_it(self):
        game = self.game_folder()
        shutil.copyfile(PROGRESS, game / "data" / "VXLData.tad")
        self.prefix.install(kzwine.program("launcher"), "Game/Launcher.exe")
        self.prefix.install(kzwine.program("game"), "Game/Gandrovia.dat")
        self.prefix.reg_add_key(LAUNCHER_KEY)
        for name, kind, value in (("HS_BASE", "REG_SZ", "http://scores.test/grab.pl?"),
                                  ("HS_TP", "REG_SZ", "http://scores.test/hiscores"),
                                  ("userid", "REG_DWORD", 77), ("lang", "REG_DWORD", 0)):
            self.prefix.reg_add(LAUNCHER_KEY, name, kind, value)
        kzwine.UrlRecorder(self.prefix)
        helper = kzwine.DialogHelper(self.prefix, ["--choose", DEVICE_DIALOG + "=1001:(Window)",
                                                   "--press", DEVICE_DIALOG + "=1", "--press", "id:1003=1001"])
        launcher = self.prefix.start([self.prefix.c_path("Game/Launcher.exe")], cwd=game)
        kzwine.wait_for(lambda: self.seen(TITLE) or launcher.poll() is not None, 600, "the title screen")
        self.assertTrue(self.seen(TITLE),
                      f"the launcher ended with {launcher.returncode} before the game's title; the dialogs seen: "
                      f"{[d.caption for d in helper.dialogs()]}; the game's trace: {self.trace()[-300:]!r}")
        self.assertTrue((game / "Kelzamar.exe").exists())
        self.leave_with_backspace()
        kzwine.wait_for(lambda: launcher.poll() is not None, kzwine.LOADED_WAIT, "the launcher's end")
        self.assertEqual(launcher.returncode, 0)
        self.assertTrue(self.on(at(23)), self.lines()[-1:])
        results = [d for d in helper.dialogs() if d.has(1003)]
        self.assertEqual(len(results), 1, [d.caption for d in helper.dialogs()])
        self.assertFalse((game / "Kelzamar.exe").exists())
