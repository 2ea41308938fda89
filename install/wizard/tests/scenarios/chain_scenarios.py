"""The delivery chain with the real game, as a user meets it: scripts/package
(its build steps skipped: this build's programs and the native build's game
folder) makes the package and its companion archive; in a fresh prefix the
package installs the game through the wizard, each page saved as a
screenshot and read; nothing stays in the temporary folder; the desktop
shortcut starts the launcher, which starts the game; keys from the trace
walk the front end into a story match (its own length: the settings'
shorter match applies only to free matches) that the computer plays for
player 0 (KZ_TEST_CPU0) with the selection's first character against the
court's first opponent. On the test clock the match's draws count from
its own start, so it plays out the same from any start, a win for player 0,
as the native SampleGame suite shows; a loss still fails the case. The won match goes on through
the freed character's screen to the story's next selection; the menu's exit
then ends the game; the launcher deletes the game program and its
results show the win the saved progress holds. The main menu, the match
in play and the freed character are shot while the game holds on them."""
import subprocess
import sys
import time
from pathlib import Path

import keydrive
import kzwine
import screenshot
import setup_stub_scenarios

ROOT = Path(__file__).resolve().parents[4]
sys.path.insert(0, str(ROOT / "game" / "frontend" / "tests" / "scenarios"))
import gamerun  # noqa: E402
from gamerun import DOWN, ESCAPE, KEY_PASSES, MENU, RETURN, TITLE, UP, at, passes  # noqa: E402

NATIVE = ROOT / "build" / "native"
INSTALLED = "Program Files/Gandrovia/Kelzamar"
DEVICE_DIALOG = gamerun.DEVICE_DIALOG
USER = b"firstname=Jo\r\nlastname=Ann\r\nuserid=4711\r\npage_id=34\r\nlang=0\r\n"
NOBODY_BEATEN = "No-one beaten yet"
PICTURE = 65535
LAST_ITEM = 6
STORY_ITEM = 1
FREED = at(21, 2)
# Passes into a screen or the match's play after which its wipe is open
# and its pictures have come to rest (the freed character's lock fades
# after two seconds): the hold for its shot.
SETTLED_PASSES = passes(4.0)


def build_folder(program):
    """The build folder a built program lies in."""
    for folder in Path(program).resolve().parents:
        if (folder / "CMakeCache.txt").exists():
            return folder
    raise RuntimeError(f"{program} is in no build folder")


def make_package(case, builder, out, env=None, umask=-1):
    """Runs scripts/package into `out`, its build steps skipped (this
    build's programs and the native build's game folder), the packager run
    in the prefix `builder`; `env` adds to its environment."""
    env = dict(builder.env, KZ_PLAY_NO_SETUP="1", KZ_PLAY_NO_BUILD="1", KZ_PLAY_NATIVE=str(NATIVE),
               KZ_PLAY_WIN64=str(build_folder(kzwine.program("game"))), KZ_PACKAGE_WINE=kzwine.WINE,
               **(env or {}))
    made = subprocess.run([str(ROOT / "scripts" / "package"), str(out)], env=env, capture_output=True,
                          text=True, timeout=1200, umask=umask)
    case.assertEqual(made.returncode, 0, made.stdout + made.stderr)
    case.assertIn("package: made in", made.stdout)


def region(shot, rect):
    """The pixels inside a screen rectangle, every second one each way."""
    left, top, width, height = rect
    return [shot.pixel(x, y) for y in range(top, top + height, 2) for x in range(left, left + width, 2)]


class GameFile:
    """poll() as a Popen's for a game the shell started: None while its
    program file is there."""

    def __init__(self, path):
        self.path = path

    def poll(self):
        return None if self.path.exists() else 0


