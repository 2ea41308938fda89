"""What the game's scenarios share: a fresh prefix with a copy of the
generated game folder, the game started with its device dialog answered
(windowed 640 x 480) and on the test clock (KZ_FRAME_MS), keys sent to its
window with each step waiting on the trace (KZ_TRACE), the match's lines of
the trace, and screenshots of the game's client area, those of screens that
end by themselves taken while the game holds on them (KZ_HOLD)."""
import os
import re
import shutil
import sys
import time
from pathlib import Path

import kzwine

ROOT = Path(__file__).resolve().parents[4]
sys.path.insert(0, str(ROOT / "scripts" / "wine"))
import keydrive  # noqa: E402
import screenshot  # noqa: E402

# The native build's game folder; where it is missing, the Windows build of
# the content tool makes one. Both write the font picture the checkout
# carries: a game folder without it draws every word as a block.
NATIVE_FOLDER = ROOT / "build" / "native" / "gamefolder"
FONT = ROOT / "tools" / "content" / "fnt001.png"
DEVICE_DIALOG = "by the Kelzamar team"

from keydrive import BACKSPACE, DOWN, ESCAPE, LEFT, RETURN, RIGHT, UP, at  # noqa: E402,F401
TITLE = at(5, 1)
MENU = at(6, 1)

# The test clock: every pass of the game counts this many milliseconds, so
# each timed screen, countdown and phase lasts the same passes however slow
# the machine: passes(seconds) of them. A pass takes at least the frame
# limiter's 9 ms of real time, so on a quiet machine the game's time may
# run ahead of the real one, a little over twice as fast. No key races a
# countdown: the game holds on every selection for its key, and the
# screens keyed while it runs (the title, the menus, the story's) wait for
# theirs. A pass of 20 ms, a frame at 50 a second, plays a match in half
# the passes of one at 10, and Mesa draws each of them on the processor.
FRAME_MS = 20


# A hold for a key falls on the second pass in a row that reads keys (its
# line without " quiet"): a screen takes keys only once it has been drawn,
# and its first such pass may still act on its own (the court selection's
# first moves to the last open court), so the key pressed on the second is
# read by a screen that stands as the player sees it.
KEY_PASSES = 2


def passes(seconds):
    return round(seconds * 1000 / FRAME_MS)


# The most passes a wait for the game's progress allows, counted on the
# game's clock and not in seconds, which a load stretches: a game on a
# screen other than the one waited for keeps its trace growing, and fails
# its wait once they are up. A key's next screen comes within a wipe of a
# second or two; a whole match, from the court's presentation to the
# winner's celebration, within ten minutes of the game's time. The
# scenarios' longest are the tour's three games to win on a 30-second
# clock (five games at most, with their extra time and the pauses between
# them) and the delivery chain's story match, which the test clock plays
# out the same every time, 3-0 in under six minutes. Half an hour of
# passes took the game 22 minutes on two quiet cores: on a loaded machine
# a case would reach ctest's time first, with no word on where the game
# was.
KEY_LIMIT = passes(30)
MATCH_LIMIT = passes(600)

MATCH_LINE = re.compile(r"^pass (\d+) state 20 sub \d+ phase (\d+) (\d+) (?:word \d+ )?"
                        r"p0 (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) energy (-?\d+) won (\d+) "
                        r"p1 (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) energy (-?\d+) won (\d+)")


class MatchFrame:
    """One frame of a match as the trace has it."""

    def __init__(self, found):
        g = found.groups()
        self.pass_number = int(g[0])
        self.phase, self.sub = int(g[1]), int(g[2])
        self.pos = [tuple(float(v) for v in g[3:6]), tuple(float(v) for v in g[8:11])]
        self.energy = [int(g[6]), int(g[11])]
        self.won = [int(g[7]), int(g[12])]


def match_frames(lines):
    """The match's frames among trace lines."""
    frames = []
    for line in lines:
        found = MATCH_LINE.match(line)
        if found:
            frames.append(MatchFrame(found))
    return frames


def pass_number(line):
    """The pass a trace line was written in."""
    return keydrive.parse(line).number


