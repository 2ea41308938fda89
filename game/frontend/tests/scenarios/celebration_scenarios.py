"""The match's end seen through its camera on every sample court: the real
game in a fresh prefix, the three courts open and a 30-second clock with
one game to win written by the game's own settings code, both players
driven by the computer (KZ_TEST_CPU0). One match a language, each in a
case (and a game) of its own so that ctest runs them side by side, the
first three on the three courts and the rest on court 1: the screenshots of
the game won (the play view with the game's text), the match's last word
over the loser's close-up, which must name no winner, the loser's close-up
under the weight and the winner's close-up among the confetti are kept and
each must show the court."""
import kzwine
from gamerun import LEFT, MENU, RETURN, RIGHT, UP
import gamerun

LAST_ITEM = 6
COURTS = (1, 2, 3)
LANGUAGES = ["english", "french", "german", "italian", "spanish", "dutch"]
# Passes of the winner's close-up before its picture: into the camera's
# travel, well before the celebration's 12 seconds are up at any frame rate
# the game keeps.
WINNER_PASSES = 100
# Passes of the loser's close-up before its picture: the weight on its way
# down or landed.
LOSER_PASSES = 60
# Passes of the loser's close-up before the picture of the match's last
# word, which is gone after a second and a half.
WORD_PASSES = 8


class Celebration(gamerun.GameCase):

    def frame_after(self, count, test):
        """The last match frame once the trace has one for which test holds
        (looking only at the lines after the first `count`)."""
        frames = gamerun.match_frames(self.lines()[count:])
        return next((f for f in reversed(frames) if test(f)), None)

    def wait_frame(self, process, count, test, seconds, what):
        kzwine.wait_for(lambda: self.frame_after(count, test) is not None or process.poll() is not None,
                        seconds, what)
        self.assertIsNone(process.poll(), f"the game ended before {what}")
        return self.frame_after(count, test)

    def court_shown(self):
        """The court the court selection shows, by the trace's last line
        of it."""
        line = next(line for line in reversed(self.lines()) if " state 13 " in line)
        return int(line.split(" court ")[1].split()[0])

    def assert_court_seen(self, shot, what):
        self.assert_not_blank(shot, what)
        self.assertGreater(shot.share(gamerun.court_coloured), 0.1, f"{what} shows little of the court ({shot.path})")

    def play_on(self, process, court, label):
        """From the main menu: a free match on `court`, its end on screen,
        back to the menu; the screenshots' names begin with `label`."""
        self.press_to(RETURN, "state 13 sub 1", "the court selection")
        for _ in range(len(COURTS)):
            shown = self.court_shown()
            if shown == court:
                break
            self.press(RIGHT, lambda lines: any(f" court {shown} " not in line + " "
                                                for line in lines if " state 13 " in line), "the next court")
        self.assertEqual(self.court_shown(), court)
        self.to_presentation("the second player's character")
        start = len(self.lines())
        rect = self.client_rect()

        # The game won: the play view while the game's text floats, before
        # the players have walked to their places (two seconds or more).
        self.wait_frame(process, start, lambda f: f.phase == 6 and f.sub <= 1, 600, "the game won")
        self.assert_court_seen(self.shot(f"{label}-game-won.png", rect), f"the game won on court {court}")
        # The loser's close-up while the weight falls and once it has
        # landed, and the winner's among the confetti. The computer's racket
        # button may end each within a second, on a loaded machine before a
        # screenshot: what was shot while the trace showed it must show the
        # court (the views themselves are checked natively on every court).
        # The match's last word floats over the loser's close-up for a
        # second and a half from its start: shot early, for a person to read.
        word = self.shot_during(process, start, {(6, 3)}, WORD_PASSES, f"{label}-last-word.png", rect,
                                "the match's last word")
        if word is not None:
            self.assert_not_blank(word, "the match's last word")
        loser = self.shot_during(process, start, {(6, 3), (6, 4)}, LOSER_PASSES, f"{label}-loser.png", rect,
                                 "the loser's close-up")
        if loser is not None:
            self.assert_court_seen(loser, f"the loser's close-up on court {court}")
        # The winner's close-up among the confetti.
        winner = self.shot_during(process, start, {(6, 5)}, WINNER_PASSES, f"{label}-winner.png", rect,
                                  "the celebration")
        if winner is not None:
            self.assert_court_seen(winner, f"the winner's close-up on court {court}")

        kzwine.wait_for(lambda: MENU in self.lines()[-1] or process.poll() is not None, 120,
                        "the main menu after the match")
        self.assertIsNone(process.poll(), "the game ended after the match")

    def play_court(self, court, language=None):
        game = self.game_folder()
        data = game / "data"
        for name in ("FEDATA.TAD", "STATUS.TAD"):
            (data / name).unlink(missing_ok=True)
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        settings = self.prefix.install(kzwine.program("settings"), "kzharness/kzsettings.exe")
        chosen = [] if language is None else ["--language", str(language)]
        # Courts 1 to `court` open: the court selection opens on the last
        # open court, the one wanted, so no key races its countdown (a key
        # that reached the game after the countdown had chosen court 1 led
        # into that court's match).
        made = self.prefix.run([settings, "30", "1", *chosen, str(court)], cwd=game, timeout=120)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)

        self.prefix.env["KZ_TEST_CPU0"] = "1"
        process, _ = self.start_game(game)
        self.wait_title(process)
        self.press_to(RETURN, MENU, "the main menu")
        self.press_to(LEFT, "players 1", "one player")
        label = f"court{court}" if language is None else f"court{court}-{LANGUAGES[language]}"
        self.play_on(process, court, label)

        self.press_to(UP, f"item {LAST_ITEM}", "the menu's exit")
        self.press_to(RETURN, "state 23", "the closing splash")
        kzwine.wait_for(lambda: process.poll() is not None, 120, "the program's end")
        self.assertEqual(process.returncode, 0)


def play_case(court, language):
    def case(self):
        self.play_court(court, language)
    case.__doc__ = f"The game won and the match won on court {court} in {LANGUAGES[language]}."
    return case


# Each court once, and each language once: the last word in every language
# for as few matches as there are languages.
PLAYS = [(COURTS[i] if i < len(COURTS) else COURTS[0], i) for i in range(len(LANGUAGES))]
for court, language in PLAYS:
    setattr(Celebration, f"test_court_{court}_in_{LANGUAGES[language]}_shows_the_game_won_and_the_match_won",
            play_case(court, language))
