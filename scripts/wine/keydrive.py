"""Drives the game's front end by keys, each step read from the game's trace
(KZ_TRACE: one line a pass, "pass N state S sub U ...", see feloop.h).

A key goes to the game only when the trace shows the screen ready for it:
the last line's parsed state, sub-state and fields are the ones the step
expects (`at`) and menu keys are no longer ignored (no " quiet"). The key is
then held down until the trace shows the screen moved, however slow the
game's frames are on a loaded machine, and let go, and two more passes go by
before the next key, so that a poll sees it up between two presses; one key
per move, so no second press can land on the next screen.

The trace names each press the game read (" keys K ..."). A key the game
read and did not act on is the game's fault and fails the step. On a loaded
machine Wine now and then drops a key on its way to the game's input: a key
held down for many passes and seconds with no press of it in the trace is
let go and pressed again, a few times, and only then. Then the step waits
for the line the key leads to, and says which screen the game is on when it
is another.

The caller hands in how to read the trace's lines and how to press and let
go of a key; scripts/play's demo and the game's Wine scenarios share this.
"""
import functools
import os
import time

RETURN = "0x1C"
ESCAPE = "0x01"
BACKSPACE = "0x0E"
UP = "0xE048"
DOWN = "0xE050"
LEFT = "0xE04B"
RIGHT = "0xE04D"

# The input layer's codes of the extended keys kzsendkey sends (0xE0 and a
# scan code); a plain scan code is its code less 16.
_EXTENDED_KEYS = {0x48: 3, 0x50: 4, 0x4B: 1, 0x4D: 2}


def key_code(key):
    """The code the trace's " keys" names for a key kzsendkey sends."""
    code = int(key, 16)
    if code >> 8 == 0xE0:
        return _EXTENDED_KEYS[code & 0xFF]
    if not 1 <= code <= 83:
        raise ValueError(f"no input code for the key {key}")
    return code + 16


class KeyDriveError(Exception):
    """A step that did not happen; the text says what the trace showed."""


class TraceLine:
    """One line of the trace: `number` (the pass), `state`, `sub`, `fields`
    (each name with its numbers: "item" (3,), "phase" (6, 3), and the
    players' "p0" (x, y, z), "p0 energy", "p0 won", likewise for p1),
    `keys` (the codes of the presses the game read on it) and `quiet`."""

    def __init__(self, number, state, sub, fields, keys, quiet):
        self.number, self.state, self.sub = number, state, sub
        self.fields, self.keys, self.quiet = fields, keys, quiet


def _number(word):
    try:
        return int(word)
    except ValueError:
        return float(word)


@functools.lru_cache(maxsize=1 << 16)
def parse(line):
    """A trace line's TraceLine, or None for a line that is no pass's. A
    line's parse is kept: the steps test the same lines again at every
    look, and a match's trace has thousands of them."""
    words = line.split()
    if len(words) < 6 or words[0::2][:3] != ["pass", "state", "sub"]:
        return None
    try:
        number, state, sub = int(words[1]), int(words[3]), int(words[5])
        fields, name, player, quiet = {}, None, "", False
        for word in words[6:]:
            if word == "quiet":
                quiet, name = True, None
            elif word[0].isalpha():
                player = word + " " if word in ("p0", "p1") else player
                name = word if word in ("p0", "p1") or word not in ("energy", "won") else player + word
                if name in fields:
                    return None
                fields[name] = ()
            elif name is None:
                return None
            else:
                fields[name] += (_number(word),)
    except ValueError:
        return None
    keys = fields.pop("keys", ())
    return TraceLine(number, state, sub, fields, keys, quiet)


def at(state=None, sub=None, **fields):
    """A test of a trace line: it is a pass's line on `state` and `sub`
    (when given) with each named field: a number is the field's first (a
    phase's, without its sub-phase), a tuple all its numbers. Its `hold`
    says the same in the words of the game's hold plan (hold_request)."""
    def test(line):
        parsed = parse(line) if isinstance(line, str) else line
        if parsed is None or (state is not None and parsed.state != state) or (sub is not None and parsed.sub != sub):
            return False
        for name, want in fields.items():
            have = parsed.fields.get(name)
            if not have or (have != want if isinstance(want, tuple) else have[0] != want):
                return False
        return True
    groups = [f"state {state}"] if state is not None else []
    groups += [f"sub {sub}"] if sub is not None else []
    groups += [" ".join([name] + [str(v) for v in (want if isinstance(want, tuple) else (want,))])
               for name, want in fields.items()]
    test.hold = [groups]
    return test


def either(*tests):
    """A test of a trace line that one of `tests` (each of at() or
    either()) passes."""
    def test(line):
        return any(t(line) for t in tests)
    test.hold = [groups for t in tests for groups in t.hold]
    return test


def taking_keys(test):
    """`test` on a line of a screen that reads keys (without " quiet")."""
    def taking(line):
        return test(line) and takes_keys(line)
    taking.hold = [groups + ["!quiet"] for groups in test.hold]
    return taking


