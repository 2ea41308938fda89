"""The match's end seen through its camera on every sample court: the real
game in a fresh prefix, the three sample courts open as a player's story
wins open them and a 30-second clock with one game to win, written by the
game's own settings code, both players driven by the computer
(KZ_TEST_CPU0). One match a language, each in a case (and a game) of its
own so that ctest runs them side by side, the first three on the three
courts and the rest on court 1, each court reached by keys from the one
the court selection opens on: the screenshots of the game won (the play
view with the game's text), the match's last word over the loser's
close-up, which must name no winner, the loser's close-up under the weight
and the winner's close-up among the confetti are kept; each is taken while
the game holds on the phase it names and must show the court, and the
first two their word at rest."""
import keydrive
import kzwine
from gamerun import KEY_PASSES, LEFT, MENU, RETURN, TITLE, UP, at, passes, phase
import gamerun

LAST_ITEM = 6
COURTS = (1, 2, 3)
LANGUAGES = ["english", "french", "german", "italian", "spanish", "dutch"]
# The winner's close-up: into the camera's travel, well before its twelve
# seconds are up (no racket button ends it: the computer presses none
# after play).
WINNER_SECONDS = 2.0
# The loser's close-up: the weight on its way down or landed.
LOSER_SECONDS = 1.2
# A word floats over the view from the pass that spawns it: it grows and
# fades in for half a second, rests until its first second is up, and
# grows and fades out for half a second more, on the game's time whether
# or not the passes between drew. It is shot in the middle of its rest.
WORD_SECONDS = 0.75
# The language entry of the match's last word ("MATCH!" and its like in
# every language), which names no winner; the words of a game won (100,
# 101) belong to a winner's close-ups.
LAST_WORD = 102


def won_word_coloured(pixel):
    """A letter of a game won's word: (70, 255, 255) at its top to
    (0, 150, 150) at its bottom."""
    red, green, blue = pixel
    return abs(green - blue) <= 12 and green >= 140 and red <= 80 and abs(red - (green - 150) * 2 / 3) <= 20


def last_word_coloured(pixel):
    """A letter of the match's last word: red (255, 0, 0) at its top to
    orange (255, 100, 0) at its bottom."""
    red, green, blue = pixel
    return red >= 235 and green <= 115 and blue <= 25


# A word at rest covers some 2,100 pixels of its colours in the band
# across the view's middle, in every language; one still growing in or
# fading out far fewer, and the courts, players and crowds none.
WORD_PIXELS = 1000
WORD_BAND = 40


