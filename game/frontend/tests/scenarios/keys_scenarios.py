"""An impatient player's keys: the real game in a fresh prefix on a copy of
the generated game folder, a 30-second clock and one game to win written
by the game's own settings code, both players driven by the computer
(KZ_TEST_CPU0). As a player skipping the celebration does, the game held on
the passes in question, keys go down as the match ends and the front end
loads its scene (read on the menu's build pass) and as the menu is built
(read on the pass after it), and likewise as the court selection opens. A
screen acts only on keys pressed once it was on view: the menu and the
court selection stay, and each key is in the trace on the pass it was
meant for. Likewise the match: Escape and the overlay's key go down while
the game holds between its court's load and its first frame, read by the
first frame's poll; the match neither pauses nor opens its overlay."""
import gamerun
import keydrive
import kzwine
from gamerun import BACKSPACE, DOWN, ESCAPE, LEFT, MENU, RETURN, TITLE, UP, at

LAST_ITEM = 6
# Passes a screen must stay after the keys pressed before it was drawn:
# a second on the test clock, many times the passes in which the menu of
# a faulty game left after such a key.
STAY_PASSES = 50
# The input layer's codes of the keys, as the trace names them.
BACKSPACE_CODE, RETURN_CODE = keydrive.key_code(BACKSPACE), keydrive.key_code(RETURN)


def last_match_frame(line):
    """The match's last frame: state 20 with its match ended (no phase)."""
    parsed = keydrive.parse(line)
    return at(20, 1)(parsed) and "phase" not in parsed.fields


last_match_frame.hold = [["state 20", "sub 1", "!phase"]]


def match_frame(line):
    """A frame of the match, in any phase."""
    parsed = keydrive.parse(line)
    return at(20)(parsed) and "phase" in parsed.fields


match_frame.hold = [["state 20", "phase"]]


def match_loaded(line):
    """No pass's line: the moment between the match's set-up and its
    first frame, which the game's hold plan names "match loaded"."""
    return False


match_loaded.hold = [["match loaded"]]
# The overlay's key, and the codes of it and Escape as the trace names them.
OVERLAY_KEY = "0x19"
ESCAPE_CODE, OVERLAY_CODE = keydrive.key_code(ESCAPE), keydrive.key_code(OVERLAY_KEY)
# The match's frame held on once the keys pressed before its first frame
# have been read: a second on the test clock, its fade from black long
# over, and many times the frames in which a faulty match opened its pause
# menu after such a key.
MATCH_STAYS = 50