def unlike(test, **fields):
    """`test` on a line that lacks each named field's value (at()'s
    terms)."""
    def lacking(line):
        return test(line) and not any(at(**{name: want})(line) for name, want in fields.items())
    lacking.hold = [groups + ["!" + group for group in at(**fields).hold[0]] for groups in test.hold]
    return lacking


def hold_request(test, after):
    """The line of the game's hold plan (KZ_HOLD) that holds it once
    `after` passes in a row have shown lines that `test` (of at() or
    either()) passes: each field a group of whole words."""
    if not getattr(test, "hold", None) or not all(test.hold):
        raise ValueError("a hold needs a test of at() or either() that names a field")
    return f"{after} " + " | ".join(", ".join(groups) for groups in test.hold)


# What a screen shows to the player, without the players' positions,
# energies and games won, which move by themselves.
_PLAYER_FIELDS = ("p0", "p0 energy", "p0 won", "p1", "p1 energy", "p1 won")


def screen(line):
    """What a trace line says of the screen: the state, sub-state and the
    menu's fields, the match's phase and the pause menu's choice, without
    the pass number, the players, the keys read and " quiet"."""
    parsed = parse(line)
    return line.strip() if parsed is None else screen_of(parsed)


def screen_of(parsed):
    """screen() of a parsed line."""
    words = [f"state {parsed.state} sub {parsed.sub}"]
    for name, values in parsed.fields.items():
        if name not in _PLAYER_FIELDS:
            words.append(" ".join([name] + [str(v) for v in values]))
    return " ".join(words)


def whole_lines(text):
    """The trace's lines that the game has finished writing: a last piece
    without its newline (the game writing the next pass, or the reader
    between two of its writes) is left out, so that no step reads a line
    cut short as a new screen."""
    return text.split("\n")[:-1]


class TraceFile:
    """The whole lines of the trace at `path` (whole_lines), read on from
    where the last read stopped, so that a wait that looks twice a second
    reads each line once. The game writes the trace in Windows' text mode:
    a line ends at "\\r\\n" or "\\n", as in Python's text reading, and
    a line's end split between two reads waits for its second half.

    A trace that is no longer the one read (removed and written again by
    another game, or cut short) is read again from its start: the bytes
    just before the offset are compared with those read there. A missing
    trace has no lines."""

    CHECKED = 256

    def __init__(self, path):
        self.path = path
        self.forget()

    def forget(self):
        self.offset, self.before, self.whole = 0, b"", []

    def lines(self):
        try:
            with open(self.path, "rb") as trace:
                if os.fstat(trace.fileno()).st_size < self.offset or not self.same(trace):
                    self.forget()
                trace.seek(self.offset)
                data = trace.read()
        except FileNotFoundError:
            self.forget()
            return []
        end = data.rfind(b"\n") + 1
        if end:
            self.whole += [line.decode(errors="replace").removesuffix("\r") for line in data[:end].split(b"\n")[:-1]]
            self.before = (self.before + data[:end])[-self.CHECKED:]
            self.offset += end
        return list(self.whole)

    def same(self, trace):
        trace.seek(self.offset - len(self.before))
        return trace.read(len(self.before)) == self.before


def takes_keys(line):
    parsed = parse(line)
    return parsed is not None and not parsed.quiet


def wait_for(test, seconds, alive=lambda: True, interval=0.25):
    """True once test() holds; False after `seconds`, or at once when
    alive() says the game has gone."""
    end = time.monotonic() + seconds
    while True:
        if test():
            return True
        if not alive() or time.monotonic() >= end:
            return test()
        time.sleep(interval)


# Starts of kzsendkey for one request before a missing window is a fault.
SEND_ATTEMPTS = 3

# A key held down while this many passes and seconds go by with no press
# of it in the trace never reached the game; it is pressed again, up to
# PRESSES presses in all. Wine delivers or drops a key well within the
# seconds.
LOST_PASSES = 200
LOST_SECONDS = 10
PRESSES = 3
# Passes after the game read a key off a match by which its screen has
# moved: a screen moves on the pass that reads its key.
ACT_PASSES = 50


def run_sendkey(run, alive):
    """run() starts kzsendkey once and answers its CompletedProcess. On a
    loaded machine Wine now and then fails to start the helper, or the
    helper's lookup misses a window that is there (exit 1, "no game
    window") or its focus (exit 2), or Wine takes no key from it (exit 4):
    while alive() says the game runs, the helper is started again, a few
    times; a helper that failed so sent no key. Answers the last
    CompletedProcess and how many starts it took."""
    for attempt in range(1, SEND_ATTEMPTS + 1):
        sent = run()
        if sent.returncode not in (1, 2, 4) or not alive() or attempt == SEND_ATTEMPTS:
            return sent, attempt
        time.sleep(2)


