"""Drives the game's front end by keys, each step read from the game's trace
(KZ_TRACE: one line a pass, "pass N state S sub U ...", see feloop.h).

A key goes to the game only when the trace shows the screen ready for it:
the last line is on the screen the step expects and menu keys are no longer
ignored (no " quiet"). The key is then held down until the trace shows the
screen moved, however slow the game's frames are on a loaded machine, and
let go, and two more passes go by before the next key, so that a poll sees
it up between two presses; one key per move, so no second press can land
on the next screen
(the game keeps a menu key's flag until a screen reads it). On a loaded
machine Wine now and then drops a key on its way to the game's input: off a
match, where a screen moves on the pass that reads its key, a key held down
for many passes and seconds with the screen still is let go and pressed
again, a few times. Then the step waits for the line the key leads to, and
says which screen the game is on when it is another.

The caller hands in how to read the trace's lines and how to press and let
go of a key; scripts/play's demo and the game's Wine scenarios share this.
"""
import re
import time

RETURN = "0x1C"
ESCAPE = "0x01"
BACKSPACE = "0x0E"
UP = "0xE048"
DOWN = "0xE050"
LEFT = "0xE04B"
RIGHT = "0xE04D"

_PASS = re.compile(r"^pass \d+ ")
_PLAYERS = re.compile(r" p0 .*? won \d+ p1 .*? won \d+")


class KeyDriveError(Exception):
    """A step that did not happen; the text says what the trace showed."""


def screen(line):
    """What a trace line says of the screen: the state, sub-state and the
    menu's fields, the match's phase and the pause menu's choice, without
    the pass number, the players' positions and energies, and " quiet"."""
    text = _PASS.sub("", line.strip())
    text = _PLAYERS.sub("", text)
    return text.replace(" quiet", "")


def whole_lines(text):
    """The trace's lines that the game has finished writing: a last piece
    without its newline (the game writing the next pass, or the reader
    between two of its writes) is left out, so that no step reads a line
    cut short as a new screen."""
    return text.split("\n")[:-1]


def takes_keys(line):
    return line.startswith("pass ") and not line.rstrip().endswith(" quiet")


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

# A key held down while this many passes and seconds go by with the screen
# unchanged never reached the game; it is pressed again, up to PRESSES
# presses in all. A key the game read moves its screen on the next pass,
# and Wine delivers or drops a key well within the seconds.
LOST_PASSES = 200
LOST_SECONDS = 10
PRESSES = 3


def run_sendkey(run, alive):
    """run() starts kzsendkey once and answers its CompletedProcess. On a
    loaded machine Wine now and then fails to start the helper, or the
    helper's lookup misses a window that is there (exit 1, "no game
    window") or its focus (exit 2): while alive() says the game runs, the
    helper is started again, a few times; a helper that failed so sent no
    key. Answers the last CompletedProcess and how many starts it took."""
    for attempt in range(1, SEND_ATTEMPTS + 1):
        sent = run()
        if sent.returncode not in (1, 2) or not alive() or attempt == SEND_ATTEMPTS:
            return sent, attempt
        time.sleep(2)


class KeyDriver:
    """lines(): the trace's lines so far; key_down(key), key_up(key): the
    key pressed and let go in the game's window; alive(): False once the
    game has ended."""

    def __init__(self, lines, key_down, key_up, alive=lambda: True):
        self.lines = lines
        self.key_down = key_down
        self.key_up = key_up
        self.alive = alive

    def last(self):
        lines = self.lines()
        return lines[-1] if lines else ""

    def wait_line(self, text, what, seconds=120, start=0):
        """Waits for a line holding `text` after the first `start` lines;
        returns the number of lines then."""
        if not wait_for(lambda: any(text in line for line in self.lines()[start:]), seconds, self.alive):
            raise KeyDriveError(f"no \"{text}\" in the trace for {what}; the game is on "
                                f"\"{screen(self.last())}\"" + ("" if self.alive() else " and has ended"))
        return len(self.lines())

    def hold(self, key, done, seconds=120, again=True):
        """Holds `key` down until done() holds, or `seconds` have passed, and
        lets it go. With `again`, a key held while LOST_PASSES passes and
        LOST_SECONDS go by without done() is taken for one Wine dropped: it
        is let go and pressed again, up to PRESSES presses. Answers the
        number of presses."""
        for presses in range(1, PRESSES + 1):
            self.key_down(key)
            down_at, down_time = len(self.lines()), time.monotonic()

            def lost():
                return (again and presses < PRESSES and len(self.lines()) >= down_at + LOST_PASSES
                        and time.monotonic() >= down_time + LOST_SECONDS)
            try:
                wait_for(lambda: done() or lost(), seconds, self.alive)
            finally:
                self.key_up(key)
                # The game sees a key as pressed when one poll finds it up and
                # the next down: let two passes (a poll each) see it up before
                # any next press, however slow the frames.
                let_go = len(self.lines())
                wait_for(lambda: len(self.lines()) >= let_go + 2, seconds, self.alive)
            if done() or not lost() or not self.alive():
                break
        return presses

    def press(self, key, leads_to, what, ready=" sub 1", seconds=120):
        """Presses `key` once the last line's screen holds `ready` and takes
        keys, holds it until the screen moves, and waits for a line holding
        `leads_to` (a string, or a test on the lines after the press)."""
        if not wait_for(lambda: takes_keys(self.last()) and ready in screen(self.last()), seconds, self.alive):
            raise KeyDriveError(f"the screen never became ready for {what} (\"{ready}\"); the game is on "
                                f"\"{screen(self.last())}\"" + ("" if self.alive() else " and has ended"))
        before = len(self.lines())
        was = screen(self.last())
        test = leads_to if callable(leads_to) else (lambda lines: any(leads_to in line for line in lines))
        # In a match the phase moves by itself: there only the line the key
        # leads to shows that the game took it, maybe many passes later, so
        # a key there is never pressed again.
        in_match = " phase " in was
        if in_match:
            moved = lambda: test(self.lines()[before:])
        else:
            moved = lambda: any(screen(line) != was for line in self.lines()[before:])
        presses = self.hold(key, moved, seconds, again=not in_match)
        if not moved():
            raise KeyDriveError(f"the game did not take the key for {what}: it stayed on \"{was}\""
                                + ("" if presses == 1 else f" through {presses} presses"))
        if not wait_for(lambda: test(self.lines()[before:]), seconds, self.alive):
            raise KeyDriveError(f"the key for {what} led to \"{screen(self.last())}\", not to "
                                f"{leads_to if isinstance(leads_to, str) else 'the line expected'}")
