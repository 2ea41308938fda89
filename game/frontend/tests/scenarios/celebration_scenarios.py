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
import keydrive
import kzwine
from gamerun import LEFT, MENU, RETURN, RIGHT, TITLE, UP, at, passes, phase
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
# A word floats over the view from the pass that shows it first: it grows
# and fades in for half a second, rests until its first second is up, and
# grows and fades out for half a second more. Its growth and fade move on
# only in the passes that draw it, and a pass with a window message to
# handle draws nothing, so on a busy display the word is at rest only
# late in its second: it is shot then, passes the test clock counts alike
# on any machine, and the shot must end before the word's second is up.
WORD_REST = (0.85, 0.97)
CONTENT = gamerun.ROOT / "tools" / "content" / "game.kzd"
LAST_WORD = 102
# Its colour: red at the top of each glyph to orange at the foot.
WORD_TOP, WORD_FOOT = (255, 0, 0), (255, 100, 0)


def language_text(entry, language):
    """The text of an entry of the language table as the content makes it."""
    for line in CONTENT.read_text(encoding="utf-8").splitlines():
        words = line.split('"')
        if line.strip().startswith(f"text {entry} ") and len(words) >= 13:
            return words[1 + 2 * language]
    raise AssertionError(f"no text {entry} in {CONTENT}")


def glyph_width(character):
    """A glyph's width in units of the text's scale, as the game lays
    text out."""
    code = character.encode("latin-1")[0]
    widths = {33: 0.6, 47: 0.6, 58: 0.6, 59: 0.6, 39: 0.4, 44: 0.4, 46: 0.4, 73: 0.5, 77: 1.4, 87: 1.4, 136: 1.6}
    return widths.get(code, 1.0)


def word_cells(text):
    """Where the floating text's glyphs lie across the screen, as parts of
    its width: (left, right) of each glyph's cell, centred on the middle at
    0.08 of the width a unit, or narrower to fit 0.8."""
    units = [glyph_width(c) for c in text]
    scale = min(0.08, 0.8 / sum(units))
    left = 0.5 - sum(units) * scale / 2
    cells = []
    for width in units:
        cells.append((left, left + width * scale))
        left += width * scale
    return cells


def middle(cell, part):
    """The part of a cell, as a share of its width each way, around its
    middle."""
    centre, half = (cell[0] + cell[1]) / 2, (cell[1] - cell[0]) * part
    return centre - half, centre + half


def word_coloured(pixel):
    """A pixel of the last word's colour ramp, red to orange (the court's
    clay is darker and bluer)."""
    r, g, b = pixel
    return r >= 215 and g <= 120 and b <= 60