class Keys(gamerun.GameCase):

    def held_line(self):
        """The trace's line of the pass the game holds on."""
        answer = self.held()
        return next(line for line in reversed(self.lines())
                    if keydrive.parse(line) and gamerun.pass_number(line) == answer[2])

    def line_after(self, line):
        lines = self.lines()
        return lines[lines.index(line) + 1]

    def assert_read(self, line, code, what):
        parsed = keydrive.parse(line)
        self.assertIn(code, parsed.keys, f"{what}: the game read no key {code} on \"{line}\"")

    def keys_as_built(self, process, built, stays, what):
        """From the hold on the pass before the screen `what` is built,
        with the holds on its build pass (`built`) and on its pass
        STAY_PASSES (`stays`) planned: Backspace goes down there, read on
        the build pass; Return goes down as the screen is built, read on
        the pass after. The screen takes neither: it stays (a screen that
        left fails the wait for the second hold)."""
        self.key_down(BACKSPACE)
        self.wait_press_read(process, BACKSPACE, up=[RETURN])
        self.release()
        self.wait_held(process, built, 1, f"{what}'s build pass")
        line = self.held_line()
        self.assert_read(line, BACKSPACE_CODE, f"Backspace pressed as {what} was to come")
        self.key_up(BACKSPACE)
        self.key_down(RETURN)
        self.wait_press_read(process, RETURN, up=[BACKSPACE])
        self.release()
        self.wait_held(process, stays, STAY_PASSES, f"{what} after the keys pressed before it was drawn")
        self.assert_read(self.line_after(line), RETURN_CODE, f"Return pressed as {what} was built")
        self.key_up(RETURN)

    def to_the_match(self, then):
        """The game on the short match's folder, both players the
        computer's, walked from its title into a match: `then` are the holds
        planned as the court's presentation begins. Answers the process."""
        game = self.short_match_folder()
        self.prefix.env["KZ_TEST_CPU0"] = "1"
        process, _ = self.start_game(game)
        self.process = process
        self.wait_title(process)
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        self.press(LEFT, at(6, 1, players=1), "one player", ready=at(6, 1, item=0))
        self.court_held(process, "the court selection", ready=at(6, 1, item=0, players=1))
        self.characters_held(process, "the second player's character", then=then)
        return process

    def test_no_screen_acts_on_a_key_pressed_before_it_was_drawn(self):
        process = self.to_the_match([(last_match_frame, 1)])
        # The match plays out; keys go down from its last frame on.
        self.wait_held(process, last_match_frame, 1, "the match's last frame")

        # The front end's scene and music load as the match ends; the menu
        # is built on the pass after.
        menu_built, menu_stays = at(6, 1), at(6, 1, item=0)
        self.plan_shots((menu_built, 1), (menu_stays, STAY_PASSES))
        self.keys_as_built(process, menu_built, menu_stays, "the menu")

        # Return on the menu leads to the court selection, held on the pass
        # before its build: it stays on the last open court.
        entered, court_built = at(13, 0), at(13, 1)
        court_stays = keydrive.taking_keys(at(13, 1))
        self.press_held(process, RETURN, at(13), "the court selection",
                        then=[(entered, 1), (court_built, 1), (court_stays, STAY_PASSES)])
        self.wait_held(process, entered, 1, "the court selection's first pass")
        self.keys_as_built(process, court_built, court_stays, "the court selection")
        # A Backspace pressed while it shows is its own: back to the menu.
        self.press_held(process, BACKSPACE, MENU, "the main menu")

        self.press(UP, at(6, 1, item=LAST_ITEM), "the menu's exit", ready=at(6, 1, item=0))
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=LAST_ITEM))
        kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
        self.assertEqual(process.returncode, 0)
        # The menu after the match came straight from it, and was left
        # only for the court selection.
        self.assertEqual(gamerun.states(self.lines())[-6:], [20, 6, 10, 13, 6, 23])

    def wait_loaded(self, process):
        """Waits for the game to hold on the planned "match loaded", the
        moment after the match's set-up (no pass of the trace)."""
        request = next((i for s, a, i in self.planned if s is match_loaded), None)
        self.assertIsNotNone(request, "the match's load was not planned")
        self.planned = [p for p in self.planned if p[2] > request]
        self.wait_trace(lambda: self.held() is not None or self.seen(match_frame, self.plan_since), process,
                        "the game to hold on the match's loaded court")
        answer = self.held()
        self.assertEqual(answer and answer[:2], ("held", request),
                         f"the game did not hold between the match's load and its first frame: {answer}"
                         f"{self.trace_end()}")
        self.holding, self.holding_on = answer[2], match_loaded

    def test_the_match_acts_on_no_key_pressed_before_its_first_frame_was_on_view(self):
        process = self.to_the_match([(match_loaded, 1), (match_frame, 1), (match_frame, MATCH_STAYS)])
        rect = self.client_rect()

        # The court, players and music are loaded and the match set up; its
        # first frame is still to be drawn. Escape (held on) and the
        # overlay's key (let go after the first frame) go down now: the
        # first frame's poll reads both.
        self.wait_loaded(process)
        self.key_down(ESCAPE)
        self.wait_press_read(process, ESCAPE, up=[OVERLAY_KEY])
        self.key_down(OVERLAY_KEY)
        self.wait_press_read(process, OVERLAY_KEY)
        self.release()
        first, _ = self.wait_held(process, match_frame, 1, "the match's first frame")
        parsed = keydrive.parse(first)
        self.assertEqual(parsed.fields["phase"], (0, 0), f"the match acted on a key pressed before its first frame "
                         f"was on view: \"{first}\"")
        for code, name in ((ESCAPE_CODE, "Escape"), (OVERLAY_CODE, "the overlay's key")):
            self.assertIn(code, parsed.keys, f"the game read no {name} on the match's first frame: \"{first}\"")
        self.key_up(OVERLAY_KEY)
        self.release()

        # A second later, Escape still down: the match plays on, its court
        # on view; no frame since the first paused it or showed the overlay.
        court = self.shot_while(process, None, match_frame, MATCH_STAYS, "match-after-early-keys.png", rect,
                                "the match a second after the keys", keep=True)
        frames = [keydrive.parse(line) for line in self.lines() if match_frame(line)]
        self.assertGreaterEqual(len(frames), MATCH_STAYS)
        acted = [f for f in frames if f.fields["phase"][0] in (2, 3) or "choice" in f.fields]
        self.assertFalse(acted, f"the match paused or showed its overlay on pass {acted[0].number if acted else 0}")
        self.assertGreater(court.share(gamerun.court_coloured), 0.25,
                           f"the court's colour covers little of the match ({court.path})")
        self.key_up(ESCAPE)
        self.release()

        # A new press is the match's: Escape opens the pause menu, which
        # leaves the match for the menu.
        self.press(ESCAPE, gamerun.phase(2), "the pause menu", ready=match_frame)
        kzwine.wait_for(lambda: self.on(lambda line: "choice" in keydrive.parse(line).fields), kzwine.LOADED_WAIT,
                        "the pause menu's choice")
        self.press(DOWN, at(20, choice=1), "the pause menu's leave", ready=at(20, choice=0))
        self.press(RETURN, at(6), "the main menu after the match", ready=at(20, choice=1))
        self.press(UP, at(6, 1, item=LAST_ITEM), "the menu's exit", ready=at(6, 1, item=0))
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=LAST_ITEM))
        kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
        self.assertEqual(process.returncode, 0)
