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
counted in passes of the trace: a pass takes at least the frame limiter's
9 ms of frame time, the wipe opens in a third of a second and a picture
slides in half a second. The shots of each case are put together into a
contact sheet for a person to look at. The cases are independent, so
ctest runs each as a test of its own, side by side."""
import re
import subprocess
import time

import gamerun
import keydrive
import kzwine
from gamerun import BACKSPACE, DOWN, LEFT, MENU, RETURN, RIGHT, TITLE, UP

LANGUAGES = ["english", "french", "german", "italian", "spanish", "dutch"]
# Passes after a screen's first input pass: the wipe is open (at most 37
# passes) and the fades, slides and growths of its pictures (half a second
# at most, at most 56 passes) have ended.
SETTLE_PASSES = 100
# The versus screen's: its pictures slide and turn in once the wipe is open,
# and are at rest some 130 passes after it begins, of the two seconds it shows.
VERSUS_PASSES = 160
# The menu's items that the tour opens, and their count.
GALLERY, OPTIONS, CONTROLS, CREDITS, EXIT = 2, 3, 4, 5, 6
MENU_ITEMS = 7


def last_pass(lines):
    for line in reversed(lines):
        if line.startswith("pass "):
            return int(line.split()[1])
    return 0


class Tour(gamerun.GameCase):

    def settle_after(self, text, what, since=None, seconds=60):
        """Waits for a trace line holding `text` after the first `since`
        lines (the mark when not given), then for SETTLE_PASSES more passes.
        Answers the number of lines before that line."""
        since = self.mark if since is None else since
        kzwine.wait_for(lambda: any(text in line for line in self.lines()[since:]), seconds, what)
        lines = self.lines()
        first = next(i for i in range(since, len(lines)) if text in lines[i])
        start = last_pass([lines[first]])
        kzwine.wait_for(lambda: last_pass(self.lines()) >= start + SETTLE_PASSES
                        or self.process.poll() is not None, seconds, what + " settled")
        self.mark = len(self.lines())
        return first

    def last_line(self):
        """The trace's last whole line (the game may be writing the next)."""
        whole = self.lines()
        return whole[-1] if whole else ""

    def menu_item(self):
        found = re.search(r"state 6 sub 1 item (\d+)", self.last_line())
        return int(found.group(1)) if found else None

    def to_item(self, item):
        """The menu's highlight moved to `item`, a press at a time, each
        sent when the menu shows the item before it."""
        kzwine.wait_for(lambda: self.menu_item() is not None, 60, "the main menu")
        for _ in range(MENU_ITEMS):
            now = self.menu_item()
            self.assertIsNotNone(now, "the main menu")
            if now == item:
                break
            down = (item - now) % MENU_ITEMS
            key, after = (DOWN, (now + 1) % MENU_ITEMS) if down <= MENU_ITEMS - down else (UP, (now - 1) % MENU_ITEMS)
            self.press_to(key, f"{MENU} item {after}", f"menu item {after}", ready=f"{MENU} item {now}")
            kzwine.wait_for(lambda: self.menu_item() is not None, 60, "the main menu")
        self.assertEqual(self.menu_item(), item)
        self.mark = len(self.lines())

    def screen(self, keys, text, name, what, item=None):
        """The menu's item when given, keys (each waited on until the trace
        moves on), then the screen holding `text` shot once it has
        settled. The screen is looked for among the lines since the first
        key: on a loaded machine a key's own steps may end after a screen
        with a countdown has shown and chosen. Answers the number of lines
        before the screen's first."""
        if item is not None:
            self.to_item(item)
        since = self.mark
        for key in keys:
            self.step(key)
        first = self.settle_after(text, what, since)
        self.keep_shot(name, f"{what} in {LANGUAGES[self.language]}")
        return first

    def keep_shot(self, name, what):
        """A screenshot of the game as it is now, kept for the sheet."""
        if self.rect is None:
            self.rect = self.client_rect()
        # On a loaded machine the display may still show an earlier frame
        # (the opening's logo under the title): look again, bounded.
        path = f"{self.label}-{name}.png"
        self.keep(self.shot_until(path, lambda shot: shot.colours() > 16, 60, self.rect), what)

    def timed_shot(self, since, shown, name, what, passes=SETTLE_PASSES):
        """A screen or a match's phase that ends by itself, shot while the
        trace shows it (gamerun.shot_while): on a loaded machine it may run
        fewer passes than it takes to settle, or be over before the last
        screen's shot is done, so it is looked for among the lines after the
        first `since`, not after the last shot. Answers the number of lines
        before its first, where the next such screen is looked for."""
        if self.rect is None:
            self.rect = self.client_rect()
        shot = self.shot_while(self.process, since, shown, passes, f"{self.label}-{name}.png", self.rect, what)
        if shot is not None:
            self.keep(shot, f"{what} in {LANGUAGES[self.language]}")
        self.mark = len(self.lines())
        lines = self.lines()
        return next(i for i in range(since, len(lines)) if shown(lines[i]))

    def keep(self, shot, what):
        """A screenshot cut to the game's client area, kept for the sheet."""
        self.assert_not_blank(shot, what)
        left, top, width, height = self.rect
        cut = subprocess.run(["mogrify", "-crop", f"{width}x{height}+{left}+{top}", "+repage", str(shot.path)],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(cut.returncode, 0, cut.stderr)
        self.shots.append(shot.path)

    def step(self, key, ready=" sub 1"):
        """One key, sent when the trace shows a screen that takes it and
        held until the trace moves on (gamerun.press)."""
        self.press(key, lambda lines: True, "the key's effect", ready=ready)
        self.mark = len(self.lines())

    def press_until(self, key, text, what, ready, since, most=3, other=None):
        """The key pressed on the screen `ready` names until a trace line
        holding `text` (or `other`, when given) follows the first `since`
        lines: the selection screens' countdown may have chosen for a player
        already, so it can take a press more or less. Answers the text
        seen."""
        start = since

        def found():
            return next((t for line in self.lines()[start:] for t in (text, other) if t and t in line), None)

        def seen():
            return found() is not None
        for _ in range(most):
            if seen():
                break
            # The next press only once the screen takes keys again, and
            # none once the screen has moved on.
            kzwine.wait_for(lambda: seen() or (ready in keydrive.screen(self.last_line())
                                               and keydrive.takes_keys(self.last_line())), 120, what)
            if seen():
                break
            self.step(key, ready=ready)
        kzwine.wait_for(seen, 120, what)
        self.mark = len(self.lines())
        return found()

    def back_to_menu(self):
        self.press(BACKSPACE, lambda lines: any(MENU in line for line in lines), "the main menu")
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
        self.screen([RETURN], MENU, "menu", "the main menu")
        if match:
            self.play_match()
        else:
            self.screen([RETURN], "state 14 sub 1", "gallery", "the gallery", item=GALLERY)
            # Down twice: card 4, the first character the story frees; twice
            # more: the list scrolled to the go-to item on card 4.
            self.screen([DOWN, DOWN], "state 14 sub 1 card 4 top 0", "gallery-locked",
                        "the gallery on a locked character")
            self.screen([DOWN, DOWN], "state 14 sub 1 card 4 top 4", "gallery-goto", "the gallery on the go-to item")
            self.back_to_menu()
            self.screen([RETURN], "state 16 sub 1", "options", "the match options", item=OPTIONS)
            self.back_to_menu()
            self.screen([RETURN], "state 17 sub 1", "controls", "the controls", item=CONTROLS)
            self.screen([RIGHT], "state 17 sub 1 player 1", "controls-player2", "the second player's controls")
            self.back_to_menu()
            self.screen([RETURN], "state 18 sub 1", "credits", "the credits", item=CREDITS)
            # A page turns every three seconds, the last one every twelve.
            self.timed_shot(self.mark, lambda line: "state 18 sub 1 page 3" in line, "credits-last",
                            "the credits' last page")
            self.back_to_menu()
            self.screen([RETURN], "state 13 sub 1", "court", "the court selection")
            character = self.screen([RETURN], "state 12 sub 1", "character", "the character selection")
            if self.press_until(BACKSPACE, "state 13 sub 1", "back to the court selection", ready="state 12 sub 1",
                                since=character, other="state 22") == "state 22":
                # On a loaded machine the countdown may run out while the
                # screen settles and choose the character: the short match
                # of the settings is played out, and the menu follows.
                kzwine.wait_for(lambda: MENU in self.last_line() or self.process.poll() is not None, 900,
                                "the main menu after the match the countdown started")
                self.assertIsNone(self.process.poll(), "the game ended after the match")
                self.mark = len(self.lines())
            else:
                self.back_to_menu()
        self.screen([RETURN], "state 23 sub 1", "splash", "the closing splash", item=EXIT)
        # Return ends the splash early; it ends by itself in any case.
        self.prefix.run([self.sendkey, RETURN, "300"], timeout=60)
        kzwine.wait_for(lambda: self.process.poll() is not None, 120, "the program's end")
        self.assertEqual(self.process.returncode, 0)
        self.sheet(self.label)
        print(f"{LANGUAGES[language]}{' match' if match else ''}: {time.monotonic() - started:.0f} s", flush=True)

    def next_language_title(self):
        """The title switched to the next language and shot once settled
        (its texts and the legend's lines in that language), then switched
        back for the rest of the tour."""
        other = (self.language + 1) % len(LANGUAGES)
        self.press_to(RIGHT, f"language {other}", f"the title in {LANGUAGES[other]}", ready=TITLE)
        self.settle_after(f"language {other}", f"the title in {LANGUAGES[other]}")
        self.keep_shot("title-next-language", f"the title switched from {LANGUAGES[self.language]} "
                       f"to {LANGUAGES[other]}")
        self.press_to(LEFT, f"language {self.language}", f"the title back in {LANGUAGES[self.language]}", ready=TITLE)
        self.mark = len(self.lines())

    def play_match(self):
        """One player against the computer, both driven by the computer: the
        court, the characters, the presentation, the versus screen, play, a
        game won and the match won, back to the menu."""
        self.press_to(LEFT, "players 1", "one player")
        self.mark = len(self.lines())
        self.screen([RETURN], "state 13 sub 1", "court", "the court selection")
        since = self.screen([RETURN], "state 12 sub 1", "character", "the character selection")
        self.press_until(RETURN, "state 22 sub", "the court's presentation", ready="state 12 sub 1", since=since)
        # From here on every screen and phase ends by itself.
        since = self.timed_shot(since, lambda line: "state 22 sub 1" in line, "presentation",
                                "the court's presentation")
        since = self.timed_shot(since, lambda line: "state 19 sub 1" in line, "versus", "the versus screen",
                                passes=VERSUS_PASSES)

        def phase(number, sub=None):
            def seen(line):
                found = gamerun.MATCH_LINE.match(line)
                return found is not None and int(found.group(2)) == number and (sub is None or int(found.group(3)) == sub)
            return seen

        since = self.timed_shot(since, phase(1), "in-play", "the match in play")
        # The game's word fades in over half a second; the match's follows
        # soon after when one game wins it.
        since = self.timed_shot(since, lambda line: phase(4)(line) or phase(5)(line), "game-won", "a game won",
                                passes=40)
        # The next game's countdown: the clock shows the time it was set to.
        since = self.timed_shot(since, phase(0, 1), "next-game", "the next game's countdown", passes=20)
        since = self.timed_shot(since, phase(6, 3), "match-won", "the match won")
        # The celebration may end a second after it began (the computer's
        # racket button).
        self.timed_shot(since, phase(6, 5), "celebration", "the winner's celebration")
        self.mark = len(self.lines())
        kzwine.wait_for(lambda: self.lines() and MENU in self.lines()[-1] or self.process.poll() is not None, 120,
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
