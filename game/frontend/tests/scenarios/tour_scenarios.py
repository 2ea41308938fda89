"""A tour of the game's screens: for each of the six languages (written
into the settings file by the game's own settings code), a case in a
prefix of its own starts the game and walks the title, the main menu, the
gallery (on its first card, a locked character and the go-to item), the
options, the controls (of both players), the credits, the court and
character selections and the closing splash, and switches the title to the
next language and back; one more case plays a free match between two
computer players through a game won, the next game's countdown and the
match won. Every
screen is shot once its wipe has opened and its pictures have come to rest,
counted in passes of the trace, which the test clock makes the same on any
machine: the wipe opens in a third of a second and a picture slides in
half a second. The shots of each case are put together into a contact
sheet for a person to look at. The cases are independent, so ctest runs
each as a test of its own, side by side."""
import subprocess
import time

import gamerun
import keydrive
import kzwine
from gamerun import BACKSPACE, DOWN, KEY_PASSES, LEFT, MENU, RETURN, RIGHT, TITLE, UP, at, passes, phase

LANGUAGES = ["english", "french", "german", "italian", "spanish", "dutch"]
# Passes after a screen's first input pass: the wipe is open (a third of a
# second) and the fades, slides and growths of its pictures (half a second
# at most, counted only in the passes that draw them, under Wine one pass
# in four or five) have ended; the selections' countdowns run ten seconds.
SETTLE_PASSES = passes(4.0)
# The versus screen's: its pictures slide and turn in for half a second
# of the two seconds it shows, moving on only in the passes that draw them
# (a pass with a window message to handle draws nothing): shot late in its
# two seconds, when they have come to rest on any display.
VERSUS_PASSES = passes(1.75)
# A word that floats over a match grows and fades in for half a second, in
# the passes that draw it, and starts to fade out when its first second
# is up: shot from late in that second on, while its phase lasts (a
# narrower window would leave the verdict to the machine's load).
WORD_PASSES = passes(0.85)
# The credits' last page: shot late in its three seconds.
LAST_PAGE_PASSES = passes(2.9)
# The closing splash's own time.
SPLASH_PASSES = passes(10.0)
# The menu's items that the tour opens, and their count.
GALLERY, OPTIONS, CONTROLS, CREDITS, EXIT = 2, 3, 4, 5, 6
MENU_ITEMS = 7


def last_pass(lines):
    for parsed in map(keydrive.parse, reversed(lines)):
        if parsed:
            return parsed.number
    return 0