class KeyDriver:
    """lines(): the trace's lines so far; key_down(key), key_up(key): the
    key pressed and let go in the game's window; alive(): False once the
    game has ended; standing(): True while the game holds still on a pass
    (its hold plan), when no pass sees a key let go until it goes on."""

    def __init__(self, lines, key_down, key_up, alive=lambda: True, standing=lambda: False):
        self.lines = lines
        self.key_down = key_down
        self.key_up = key_up
        self.alive = alive
        self.standing = standing

    def last(self):
        lines = self.lines()
        return lines[-1] if lines else ""

    def wait_line(self, test, what, seconds=120, start=0):
        """Waits for a line for which test(line) holds (at()) after the
        first `start` lines; returns the number of lines then."""
        if not wait_for(lambda: any(test(line) for line in self.lines()[start:]), seconds, self.alive):
            raise KeyDriveError(f"the trace never showed {what}; the game is on \"{screen(self.last())}\""
                                + ("" if self.alive() else " and has ended"))
        return len(self.lines())

    def read_at(self, key, start):
        """The first line after the first `start` on which the game read a
        press of `key`, or None."""
        code = key_code(key)
        return next((parsed for parsed in map(parse, self.lines()[start:]) if parsed and code in parsed.keys), None)

    def hold(self, key, done, seconds=120, again=True, act_passes=ACT_PASSES):
        """Holds `key` down until done() holds, or `seconds` have passed, and
        lets it go. With `again`, a key held while LOST_PASSES passes and
        LOST_SECONDS go by with no press of it in the trace never reached
        the game: it is let go and pressed again, up to PRESSES presses.
        A key the game read without done() holding `act_passes` passes
        later (when given) was not acted on: KeyDriveError. Answers the
        number of presses."""
        for presses in range(1, PRESSES + 1):
            down_at, down_time = len(self.lines()), time.monotonic()
            self.key_down(key)

            def lost():
                return (again and presses < PRESSES and self.read_at(key, down_at) is None
                        and len(self.lines()) >= down_at + LOST_PASSES and time.monotonic() >= down_time + LOST_SECONDS)

            def ignored():
                read, now = self.read_at(key, down_at), parse(self.last())
                return (act_passes is not None and read is not None and now is not None
                        and now.number >= read.number + act_passes and not done())
            try:
                wait_for(lambda: done() or lost() or ignored(), seconds, self.alive)
            finally:
                self.key_up(key)
                # The game sees a key as pressed when one poll finds it up and
                # the next down: let two passes (a poll each) see it up before
                # any next press, however slow the frames. A game that holds
                # still sees it up on its first poll once let go.
                let_go = len(self.lines())
                wait_for(lambda: len(self.lines()) >= let_go + 2 or self.standing(), seconds, self.alive)
            read = self.read_at(key, down_at)
            if done() or not self.alive():
                break
            if read is not None and act_passes is not None:
                raise KeyDriveError(f"the game read {key} on pass {read.number} on \"{screen_of(read)}\" "
                                    f"and did not act on it")
            if read is not None or not lost():
                break
            print(f"keydrive: no press of {key} in the trace through {len(self.lines()) - down_at} passes "
                  f"and {time.monotonic() - down_time:.0f} s: pressed again", flush=True)
        return presses

    def choose(self, key, leads_to, what, ready, since, seconds=120):
        """press() on a selection, which chooses by itself once its
        countdown runs out: a choice of the countdown's among the lines
        after the first `since` does as well, before the press or as the
        press was read. Answers whether the key chose. For a walk on the
        real clock, as a player's (scripts/play --demo); the scenarios
        press their keys while the game holds on the selection instead."""
        if any(leads_to(line) for line in self.lines()[since:]):
            return False
        try:
            self.press(key, leads_to, what, ready=ready, seconds=seconds)
        except KeyDriveError:
            if not any(leads_to(line) for line in self.lines()[since:]):
                raise
            return False
        return True

    def press(self, key, leads_to, what, ready, seconds=120):
        """Presses `key` once the last line is one for which ready(line)
        holds (at()) and takes keys, holds it until the screen moves, and
        waits for a line after the press for which leads_to(line) holds."""
        if not wait_for(lambda: takes_keys(self.last()) and ready(self.last()), seconds, self.alive):
            raise KeyDriveError(f"the screen never became ready for {what}; the game is on "
                                f"\"{screen(self.last())}\"" + ("" if self.alive() else " and has ended"))
        before = len(self.lines())
        was = screen(self.last())

        def led():
            return any(leads_to(line) for line in self.lines()[before:])
        # In a match the phase moves by itself: there only the line the key
        # leads to shows that the game took it, maybe many passes later, so
        # a key there is never pressed again, and only the step's end says
        # that the game did not act on it.
        in_match = "phase" in parse(self.last()).fields
        if in_match:
            moved = led
        else:
            moved = lambda: any(screen(line) != was for line in self.lines()[before:])
        presses = self.hold(key, moved, seconds, again=not in_match, act_passes=None if in_match else ACT_PASSES)
        if not moved():
            read = self.read_at(key, before)
            raise KeyDriveError(f"the game did not take the key for {what}: it stayed on \"{was}\""
                                + ("" if presses == 1 else f" through {presses} presses")
                                + ("" if read is None else f", and read it on pass {read.number}"))
        if not wait_for(led, seconds, self.alive):
            raise KeyDriveError(f"the key for {what} led to \"{screen(self.last())}\", not to the line expected")