def states(lines):
    """The front end's states in the order the trace shows them, each once
    per visit."""
    seen = []
    for parsed in map(keydrive.parse, lines):
        if parsed and (not seen or seen[-1] != parsed.state):
            seen.append(parsed.state)
    return seen


def phase(number, sub=None):
    """A test of a trace line: a match's frame in phase `number` (and
    sub-phase `sub`, when given)."""
    return at(20, phase=number if sub is None else (number, sub))


# The court's surfaces as the match lights them: grass with its mown
# stripes, clay, ice.
COURT_LOOKS = ((70, 160, 60), (85, 180, 72), (200, 100, 55), (192, 95, 52), (175, 215, 245), (165, 205, 240))
# The darkest shade of them a shot may show: the match lights the court's
# far end and the players' shadows darker. The match's black fade over the
# whole screen (its start's fade from black, the pause menu's) darkens
# every colour alike, so the court keeps its hue; a fade left standing
# part way (a start's fade that had stood at two thirds black through a
# whole game) shows no court.
COURT_SHADE = 0.5


def court_coloured(pixel):
    """The court surface of any of the three looks (a margin for the grain
    and the lighting), also under the match's fade: the look scaled by
    the pixel's shade of it, from COURT_SHADE to full."""
    for look in COURT_LOOKS:
        shade = min(sum(pixel) / sum(look), 1.0)
        if shade >= COURT_SHADE and all(abs(c - shade * l) <= 30 * shade for c, l in zip(pixel, look)):
            return True
    return False


def line_white(pixel):
    return min(pixel) >= 225


class Shot:
    """A screenshot's pixels inside the game's client area, every second
    pixel each way. `made` makes the picture of a grab (screenshot.grab)
    when it is first looked at, so that a shot of a brief moment is taken
    before any work on an earlier one."""

    def __init__(self, path, rect, made=None):
        self.path = path
        self.rect = rect
        self.made = made or (lambda: screenshot.capture(str(path)))
        self.picture_made = None
        self.pixels_read = None

    @property
    def picture(self):
        if self.picture_made is None:
            self.picture_made = self.made()
        return self.picture_made

    @property
    def pixels(self):
        if self.pixels_read is None:
            left, top, width, height = self.rect
            self.pixels_read = [pixel for pixel in (self.picture.pixel(x, y) for y in range(top, top + height, 2)
                                                    for x in range(left, left + width, 2)) if pixel is not None]
        return self.pixels_read

    def colours(self):
        return len(set(self.pixels))

    def share(self, test):
        """The part of the pixels for which test(pixel) holds."""
        return sum(1 for p in self.pixels if test(p)) / max(1, len(self.pixels))

    def count(self, test):
        return sum(1 for p in self.pixels if test(p))


def check_font(game, maker):
    """Refuses a game folder whose font is not the checkout's: its words
    could not be read on any screenshot."""
    font = game / "textures" / "fnt001.png"
    if not font.exists() or font.read_bytes() != FONT.read_bytes():
        how = "without the font" if not font.exists() else "with a font other than"
        raise AssertionError(f"{maker} made a game folder {how} {FONT}: every word would be a block. "
                             "Build this checkout's native kzgamefolder or win64 kzcontent-make again")


