"""A person's match against the computer: the real game in a fresh prefix
on a copy of the generated game folder, keys sent to its window. The front
end leads into the match, the arrow keys move player 0, the match is on the
display, and the pause menu leaves it for the main menu."""
import math

import gamerun
import keydrive
import kzwine
from gamerun import DOWN, ESCAPE, LEFT, MENU, RETURN, RIGHT, TITLE, at


class Pause(gamerun.GameCase):

    def last_frame(self):
        frames = gamerun.match_frames(self.lines()[-20:])
        self.assertTrue(frames, "no frame of the match in the trace")
        return frames[-1]

    def moved_by(self, key):
        """Holds an arrow key until player 0 has moved more than a unit (or
        a minute has passed; pressed again only when the trace shows that
        the game never read it, as keydrive's hold does); player 0's
        position before and after."""
        before = self.last_frame()
        moved = lambda: math.dist(self.last_frame().pos[0], before.pos[0]) > 1.0 or self.last_frame().phase != 1
        presses = self.driver().hold(key, moved, 60, act_passes=None)
        self.assertTrue(moved(), f"player 0 did not move while {key} was held, through {presses} presses")
        after = self.last_frame()
        self.assertEqual(after.phase, 1, "the match left its play while the key was held")
        return before.pos[0], after.pos[0]

    def test_the_arrows_move_player_0_and_the_pause_menu_leaves_the_match(self):
        game = self.game_folder()
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        process, _ = self.start_game(game)
        self.wait_title(process)
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        self.press(LEFT, at(6, 1, players=1), "one player against the computer", ready=at(6, 1, item=0))
        self.to_presentation(process, "the computer's character", ready=at(6, 1, item=0, players=1))
        self.wait_trace(lambda: any(f.phase == 1 for f in gamerun.match_frames(self.lines()[-20:])), process,
                        "the match in play")
        self.assertIsNone(process.poll(), "the game ended before the match")

        # Left and right move player 0 across the court, each its own way.
        start, went_left = self.moved_by(LEFT)
        _, went_right = self.moved_by(RIGHT)
        shift_left = [b - a for a, b in zip(start, went_left)]
        shift_right = [b - a for a, b in zip(went_left, went_right)]
        self.assertGreater(math.hypot(*shift_left), 1.0, f"left moved player 0 from {start} to {went_left}")
        self.assertGreater(math.hypot(*shift_right), 1.0, f"right moved player 0 from {went_left} to {went_right}")
        self.assertLess(shift_left[0] * shift_right[0], 0, "left and right moved player 0 the same way across")

        # A loaded display may show the match late: look again.
        in_play = self.shot_until("pause-match.png", lambda shot: shot.colours() > 16
                                  and shot.share(gamerun.court_coloured) > 0.25, 60)
        self.assert_not_blank(in_play, "the match")
        self.assertGreater(in_play.share(gamerun.court_coloured), 0.25, "the court's colour covers little of the match")

        # Escape opens the pause menu; down chooses to leave, Return leaves.
        self.press(ESCAPE, gamerun.phase(2), "the pause menu", ready=gamerun.phase(1))
        kzwine.wait_for(lambda: self.on(lambda line: "choice" in keydrive.parse(line).fields), kzwine.LOADED_WAIT,
                        "the pause menu's choice")
        self.assertTrue(self.on(at(20, choice=0)), self.lines()[-1])
        self.press(DOWN, at(20, choice=1), "the pause menu's leave", ready=at(20, choice=0))
        self.press(RETURN, at(6), "the main menu after the match", ready=at(20, choice=1))
        self.assertIsNone(process.poll(), "the game ended after the match")
        kzwine.wait_for(lambda: self.on(MENU), kzwine.LOADED_WAIT, "the main menu's input")