class Chain(setup_stub_scenarios.WizardSteps, gamerun.GameCase):

    def package(self):
        """scripts/package's downloadable, the packager run in a prefix of
        its own; returns the folder holding Kelzamar.exe and Kelzamar.dat."""
        out = kzwine.scratch_dir("kz-chain.")
        self.addCleanup(subprocess.run, ["rm", "-rf", str(out)])
        (out / "user.dat").write_bytes(USER)
        builder = kzwine.Prefix()
        self.addCleanup(builder.close)
        make_package(self, builder, out / "dl", {"KZ_PACKAGE_USER_DAT": str(out / "user.dat")})
        return out / "dl"

    def install(self, dl):
        """Runs the package beside its companion in a fresh prefix and walks
        the wizard: welcome, folder, progress, finish, each page looked at."""
        target = self.prefix.drive_c("Dl")
        target.mkdir()
        for name in ("Kelzamar.exe", "Kelzamar.dat"):
            (target / name).write_bytes((dl / name).read_bytes())
        temp_before = self.temp_files()
        process = self.prefix.start([self.prefix.c_path("Dl/Kelzamar.exe")], cwd=target)
        folder = self.prefix.drive_c(INSTALLED)
        logged = self.prefix.drive_c("kzharness/dialogs.log")
        self.picture_page("welcome", ["Kelzamar 1.0", "by Gandrovia", "Kelzamar, a 3D arcade tennis game"])
        self.press_button("next", lambda: logged.exists() and "answer" in logged.read_text(),
                          "Next on the welcome page")
        self.picture_page("folder", ["Setup will install Kelzamar into the folder below.",
                                     r"C:\Program Files\Gandrovia\Kelzamar"])
        self.press_button("next", lambda: (folder / "Launcher.exe").exists(), "the install")
        # The progress page shows while the files are copied (the finish
        # page may follow before the screenshot on a fast machine).
        self.picture_page("progress", ["Setup is copying the files of Kelzamar to your computer."])
        self.picture_page("finish", ["Kelzamar is installed.", "Kelzamar shortcut on your desktop"],
                          shown=setup_stub_scenarios.finish_shown)
        self.press_button("finish", lambda: process.poll() is not None, "the package to end")
        self.assertEqual(process.returncode, 0)
        kzwine.wait_for(lambda: self.temp_files() == temp_before, kzwine.LOADED_WAIT,
                        "the temporary folder to be left as it was")
        shipped = [n for n in (dl / "shiplist.txt").read_text().splitlines() if n]
        missing = [n for n in shipped if not (folder / n).exists()]
        self.assertEqual(missing, [])
        return folder

    def picture_page(self, page, expected, shown=lambda sheet: True):
        """The wizard's page as page() finds it, its picture filling its
        control: the sample picture's two colours, hardly any of the
        sheet's ground (taken beside the buttons). The page is shot again
        until the picture shows, for five minutes: a loaded machine paints
        a page's controls well after the helper has logged them (the
        progress page was once shot blank)."""
        sheet, shot = self.page(page, expected, prefix="chain-", shown=shown)
        self.assertIn(PICTURE, sheet.control_rects, page)
        left, top, width, height = sheet.rect

        def picture(shot):
            ground = shot.pixel(left + 8, top + height - 12)
            pixels = region(shot, sheet.control_rects[PICTURE])
            return sum(1 for p in pixels if p == ground) / len(pixels), len(set(pixels))

        def painted(shot):
            ground, colours = picture(shot)
            return ground < 0.1 and colours >= 2
        if not painted(shot):
            shot = screenshot.shoot_until(lambda: screenshot.capture(str(kzwine.output_dir() / f"chain-{page}.png")),
                                          painted, 300)
        ground, colours = picture(shot)
        self.assertLess(ground, 0.1, f"no page picture on {page}")
        self.assertGreaterEqual(colours, 2, f"the page picture on {page} is one colour")

    def menu_to(self, item):
        """Through the main menu, down or up, until `item` is highlighted."""
        for _ in range(LAST_ITEM + 1):
            kzwine.wait_for(lambda: self.on(MENU), kzwine.LOADED_WAIT, "the main menu")
            now = keydrive.parse(self.lines()[-1]).fields["item"][0]
            if now == item:
                return
            key, then = (DOWN, now + 1) if now < item else (UP, now - 1)
            self.press(key, at(6, 1, item=then), "the menu's next item", ready=at(6, 1, item=now))
        self.fail(f"the menu never highlighted item {item}: {self.lines()[-1]}")

    def story_match(self, game, rect):
        """From the main menu: the story's court, player 0's character (the
        selection's first; the computer picks player 1's), the presentation
        and the match, shot in play, to its end. Player 0 must win: the
        story then shows the freed character's screen, shot and left by
        Return for the story's next selection, which the game holds on for
        its keys; answers that hold's test. A loss leads back to the main
        menu and fails the case."""
        self.menu_to(STORY_ITEM)
        since = len(self.lines())
        in_play = gamerun.phase(1)
        freed = keydrive.taking_keys(FREED)
        selection = keydrive.taking_keys(keydrive.either(at(12, 1), at(13, 1)))
        self.court_held(game, "the story's court", at(6, 1, item=STORY_ITEM))
        self.choose_held(game, [(RETURN, at(12, 1), "the story's character", at(12, 1)),
                                (RETURN, at(22), "the court's presentation")],
                         then=[(in_play, SETTLED_PASSES), (freed, SETTLED_PASSES), (selection, KEY_PASSES)])
        shot = self.shot_while(game, since, in_play, SETTLED_PASSES, "chain-match.png", rect,
                               "the story match in play")
        self.assertGreater(shot.share(gamerun.court_coloured), 0.25, f"no court in the story match ({shot.path})")
        start = next(i for i, line in enumerate(self.lines()) if i >= since and gamerun.MATCH_LINE.match(line))
        self.wait_trace(lambda: self.seen(FREED, start) or self.seen(MENU, start), game, "the story match's end")
        won = gamerun.match_frames(self.lines()[start:])[-1].won
        print(f"story match: player 0 won {won[0]} games to {won[1]}", flush=True)
        self.assertTrue(self.seen(FREED, start), f"player 0 lost the story match {won[0]} games to {won[1]}: the "
                        f"story went back to the main menu, not to the freed character's screen")
        self.assertGreater(won[0], won[1], "the story freed a character after a loss")
        # The story's bookkeeping (state 21) frees the beaten character on
        # a screen that Return leaves; the story then goes on to its next
        # selection.
        shot = self.shot_while(game, start, freed, SETTLED_PASSES, "chain-story-freed.png", rect,
                               "the freed character's screen", keep=True)
        self.assert_not_blank(shot, "the freed character's screen")
        self.press_held(game, RETURN, lambda line: not FREED(line), "the freed character's screen")
        return selection

    def back_to_menu(self, game, held):
        """From the story's next selection back to the main menu: Escape on
        each selection, the character's leading to the court's. A
        selection chooses by itself once its countdown runs out: the game
        holds on each for its key (`held`, planned for the first)."""
        while True:
            self.wait_held(game, held, gamerun.KEY_PASSES, "the story's next selection's keys")
            state = self.state()
            nxt = keydrive.taking_keys(keydrive.either(at(12, 1), at(13, 1)))
            self.press_held(game, ESCAPE, lambda line: not at(state)(line), "back towards the menu",
                            then=[(nxt, gamerun.KEY_PASSES)] if state == 12 else [])
            if state != 12:
                break
            held = nxt
        kzwine.wait_for(lambda: self.on(MENU) or game.poll() is not None, 600, "the main menu")
        self.assertTrue(self.on(MENU), f"the game is not on the main menu after the story's selections: "
                        f"{self.lines()[-3:]}")

    def test_the_package_installs_and_the_shortcut_plays_the_story_to_the_launchers_results(self):
        if not (NATIVE / "gamefolder" / "textures" / "fnt001.png").exists():
            self.fail(f"no game folder in {NATIVE}: build the native kzgamefolder first")
        folder = self.install(self.package())

        # A story match keeps its own length (90-second clock, three games):
        # the settings' shorter match applies only to free matches.
        self.trace_file = self.prefix.drive_c("kzharness/trace.txt")
        self.keep_on_failure(self.trace_file, self.prefix.drive_c("kzharness/dialogs.log"))
        self.prefix.env["KZ_TRACE"] = self.prefix.c_path("kzharness/trace.txt")
        self.prefix.env["KZ_FRAME_MS"] = str(gamerun.FRAME_MS)
        self.hold_file = self.prefix.drive_c("kzharness/hold.txt")
        self.prefix.env["KZ_HOLD"] = self.prefix.c_path("kzharness/hold.txt")
        self.prefix.env["KZ_TEST_CPU0"] = "1"
        self.sendkey = self.prefix.install(kzwine.program("sendkey"), "kzharness/kzsendkey.exe")

        links = list(self.prefix.drive_c("users").glob("*/Desktop/Kelzamar.lnk"))
        self.assertEqual(len(links), 1, links)
        link = "C:\\" + str(links[0].relative_to(self.prefix.drive_c())).replace("/", "\\")
        helper = kzwine.DialogHelper(self.prefix, ["--choose", DEVICE_DIALOG + "=1001:(Window)",
                                                   "--press", DEVICE_DIALOG + "=1"], timeout=3600)
        # The shell starts what the shortcut names (no handle comes back).
        # The launcher writes the game program out of Gandrovia.dat, starts
        # it and deletes it once the game has ended: the game runs while its
        # program file is there.
        self.assertFalse((folder / "Kelzamar.exe").exists())
        self.prefix.run(["start", link], cwd=self.prefix.drive_c(), timeout=120, check=True)
        game = GameFile(folder / "Kelzamar.exe")
        kzwine.wait_for(lambda: game.poll() is None or self.trace(), 300, "the launcher to write the game program")
        self.wait_title(game)
        rect = self.client_rect()
        self.plan_shots((MENU, SETTLED_PASSES))
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        shot = self.shot_while(game, None, MENU, SETTLED_PASSES, "chain-main-menu.png", rect, "the main menu")
        self.assert_not_blank(shot, "the main menu")

        self.back_to_menu(game, self.story_match(game, rect))
        # Out through the menu's exit. The menu loads its models before the
        # trace's next line: slow on a loaded machine.
        try:
            kzwine.wait_for(lambda: self.on(MENU) or game.poll() is not None, 600, "the main menu")
        except AssertionError as e:
            self.fail(f"{e}; the game's trace ends with {self.lines()[-3:]}")
        self.assertTrue(self.on(MENU), f"the game ended before the main menu (exit {game.poll()})")
        self.menu_to(LAST_ITEM)
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=LAST_ITEM))

        # The game ends; the launcher deletes its program and shows the
        # results, which hold the win the saved progress records.
        kzwine.wait_for(lambda: any(d.has(1003) for d in helper.dialogs()), 600, "the launcher's results")
        helper.process.kill()
        kzwine.wait_for(lambda: helper.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
        # The game wrote its saved progress before it ended.
        self.prefix.install(folder / "data" / "VXLData.tad", "kzharness/VXLData.tad")
        expect = self.prefix.run([kzwine.program("expect"), self.prefix.c_path("kzharness/VXLData.tad"),
                                  "--userid", 4711, "--lang", 0], check=True)
        expected = kzwine.sections(expect.stdout)
        results = self.results_dialog(expected)
        self.assertFalse((folder / "Kelzamar.exe").exists(), "the game program is still there")
        screenshot.capture(str(kzwine.output_dir() / "chain-results.png"))
        self.assertEqual(results.rows[1003], expected["[1003]"])
        self.assertEqual(results.rows[1005], expected["[1005]"])
        self.assertNotIn(NOBODY_BEATEN, results.rows[1003])
        closer = kzwine.DialogHelper(self.prefix, ["--press", "id:1003=1001"])
        kzwine.wait_for(lambda: any(d.has(1003) and d.gone for d in closer.dialogs()), kzwine.LOADED_WAIT,
                        "the launcher to end")
        closer.process.kill()
        self.assertEqual(gamerun.states(self.lines())[-1], 23)

    def results_dialog(self, expected):
        """The launcher's results dialog as a helper started afresh logs it,
        read again until both its lists hold the `expected` rows or two
        minutes have gone by: a helper may read the dialog before the
        launcher has filled it, or between two rows of a list."""
        log = self.prefix.drive_c("kzharness/dialogs.log")
        end = time.monotonic() + 120
        while True:
            log.unlink(missing_ok=True)
            reader = kzwine.DialogHelper(self.prefix)
            kzwine.wait_for(lambda: any(d.has(1003) for d in reader.dialogs()), kzwine.LOADED_WAIT,
                            "the launcher's results")
            results = next(d for d in reader.dialogs() if d.has(1003))
            reader.process.kill()
            kzwine.wait_for(lambda: reader.process.poll() is not None, kzwine.LOADED_WAIT, "the helper to end")
            filled = all(results.rows.get(i) == expected[f"[{i}]"] for i in (1003, 1005))
            if filled or time.monotonic() >= end:
                return results
            time.sleep(0.5)

    def state(self):
        lines = self.lines()
        return gamerun.states(lines[-1:])[0] if lines else None