class Tour(gamerun.GameCase):

    def last_line(self):
        """The trace's last whole line (the game may be writing the next)."""
        whole = self.lines()
        return whole[-1] if whole else ""

    def menu_item(self):
        return keydrive.parse(self.last_line()).fields["item"][0] if self.on(MENU) else None

    def to_item(self, item):
        """The menu's highlight moved to `item`, a press at a time, each
        sent when the menu shows the item before it."""
        kzwine.wait_for(lambda: self.menu_item() is not None, kzwine.LOADED_WAIT, "the main menu")
        for _ in range(MENU_ITEMS):
            now = self.menu_item()
            self.assertIsNotNone(now, "the main menu")
            if now == item:
                break
            down = (item - now) % MENU_ITEMS
            key, after = (DOWN, (now + 1) % MENU_ITEMS) if down <= MENU_ITEMS - down else (UP, (now - 1) % MENU_ITEMS)
            self.press(key, at(6, 1, item=after), f"menu item {after}", ready=at(6, 1, item=now))
            kzwine.wait_for(lambda: self.menu_item() is not None, kzwine.LOADED_WAIT, "the main menu")
        self.assertEqual(self.menu_item(), item)
        self.mark = len(self.lines())

    def screen(self, keys, shown, name, what, ready=None, item=None, until=None, later=(), keep=False):
        """The menu's item when given, keys pressed on the screen `ready`
        (each waited on until the trace moves on), or the one key for the
        screen the game holds on (a shot kept: press_held), then the
        screen whose lines shown(line) tells shot once it has settled
        (timed_shot, with `keep`); the shots planned with it are `later`'s
        (shown, after). Answers the number of lines before the screen's
        first."""
        if item is not None:
            self.to_item(item)
            ready = at(6, 1, item=item)
        since = self.mark
        plan = [(shown, SETTLE_PASSES), *later]
        if self.holding is not None:
            self.assertEqual(len(keys), 1, f"one key for the held screen before {what}")
            self.press_held(self.process, keys[0], None, f"the key for {what}", then=plan)
            self.mark = len(self.lines())
        else:
            self.plan_shots(*plan)
            for key in keys:
                self.step(key, ready)
        return self.timed_shot(since, shown, name, what, until=until, keep=keep)

    def timed_shot(self, since, shown, name, what, after=SETTLE_PASSES, until=None, keep=False):
        """A screen or a match's phase that plan_shots planned, shot while
        the game holds on its pass `after` (gamerun.shot_while), looked for
        among the lines after the first `since`. Answers the number of
        lines before its first, where the next such screen is looked for."""
        if self.rect is None:
            self.rect = self.client_rect()
        shot = self.shot_while(self.process, since, shown, after, f"{self.label}-{name}.png", self.rect, what,
                               until=until, keep=keep)
        # Looked at once the case's last is taken: the next screen may
        # follow at once.
        self.taken.append((shot, f"{what} in {LANGUAGES[self.language]}"))
        self.mark = len(self.lines())
        lines = self.lines()
        return next(i for i in range(since, len(lines)) if shown(lines[i]))

    def assert_ended_by_key(self, lines, key, own_passes, what):
        """`lines` begin with a screen's first, whose sub-state 1 lasts
        `own_passes` by its own time: the trace shows it left on the pass
        that read `key`, well before its time was up."""
        first = keydrive.parse(lines[0])
        left = next((parsed for parsed in map(keydrive.parse, lines)
                     if parsed and (parsed.state, parsed.sub) != (first.state, 1)), None)
        self.assertIsNotNone(left, f"the trace never shows {what} ending")
        self.assertIn(keydrive.key_code(key), left.keys,
                      f"{what} ended on pass {left.number} (\"{keydrive.screen_of(left)}\") without reading {key}")
        self.assertLess(left.number - first.number, own_passes,
                        f"{what} ended on pass {left.number}, {left.number - first.number} passes after its first: "
                        f"by its own time")

    def keep(self, shot, what):
        """A screenshot cut to the game's client area, kept for the sheet."""
        self.assert_not_blank(shot, what)
        left, top, width, height = self.rect
        cut = subprocess.run(["mogrify", "-crop", f"{width}x{height}+{left}+{top}", "+repage", str(shot.path)],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(cut.returncode, 0, cut.stderr)
        self.shots.append(shot.path)

    def step(self, key, ready):
        """One key, sent when the trace shows the screen `ready` and held
        until the trace moves on (gamerun.press)."""
        self.press(key, lambda line: True, "the key's effect", ready=ready)
        self.mark = len(self.lines())

    def back_to_menu(self, ready):
        self.press(BACKSPACE, MENU, "the main menu", ready=ready)
        self.mark = len(self.lines())

    def sheet(self, label):
        """The run's shots side by side, named."""
        out = kzwine.output_dir() / f"sheet-{label}.png"
        font = subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans"], capture_output=True, text=True).stdout
        made = subprocess.run(["montage", "-font", font, "-label", "%t", *[str(p) for p in self.shots], "-tile", "4x",
                               "-geometry", "640x480+4+4", "-pointsize", "14", str(out)],
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(made.returncode, 0, made.stderr)

    def run_language(self, language, match):
        """The game started in `language`: the title and the main menu, then
        the match when `match` is set, else every other front-end screen,
        and the closing splash to the program's end."""
        game = self.game_folder()
        for name in ("FEDATA.TAD", "STATUS.TAD"):
            (game / "data" / name).unlink(missing_ok=True)
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        self.settings = self.prefix.install(kzwine.program("settings"), "kzharness/kzsettings.exe")
        self.prefix.env["KZ_TEST_CPU0"] = "1"
        started = time.monotonic()
        self.language = language
        self.label = "match" if match else f"{language:02d}-{LANGUAGES[language]}"
        self.shots = []
        self.taken = []
        # The match takes three games, so that one game ends between games.
        made = self.prefix.run([self.settings, "30", "3" if match else "1", "--default-keys", "--language",
                                str(language)], cwd=game, timeout=120)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        self.process, _ = self.start_game(game)
        self.mark = 0
        self.rect = None
        self.wait_title(self.process)
        self.screen([], TITLE, "title", "the title screen")
        if not match:
            self.next_language_title()
        self.screen([RETURN], MENU, "menu", "the main menu", ready=TITLE)
        if match:
            self.play_match()
        else:
            self.screen([RETURN], at(14, 1), "gallery", "the gallery", item=GALLERY)
            # Down twice: card 4, the first character the story frees; twice
            # more: the list scrolled to the go-to item on card 4.
            self.screen([DOWN, DOWN], at(14, 1, card=4, top=0), "gallery-locked",
                        "the gallery on a locked character", ready=at(14, 1))
            self.screen([DOWN, DOWN], at(14, 1, card=4, top=4), "gallery-goto", "the gallery on the go-to item",
                        ready=at(14, 1))
            self.back_to_menu(at(14, 1))
            self.screen([RETURN], at(16, 1), "options", "the match options", item=OPTIONS)
            self.back_to_menu(at(16, 1))
            self.screen([RETURN], at(17, 1), "controls", "the controls", item=CONTROLS)
            self.screen([RIGHT], at(17, 1, player=1), "controls-player2", "the second player's controls",
                        ready=at(17, 1, player=0))
            self.back_to_menu(at(17, 1))
            # A page turns every three seconds, sliding in for half a
            # second of the passes that draw it, one in four or five under
            # Wine: the last is shot in its last passes before it turns
            # (some 150 of 20 ms), when the most of them have drawn it.
            last_page = at(18, 1, page=3)
            self.screen([RETURN], at(18, 1), "credits", "the credits", item=CREDITS,
                        later=[(last_page, LAST_PAGE_PASSES)])
            self.timed_shot(self.mark, last_page, "credits-last", "the credits' last page", after=LAST_PAGE_PASSES)
            self.back_to_menu(at(18, 1))
            # The selections choose by themselves once their countdowns run
            # out: the game holds on each for its shot and its key.
            court_keys = keydrive.taking_keys(at(13, 1))
            self.screen([RETURN], at(13, 1), "court", "the court selection", ready=at(6, 1, item=0), keep=True)
            self.screen([RETURN], at(12, 1), "character", "the character selection", keep=True)
            self.press_held(self.process, BACKSPACE, at(13, 1), "back to the court selection",
                            then=[(court_keys, KEY_PASSES)])
            self.wait_held(self.process, court_keys, KEY_PASSES, "the court selection's keys")
            self.press_held(self.process, BACKSPACE, MENU, "the main menu")
            self.mark = len(self.lines())
        # The splash ends the program after ten seconds, or at a Return
        # pressed after its first second: pressed while the game holds on
        # it, so that its own time cannot end it first.
        since = self.screen([RETURN], at(23, 1), "splash", "the closing splash", item=EXIT, until=passes(9.0),
                            keep=True)
        self.press_held(self.process, RETURN, at(23, 2), "Return on the closing splash")
        kzwine.wait_for(lambda: self.process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
        self.assert_ended_by_key(self.lines()[since:], RETURN, SPLASH_PASSES, "the closing splash")
        self.assertEqual(self.process.returncode, 0)
        for shot, what in self.taken:
            self.keep(shot, what)
        self.sheet(self.label)
        print(f"{LANGUAGES[language]}{' match' if match else ''}: {time.monotonic() - started:.0f} s", flush=True)

    def next_language_title(self):
        """The title switched to the next language and shot once settled
        (its texts and the legend's lines in that language), then switched
        back for the rest of the tour."""
        other = (self.language + 1) % len(LANGUAGES)
        self.screen([RIGHT], at(5, 1, language=other), "title-next-language",
                    f"the title switched from {LANGUAGES[self.language]} to {LANGUAGES[other]}", ready=TITLE)
        self.press(LEFT, at(5, language=self.language), f"the title back in {LANGUAGES[self.language]}",
                   ready=TITLE)
        self.mark = len(self.lines())

    def play_match(self):
        """One player against the computer, both driven by the computer: the
        court, the characters, the presentation, the versus screen, play, a
        game won and the match won, back to the menu."""
        self.press(LEFT, at(6, 1, players=1), "one player", ready=at(6, 1, item=0))
        self.mark = len(self.lines())
        # The selections choose by themselves once their countdowns run
        # out: the game holds on each for its shot and its key.
        self.screen([RETURN], at(13, 1), "court", "the court selection", ready=at(6, 1, item=0, players=1),
                    keep=True)
        since = self.screen([RETURN], at(12, 1), "character", "the character selection", keep=True)
        # From here on every screen and phase ends by itself: each is held
        # for its shot. The game's word at rest; the match's follows soon
        # after when one game wins it. The next game's countdown: the
        # clock shows the time it was set to.
        shots = [(at(22, 1), SETTLE_PASSES, "presentation", "the court's presentation"),
                 (at(19, 1), VERSUS_PASSES, "versus", "the versus screen"),
                 (phase(1), SETTLE_PASSES, "in-play", "the match in play"),
                 (keydrive.either(phase(4), phase(5)), WORD_PASSES, "game-won", "a game won"),
                 (phase(0, 1), passes(0.3), "next-game", "the next game's countdown"),
                 (phase(6, 3), WORD_PASSES, "match-won", "the match won"),
                 (phase(6, 5), passes(2.0), "celebration", "the winner's celebration")]
        self.choose_held(self.process, [(RETURN, at(12, choosing=1), "the second player's character",
                                         at(12, 1, choosing=1)),
                                        (RETURN, at(22), "the court's presentation")],
                         then=[(shown, after) for shown, after, _, _ in shots])
        for shown, after, name, what in shots:
            since = self.timed_shot(since, shown, name, what, after=after)
        self.mark = len(self.lines())
        kzwine.wait_for(lambda: self.on(MENU) or self.process.poll() is not None, kzwine.LOADED_WAIT,
                        "the main menu after the match")
        self.assertIsNone(self.process.poll(), "the game ended after the match")
        self.mark = len(self.lines())

    def test_a_match(self):
        self.run_language(0, match=True)


def screens_case(language):
    def case(self):
        self.run_language(language, match=False)
    case.__doc__ = f"Every front-end screen in {LANGUAGES[language]}."
    return case


for number, language_name in enumerate(LANGUAGES):
    setattr(Tour, f"test_screens_in_{language_name}", screens_case(number))
