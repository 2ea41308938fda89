"""An impatient player's keys: the real game in a fresh prefix on a copy of
the generated game folder, a 30-second clock and one game to win written
by the game's own settings code, both players driven by the computer
(KZ_TEST_CPU0). As a player skipping the celebration does, the game held on
the passes in question, keys go down as the match ends and the front end
loads its scene (read on the menu's build pass) and as the menu is built
(read on the pass after it), and likewise as the court selection opens. A
screen acts only on keys pressed once it was on view: the menu and the
court selection stay, and each key is in the trace on the pass it was
meant for."""
import gamerun
import keydrive
import kzwine
from gamerun import BACKSPACE, LEFT, MENU, RETURN, TITLE, UP, at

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

    def test_no_screen_acts_on_a_key_pressed_before_it_was_drawn(self):
        game = self.short_match_folder()
        self.prefix.env["KZ_TEST_CPU0"] = "1"
        process, _ = self.start_game(game)
        self.process = process
        self.wait_title(process)
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        self.press(LEFT, at(6, 1, players=1), "one player", ready=at(6, 1, item=0))
        self.court_held(process, "the court selection", ready=at(6, 1, item=0, players=1))
        self.characters_held(process, "the second player's character", then=[(last_match_frame, 1)])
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