class Celebration(gamerun.GameCase):

    def court_shown(self):
        """The court the court selection shows, by the trace's last line
        of it."""
        line = next(line for line in reversed(self.lines()) if at(13)(line))
        return keydrive.parse(line).fields["court"][0]

    def assert_word_seen(self, shot, coloured, what):
        """The word at rest in its place: its letters' colours fill the band
        across the middle of the view."""
        left, top, width, height = shot.rect
        middle = top + height // 2
        found = sum(1 for y in range(middle - WORD_BAND, middle + WORD_BAND) for x in range(left, left + width)
                    if (pixel := shot.picture.pixel(x, y)) is not None and coloured(pixel[:3]))
        self.assertGreaterEqual(found, WORD_PIXELS, f"{what}: the word's letters cover {found} pixels ({shot.path})")

    def assert_court_seen(self, shot, what):
        self.assert_not_blank(shot, what)
        self.assertGreater(shot.share(gamerun.court_coloured), 0.1, f"{what} shows little of the court ({shot.path})")

    def play_on(self, process, court, label, language):
        """From the main menu: a free match on `court`, its end on screen,
        back to the menu; the screenshots' names begin with `label`."""
        # The court selection opens on the last open court and chooses by
        # itself once its countdown runs out: the game holds on it for each
        # key, a court at a time to the left, as far as the one wanted.
        self.court_held(process, "the court selection", ready=at(6, 1, item=0, players=1))
        walked = []
        while self.court_shown() != court:
            shown = self.court_shown()
            self.assertNotIn(shown, walked, f"court {court} is not among those the court selection shows")
            walked.append(shown)
            held = keydrive.taking_keys(keydrive.unlike(at(13, 1), court=shown))
            self.press_held(process, LEFT, lambda line: at(13)(line) and not at(13, court=shown)(line),
                            "the court before", then=[(held, KEY_PASSES)])
            self.wait_held(process, held, KEY_PASSES, "the court selection's keys")
        # From the last open court, the third, a court at a time to the
        # one wanted: a selection that opened on another court, or whose
        # Left went the other way, walks through other courts.
        self.assertEqual(walked, list(range(len(COURTS), court, -1)), f"the courts walked through to court {court}")
        # Each view is shot while the game holds on it, and looked at once
        # the last is taken. The game won: the play view while the game's
        # word rests, before the players walk to their places (two
        # seconds). The match's last word over the loser's close-up, at
        # rest. The loser's close-up while the weight falls or once it has
        # landed, and the winner's among the confetti.
        game_won, last_word = phase(6, 0), at(20, phase=(6, 3), word=LAST_WORD)
        loser_view, winner_view = keydrive.either(phase(6, 3), phase(6, 4)), phase(6, 5)
        self.characters_held(process, "the second player's character",
                             then=[(game_won, passes(WORD_SECONDS)), (last_word, passes(WORD_SECONDS)),
                                   (loser_view, passes(LOSER_SECONDS)), (winner_view, passes(WINNER_SECONDS))])
        start = len(self.lines())
        rect = self.client_rect()
        won = self.shot_while(process, start, game_won, passes(WORD_SECONDS), f"{label}-game-won.png", rect,
                              "the game won")
        word = self.shot_while(process, start, last_word, passes(WORD_SECONDS), f"{label}-last-word.png", rect,
                               "the match's last word")
        loser = self.shot_while(process, start, loser_view, passes(LOSER_SECONDS), f"{label}-loser.png", rect,
                                "the loser's close-up")
        winner = self.shot_while(process, start, winner_view, passes(WINNER_SECONDS), f"{label}-winner.png", rect,
                                 "the celebration")
        self.assert_court_seen(won, f"the game won on court {court}")
        self.assert_word_seen(won, won_word_coloured, f"the game won on court {court}")
        self.assert_court_seen(word, f"the match's last word on court {court}")
        self.assert_word_seen(word, last_word_coloured, f"the match's last word on court {court}")
        self.assert_court_seen(loser, f"the loser's close-up on court {court}")
        self.assert_court_seen(winner, f"the winner's close-up on court {court}")
        # The last word names no winner: every line of the loser's close-up
        # shows the match's end word, never a won word.
        words = {keydrive.parse(line).fields.get("word") for line in self.lines()[start:] if phase(6, 3)(line)}
        self.assertEqual(words, {(LAST_WORD,)}, "the words over the loser's close-up")

        kzwine.wait_for(lambda: self.on(MENU) or process.poll() is not None, kzwine.LOADED_WAIT,
                        "the main menu after the match")
        self.assertIsNone(process.poll(), "the game ended after the match")

    def play_court(self, court, language):
        # The three courts open, as a player's story wins open them.
        game = self.short_match_folder("--language", str(language), str(len(COURTS)))

        self.prefix.env["KZ_TEST_CPU0"] = "1"
        process, _ = self.start_game(game)
        self.wait_title(process)
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        self.press(LEFT, at(6, 1, players=1), "one player", ready=at(6, 1, item=0))
        self.play_on(process, court, f"court{court}-{LANGUAGES[language]}", language)

        self.press(UP, at(6, 1, item=LAST_ITEM), "the menu's exit", ready=at(6, 1, item=0))
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=LAST_ITEM))
        kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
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