class GameCase(kzwine.ScenarioCase):
    """A scenario on the real game in C:\\Game of a fresh prefix."""

    # The hold plan's requests still to come, the plans written, the
    # trace's lines before the last, and the pass the game holds on and
    # the test of the lines it was held for.
    planned, plans, plan_since, holding, holding_on = [], 0, 0, None, None
    # The reader of trace_file's lines.
    trace_reader = None

    def trace(self):
        return self.trace_file.read_text(errors="replace") if self.trace_file.exists() else ""

    def lines(self):
        """The trace's whole lines (keydrive.TraceFile: read on from the
        last read, and from the start again once replaced)."""
        if self.trace_reader is None or self.trace_reader.path != self.trace_file:
            self.trace_reader = keydrive.TraceFile(self.trace_file)
        return self.trace_reader.lines()

    def tail_line(self):
        """The trace's last whole line of a pass, read from the file's end
        alone; None before there is one."""
        try:
            with open(self.trace_file, "rb") as trace:
                trace.seek(0, 2)
                trace.seek(max(0, trace.tell() - 4096))
                tail = trace.read().decode(errors="replace")
        except FileNotFoundError:
            return None
        return next((line for line in reversed(keydrive.whole_lines(tail)) if keydrive.parse(line)), None)

    def game_folder(self):
        """C:\\Game with the generated content and the trace file named."""
        game = self.prefix.drive_c("Game")
        if (NATIVE_FOLDER / "textures" / "fnt001.png").exists():
            shutil.copytree(NATIVE_FOLDER, game)
            maker = f"the native build's game folder ({NATIVE_FOLDER})"
        else:
            self.prefix.run([kzwine.program("content"), self.prefix.c_path("Game")], timeout=600, check=True)
            maker = f"the Windows content tool ({kzwine.program('content')})"
        check_font(game, maker)
        self.trace_file = game / "trace.txt"
        self.keep_on_failure(self.trace_file)
        self.prefix.env["KZ_TRACE"] = self.prefix.c_path("Game/trace.txt")
        self.prefix.env["KZ_FRAME_MS"] = str(FRAME_MS)
        self.hold_file = game / "hold.txt"
        self.prefix.env["KZ_HOLD"] = self.prefix.c_path("Game/hold.txt")
        self.sendkey = self.prefix.install(kzwine.program("sendkey"), "kzharness/kzsendkey.exe")
        # The prefix's first program starts its services: let a small one
        # wait for that, not the dialog helper's start.
        self.prefix.run([self.sendkey, "--rect"], timeout=300)
        return game

    def short_match_folder(self, *options):
        """game_folder() with the game installed as a new player has it (no
        settings or story status), then a 30-second clock and one game to
        win written by the game's own settings code (kzsettings, with
        `options` after those two)."""
        game = self.game_folder()
        for name in ("FEDATA.TAD", "STATUS.TAD"):
            (game / "data" / name).unlink(missing_ok=True)
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        settings = self.prefix.install(kzwine.program("settings"), "kzharness/kzsettings.exe")
        made = self.prefix.run([settings, "30", "1", *options], cwd=game, timeout=120)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        return game

    def start_game(self, game, name="Kelzamar.exe", rules=()):
        """The game (or the program that starts it) with the device dialog
        answered: windowed, 640 x 480. Returns the process and the dialog
        helper."""
        helper = kzwine.DialogHelper(self.prefix, ["--choose", DEVICE_DIALOG + "=1001:(Window)",
                                                   "--press", DEVICE_DIALOG + "=1"] + list(rules))
        self.keep_on_failure(helper.log)
        process = self.start_program([self.prefix.c_path("Game/" + name)], game)
        return process, helper

    def start_program(self, args, cwd):
        """prefix.start(args) through kzrun, so that the exit code is the
        program's own: Wine ends a program's Unix process with SIGKILL when
        the graphics libraries' clean-up keeps it a moment after its end,
        which reads -9 on a loaded machine."""
        return self.prefix.start([self.prefix.kzrun()] + list(args), cwd=cwd)

    def wait_title(self, process):
        try:
            kzwine.wait_for(lambda: self.seen(TITLE) or process.poll() is not None, 600, "the title screen")
        except AssertionError as e:
            raise AssertionError(f"{e}; Wine said: {self.prefix.wine_failures() or 'nothing of a failed start'}")
        self.assertTrue(self.seen(TITLE), f"the program ended before its title screen (exit {process.poll()}); "
                        f"Wine said: {self.prefix.wine_failures() or 'nothing of a failed start'}")

    def wait_trace(self, test, process, what, stall=300, limit=MATCH_LIMIT):
        """Waits for test() while the game runs and its trace grows, however
        long that takes on a busy machine: a match runs its passes on any
        machine, slowly on a loaded one. Fails when the game ends first,
        when `limit` passes go by without it (the game is elsewhere), or
        when its trace stands still for `stall` seconds (a hung game, or
        one held on a pass nobody lets go), with the screen the trace
        shows and its last lines."""
        size, moved, first = -1, time.monotonic(), None
        while not test():
            if process.poll() is not None:
                self.fail(f"the game ended before {what} (exit {process.returncode}){self.trace_end()}")
            last = self.tail_line()
            if last is not None:
                first = pass_number(last) if first is None else first
                # What came as the last line was read counts.
                if pass_number(last) - first >= limit and not test():
                    self.fail(f"{what} did not come within {limit} passes{self.trace_end()}")
            now = self.trace_file.stat().st_size if self.trace_file.exists() else 0
            if now != size:
                size, moved = now, time.monotonic()
            if time.monotonic() - moved >= stall:
                answer = self.held()
                self.fail(f"the game's trace stood still for {stall} s waiting for {what}"
                          + (f", the game's hold answering {answer}" if answer else "") + self.trace_end())
            time.sleep(0.5)

    def trace_end(self, count=12):
        """Where the game is, for a failure: the screen its trace shows and
        the trace's last lines."""
        lines = self.lines()
        if not lines:
            return "; the game wrote no trace"
        return (f"; the game is on \"{keydrive.screen(lines[-1])}\", its trace ending with:\n"
                + "\n".join(lines[-count:]))

    def seen(self, test, since=0):
        """Whether a trace line after the first `since` is one for which
        test(line) holds (keydrive.at)."""
        return any(test(line) for line in self.lines()[since:])

    def on(self, test):
        """Whether the trace's last whole line is one for which test(line)
        holds."""
        lines = self.lines()
        return bool(lines) and test(lines[-1])

    def send_key(self, how, key):
        """kzsendkey --down or --up, started again while the game runs as
        keydrive.run_sendkey says; when it finds no game window, says
        whether the game still runs and where its trace ended. A key let go
        after the game has closed its window (on its way out) is no fault."""
        process = getattr(self, "process", None)
        # Wine may take long to start a program on a loaded machine.
        sent, tries = keydrive.run_sendkey(lambda: self.prefix.run([self.sendkey, how, key], timeout=180),
                                           lambda: process is None or process.poll() is None)
        if sent.returncode == 0 or (sent.returncode == 1 and how == "--up"):
            return
        if sent.returncode == 1 and "no game window" in sent.stdout:
            state = "unknown" if process is None else ("running" if process.poll() is None
                                                       else f"ended with {process.returncode}")
            last = self.lines()[-1] if self.lines() else "no trace"
            self.fail(f"no game window for {how} {key} after {tries} tries: the game is {state}, "
                      f"its trace ends with \"{last}\"")
        self.fail(f"kzsendkey {how} {key} exited with {sent.returncode} after {tries} tries "
                  f"(2: the window never had the keyboard focus; 4: Wine took no key): {sent.stdout} {sent.stderr}")

    def key_down(self, key):
        self.send_key("--down", key)

    def key_up(self, key):
        self.send_key("--up", key)

    def driver(self, process=None, key_down=None):
        alive = (lambda: process.poll() is None) if process is not None else (lambda: True)
        return keydrive.KeyDriver(self.lines, key_down or self.key_down, self.key_up, alive,
                                  standing=lambda: self.held() is not None)

    def press(self, key, seen, what, ready, seconds=120):
        """Presses a key once the last line is one for which ready(line)
        holds (keydrive.py) and waits for a line after the press for which
        seen(line) holds."""
        try:
            self.driver().press(key, seen, what, ready=ready, seconds=seconds)
        except keydrive.KeyDriveError as e:
            self.fail(str(e))

    def choose_held(self, process, choices, then=()):
        """From the selection the game holds on (wait_held), a key for it
        and for each selection after it, each pressed while the game holds
        on its screen (press_held): no selection's countdown runs out
        before its key, and a key that does not make its choice fails the
        case. `choices` are (key, leads_to, what, following), the last
        without `following`: the key leads to lines for which
        leads_to(line) holds, and `following` is the next selection's
        screen, held on once it takes keys. `then`: the holds planned
        after the last choice."""
        *leading, (key, leads_to, what) = choices
        for step, leads, name, following in leading:
            held = keydrive.taking_keys(following)
            self.press_held(process, step, leads, name, then=[(held, KEY_PASSES)])
            self.wait_held(process, held, KEY_PASSES, f"the keys after {name}", limit=KEY_LIMIT)
        self.press_held(process, key, leads_to, what, then=list(then))

    def court_held(self, process, what, ready):
        """Return on the screen `ready` into the court selection (`what`),
        which the game holds on for its keys (choose_held)."""
        court = keydrive.taking_keys(at(13, 1))
        self.plan_shots((court, KEY_PASSES))
        self.press(RETURN, at(13, 1), what, ready=ready)
        self.wait_held(process, court, KEY_PASSES, f"{what}'s keys", limit=KEY_LIMIT)

    def to_presentation(self, process, second, ready):
        """Into the court selection from the screen `ready`, then on to
        the court's presentation (characters_held)."""
        self.court_held(process, "the court selection", ready)
        self.characters_held(process, second)

    def characters_held(self, process, second, then=()):
        """From the court selection the game holds on: the court taken, a
        character for each player (`second` names who chooses the other),
        to the court's presentation (choose_held); `then`: the holds
        planned after it."""
        self.choose_held(process, [(RETURN, at(12, 1), "the character selection", at(12, 1, choosing=0)),
                                   (RETURN, at(12, choosing=1), second, at(12, 1, choosing=1)),
                                   (RETURN, at(22), "the court's presentation")], then)

    def client_rect(self):
        """The game window's client rectangle on the screen (left, top,
        width, height); asked again as send_key does."""
        process = getattr(self, "process", None)
        rect, tries = keydrive.run_sendkey(lambda: self.prefix.run([self.sendkey, "--rect"], timeout=180),
                                           lambda: process is None or process.poll() is None)
        found = re.search(r"client-rect: (-?\d+) (-?\d+) (\d+) (\d+)", rect.stdout)
        if found is None:
            self.fail(f"kzsendkey --rect exited with {rect.returncode} after {tries} tries: "
                      f"{rect.stdout} {rect.stderr}")
        return tuple(int(v) for v in found.groups())

    def shot(self, name, rect=None):
        """A screenshot of the display kept in the output folder, cut to
        the game's client area (`rect` when it was asked for before, so
        that the picture follows a brief moment at once)."""
        rect = rect or self.client_rect()
        path = kzwine.output_dir() / name
        path.parent.mkdir(parents=True, exist_ok=True)
        return Shot(path, rect, screenshot.grab(path))

    def plan_shots(self, *requests):
        """The game's hold plan (KZ_HOLD) for the holds to come, in their
        order: each (shown, after) holds the game once `after` passes in a
        row have shown lines that shown(line) passes (keydrive.at,
        keydrive.either, keydrive.taking_keys, keydrive.unlike), for a
        shot (shot_while) or a key (press_held). Written before the action
        that leads to the first of them: the game counts from the plan on.
        A plan of none ends the last one's holds."""
        self.plans += 1
        text = f"# plan {self.plans}\n" + "".join(keydrive.hold_request(shown, after) + "\n"
                                                  for shown, after in requests)
        written = self.hold_file.with_name(self.hold_file.name + ".new")
        written.write_text(text)
        os.replace(written, self.hold_file)
        self.planned = [(shown, after, i) for i, (shown, after) in enumerate(requests)]
        self.plan_since = len(self.lines())

    def answer_file(self):
        """Where the game answers its hold plan."""
        return self.hold_file.with_name(self.hold_file.name + ".held")

    def held(self):
        """The game's answer to its hold plan: ("held", request, pass),
        ("refused", line) or None while it has none."""
        try:
            text = self.answer_file().read_text()
        except FileNotFoundError:
            return None
        if not text.endswith("\n"):
            return None
        words = text.split()
        return (words[0],) + tuple(int(w) for w in words[1:])

    def wait_held(self, process, shown, after, what, count=None, stall=300, limit=MATCH_LIMIT):
        """Waits for the game to hold on the planned (shown, after), its
        lines looked for among the trace's after the first `count` (those
        since the plan when None); a screen that ends without the hold
        fails the case, and so does a hold that has not come within `limit`
        passes (wait_trace). Answers the held pass's line and the pass of
        the first of its lines; the game stands still until release()."""
        request = next((i for s, a, i in self.planned if s is shown and a == after), None)
        self.assertIsNotNone(request, f"{what} was not planned (plan_shots) before the action leading to it")
        self.planned = [p for p in self.planned if p[2] > request]
        count = self.plan_since if count is None else count

        def first_index():
            lines = self.lines()
            return lines, next((i for i in range(count, len(lines)) if shown(lines[i])), None)

        # A screen the game showed and left without holding on it.
        left = []

        def answered_or_left():
            if self.held() is not None:
                return True
            lines, first = first_index()
            gone = None if first is None else next((line for line in lines[first:] if not shown(line)), None)
            if gone is not None:
                left.append(gone)
            return gone is not None
        self.wait_trace(answered_or_left, process, f"the game to hold on {what}", stall, limit)
        if left:
            self.fail(f"{what} ended without the game holding on it: \"{keydrive.screen(left[0])}\" "
                      f"followed it from pass {pass_number(left[0])}")
        answer = self.held()
        self.assertEqual(answer[0], "held", f"the game refused its hold plan: {answer}: "
                         f"{self.hold_file.read_text()!r}")
        self.assertEqual(answer[1], request, f"the game held on request {answer[1]}, not on {what}'s")
        self.holding, self.holding_on = answer[2], shown
        lines, first = first_index()
        line = next((line for line in reversed(lines) if keydrive.parse(line) and pass_number(line) == answer[2]),
                    None)
        self.assertTrue(line is not None and shown(line), f"the game held for {what} on \"{line}\"")
        self.assertIsNotNone(first)
        return line, pass_number(lines[first])

    def wait_press_read(self, process, key, up=(), stall=300):
        """While the game holds: waits until its keyboard has `key` down
        where the held pass's poll read it up, and each key of `up` up, as
        the hold's ".keys" file says: the next poll then reads the press.
        A key Wine has not handed to the game's input yet would otherwise
        reach it on a pass of Wine's choosing."""
        def code(k):
            value = int(k, 16)
            return 0x80 | (value & 0xFF) if value >> 8 == 0xE0 else value
        keys = self.hold_file.with_name(self.hold_file.name + ".keys")

        def ready():
            try:
                lines = keys.read_text().split("\n")
            except FileNotFoundError:
                return False
            if len(lines) < 3 or not lines[0].startswith("polled") or not lines[1].startswith("now"):
                return False
            polled, now = (set(int(c) for c in line.split()[1:]) for line in lines[:2])
            return code(key) not in polled and code(key) in now and not now & {code(k) for k in up}
        self.wait_trace(ready, process, f"the game's keyboard to have {key} down", stall)

    def release(self):
        """Lets the game go on from its hold."""
        self.assertIsNotNone(self.holding, "the game was let go of a hold it was not on")
        self.answer_file().unlink()
        self.holding = None

    def shot_while(self, process, count, shown, after, name, rect, what, until=None, keep=False):
        """A screenshot of what ends by itself (a timed screen, a match's
        phase) taken while the game holds on it (wait_held): its pass
        `after` (and, with `until`, no later than its pass `until`), which
        plan_shots must have planned. The game draws that pass as it comes
        to the hold and stands still until the shot is taken, which waits
        for the display to show the game's picture (held_screen): the shot
        shows that pass however slowly the machine runs. With `keep` the
        game stays held for press_held."""
        line, first = self.wait_held(process, shown, after, what, count)
        if until is not None:
            self.assertLessEqual(pass_number(line), first + until,
                                 f"{what} was held on pass {pass_number(line)}, past its pass {until}")
        path = kzwine.output_dir() / name
        path.parent.mkdir(parents=True, exist_ok=True)
        screen = self.held_screen(path, rect, what)
        if not keep:
            self.release()
        return Shot(path, rect, lambda: screen)

    def held_picture(self, what):
        """The pixels the game read back from the picture of the pass it
        holds on: [(x, y, (red, green, blue))] in its client area."""
        try:
            words = self.hold_file.with_name(self.hold_file.name + ".picture").read_text().split("\n")
        except FileNotFoundError:
            words = ["nothing"]
        self.assertTrue(words[0].startswith("picture "), f"the game read back no picture of {what}: {words[0]!r}")
        sample = []
        for line in words[1:]:
            if line:
                x, y, red, green, blue = (int(v) for v in line.split())
                sample.append((x, y, (red, green, blue)))
        self.assertTrue(sample, f"the game's picture of {what} has no pixels")
        return sample

    def held_screen(self, path, rect, what, stall=300):
        """The display's picture in `path` once it shows the pass the game
        holds on: the game drew it as it came to the hold, and the display
        shows it once Wine and the X server are through with it, sooner or
        later on a loaded machine. Its pixels must match those the game
        read back (held_picture), every one; a display that still shows
        another picture after `stall` seconds fails the case."""
        sample = self.held_picture(what)
        end = time.monotonic() + stall
        grabs = 0
        while True:
            screen = screenshot.grab(path)()
            grabs += 1
            wrong = [(x, y, want, screen.pixel(rect[0] + x, rect[1] + y)) for x, y, want in sample
                     if screen.pixel(rect[0] + x, rect[1] + y) != want]
            if not wrong:
                if grabs > 1:
                    print(f"held picture: the display showed {what} at its grab {grabs}", flush=True)
                return screen
            if time.monotonic() >= end:
                self.fail(f"the display never showed the pass the game holds on for {what}: {len(wrong)} of "
                          f"{len(sample)} pixels differ from the game's picture, such as at {wrong[:3]} ({path})")
            time.sleep(0.25)

    def press_held(self, process, key, seen, what, then=None, seconds=120):
        """A key for the screen the game holds on (a shot kept, or
        wait_held on a planned keydrive.taking_keys screen): pressed while
        the game stands still, so that no countdown of the screen runs out
        before it, then the game let go, which reads it on its next poll;
        let go once a line after the hold shows seen(line) (by default one
        whose screen is not the held one's; keydrive's hold: a key read and
        not acted on fails). `then`, when given, is
        the plan of the holds after it, written before the game goes on."""
        self.assertIsNotNone(self.holding, f"the game holds on no screen for {what}")
        # The game sees a press when one poll finds the key up and the next
        # down: a key let go as the game came to its hold (the last press
        # of this one, say) reaches it only once it goes on. It takes two
        # passes, held after each, before the key goes down, and what was
        # planned after comes after them.
        shown = self.holding_on
        self.plan_shots((shown, 1), (shown, 1), *[(s, a) for s, a, _ in self.planned])
        for _ in range(2):
            self.release()
            self.wait_held(process, shown, 1, f"a pass before {what}", limit=KEY_LIMIT)
        start = len(self.lines())
        if seen is None:
            held_screen = keydrive.screen(self.lines()[-1])
            seen = lambda line: keydrive.screen(line) != held_screen  # noqa: E731

        def down(k):
            self.key_down(k)
            if then is not None:
                self.plan_shots(*then)
            self.release()
        done = lambda: any(seen(line) for line in self.lines()[start:])  # noqa: E731
        try:
            self.driver(process, key_down=down).hold(key, done, seconds=seconds, again=False)
        except keydrive.KeyDriveError as e:
            self.fail(f"{what}: {e}")
        self.assertTrue(done(), f"{what}: the game never showed it after {key}; it is on "
                        f"\"{keydrive.screen(self.lines()[-1])}\"")

    def shot_until(self, name, looks_right, seconds=120, rect=None):
        """Screenshots until looks_right(shot) holds (the wipe or the
        camera may still be on its way on a loaded machine); the last one."""
        return screenshot.shoot_until(lambda: self.shot(name, rect), looks_right, seconds, every=1.0)

    def assert_not_blank(self, shot, what):
        self.assertGreater(shot.colours(), 16, f"{what} is blank or one colour ({shot.path})")