class Celebration(gamerun.GameCase):

    def court_shown(self):
        """The court the court selection shows, by the trace's last line
        of it."""
        line = next(line for line in reversed(self.lines()) if at(13)(line))
        return keydrive.parse(line).fields["court"][0]

    def assert_court_seen(self, shot, what):
        self.assert_not_blank(shot, what)
        self.assertGreater(shot.share(gamerun.court_coloured), 0.1, f"{what} shows little of the court ({shot.path})")

    def assert_word_reads(self, shot, rect, text, what):
        """The shot shows `text` where the game lays the floating text out,
        in the last word's colour: ink near the middle of each glyph's cell,
        none near the cells' edges and none beside the word, in the band of
        the text's height across the middle of the screen. A longer or
        shorter word, or one of other letters' widths, puts ink where this
        word has none or leaves a glyph's middle empty."""
        left, top, width, height = rect
        picture = shot.picture
        band = range(top + int(height * 0.44), top + int(height * 0.56))
        ink = [sum(1 for y in band if word_coloured(picture.pixel(left + x, y) or (0, 0, 0))) >= 2
               for x in range(width)]

        def inked(a, b):
            return any(ink[max(0, int(a * width)):min(width, int(b * width) + 1)])
        cells = word_cells(text)
        empty = [c for c in range(len(cells)) if not inked(*middle(cells[c], 0.15))]
        edges = [cells[0][0]] + [right for _, right in cells]
        touched = [round(edge * width) for edge in edges if inked(edge - 0.004, edge + 0.004)]
        outside = inked(0.0, cells[0][0] - 0.02) or inked(cells[-1][1] + 0.02, 1.0)
        self.assertEqual((empty, touched, outside), ([], [], False),
                         f"{what} does not read \"{text}\" ({shot.path}): glyphs with an empty middle {empty}, "
                         f"ink at the glyphs' edges at x {touched}, ink beside the word {outside}")

    def play_on(self, process, court, label, language):
        """From the main menu: a free match on `court`, its end on screen,
        back to the menu; the screenshots' names begin with `label`."""
        self.press(RETURN, at(13, 1), "the court selection", ready=at(6, 1, item=0, players=1))
        for _ in range(len(COURTS)):
            shown = self.court_shown()
            if shown == court:
                break
            self.press(RIGHT, lambda line: at(13)(line) and not at(13, court=shown)(line), "the next court",
                       ready=at(13, 1, court=shown))
        self.assertEqual(self.court_shown(), court)
        self.to_presentation("the second player's character")
        start = len(self.lines())
        rect = self.client_rect()

        # Each view is shot while the trace shows it, and looked at once the
        # last is taken. The game won: the play view while the game's word
        # rests, before the players walk to their places (two seconds).
        won = self.shot_while(process, start, phase(6, 0), passes(WORD_REST[0]), f"{label}-game-won.png", rect,
                              "the game won", until=passes(WORD_REST[1]))
        # The match's last word over the loser's close-up, at rest.
        word = self.shot_while(process, start, phase(6, 3), passes(WORD_REST[0]), f"{label}-last-word.png", rect,
                               "the match's last word", until=passes(WORD_REST[1]))
        # The loser's close-up while the weight falls or once it has landed,
        # and the winner's among the confetti.
        loser = self.shot_while(process, start, lambda line: phase(6, 3)(line) or phase(6, 4)(line),
                                passes(LOSER_SECONDS), f"{label}-loser.png", rect, "the loser's close-up")
        winner = self.shot_while(process, start, phase(6, 5), passes(WINNER_SECONDS), f"{label}-winner.png", rect,
                                 "the celebration")
        self.assert_court_seen(won, f"the game won on court {court}")
        self.assert_court_seen(loser, f"the loser's close-up on court {court}")
        self.assert_court_seen(winner, f"the winner's close-up on court {court}")
        # The last word names no winner: it reads the language's word for
        # the match's end.
        self.assert_word_reads(word, rect, language_text(LAST_WORD, language), "the match's last word")

        kzwine.wait_for(lambda: self.on(MENU) or process.poll() is not None, 120, "the main menu after the match")
        self.assertIsNone(process.poll(), "the game ended after the match")

    def play_court(self, court, language):
        game = self.game_folder()
        data = game / "data"
        for name in ("FEDATA.TAD", "STATUS.TAD"):
            (data / name).unlink(missing_ok=True)
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        settings = self.prefix.install(kzwine.program("settings"), "kzharness/kzsettings.exe")
        chosen = ["--language", str(language)]
        # Courts 1 to `court` open: the court selection opens on the last
        # open court, the one wanted, so no key races its countdown (a key
        # that reached the game after the countdown had chosen court 1 led
        # into that court's match).
        made = self.prefix.run([settings, "30", "1", *chosen, str(court)], cwd=game, timeout=120)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)

        self.prefix.env["KZ_TEST_CPU0"] = "1"
        process, _ = self.start_game(game)
        self.wait_title(process)
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        self.press(LEFT, at(6, 1, players=1), "one player", ready=at(6, 1, item=0))
        self.play_on(process, court, f"court{court}-{LANGUAGES[language]}", language)

        self.press(UP, at(6, 1, item=LAST_ITEM), "the menu's exit", ready=at(6, 1, item=0))
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=LAST_ITEM))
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
