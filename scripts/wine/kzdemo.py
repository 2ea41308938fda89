#!/usr/bin/env python3
"""scripts/play --demo's driver: from the title into a free match on the first
court between the first characters, which two computer players play to its
end, then the main menu's exit to the closing splash. Each key waits for the
screen that takes it and is held until the game has taken it (keydrive.py);
each step is said as it is reached, and where the demo stopped when it did.

  kzdemo.py --trace FILE --wine WINE --sendkey 'C:\\...\\kzsendkey.exe' --pid GAME_PID

Runs with the game's Wine environment (WINEPREFIX and the display). Exits 0
when the closing splash was reached, 1 when a step did not happen, 2 when the
game ended first.
"""
import argparse
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import keydrive  # noqa: E402
from keydrive import LEFT, RETURN, UP, at  # noqa: E402


def say(text):
    print(f"play: demo: {text}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trace", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--sendkey", required=True)
    parser.add_argument("--pid", type=int, required=True)
    args = parser.parse_args()
    trace = Path(args.trace)

    lines = keydrive.TraceFile(trace).lines

    def alive():
        try:
            os.kill(args.pid, 0)
            return True
        except OSError:
            return False

    def send(*words):
        sent, _ = keydrive.run_sendkey(
            lambda: subprocess.run([args.wine, args.sendkey, *words], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180), alive)
        if sent.returncode != 0:
            raise keydrive.KeyDriveError(f"kzsendkey {' '.join(words)} failed (exit {sent.returncode}: "
                                         "no game window, it never had the keyboard focus, or Wine took no key)")

    drive = keydrive.KeyDriver(lines, lambda key: send("--down", key), lambda key: send("--up", key), alive)

    def reached(test, what, seconds):
        drive.wait_line(test, what, seconds)
        say(what)

    def press(key, ready, leads_to, what):
        drive.press(key, leads_to, what, ready=ready)
        say(what)

    def choose(key, ready, leads_to, what, since):
        # On the real clock, as a player has it: on a busy machine the
        # countdown may choose first, the same choice.
        say(what if drive.choose(key, leads_to, what, ready, since) else f"{what} (the countdown chose)")

    try:
        reached(at(5, 1), "the title", 600)
        press(RETURN, at(5, 1), at(6, 1), "the main menu")
        drive.wait_line(at(6, 1), "the main menu's items", 60)
        if at(6, 1, players=1)(drive.last()):
            say("one player against the computer (already chosen)")
        else:
            press(LEFT, at(6, 1, item=0), at(6, 1, players=1), "one player against the computer")
        press(RETURN, at(6, 1, item=0, players=1), at(13, 1), "the court selection")
        since = len(lines())
        choose(RETURN, at(13, 1), at(12, 1), "the character selection", since)
        choose(RETURN, at(12, 1, choosing=0), at(12, choosing=1), "the second character", since)
        choose(RETURN, at(12, 1, choosing=1), at(22), "the court's presentation", since)
        # The match runs within state 20; the trace has a line for each of
        # its frames, with the phase (1 in play, 6 won).
        mark = len(lines())
        drive.wait_line(at(20, phase=1), "the match in play", 300, start=mark)
        say("the match in play")
        drive.wait_line(at(20, phase=6), "the match won", 900, start=mark)
        say("the match won")
        drive.wait_line(at(6, 1), "the main menu after the match", 300, start=mark)
        say("back on the main menu after the match")
        press(UP, at(6, 1, item=0), at(6, 1, item=6), "the menu's exit")
        press(RETURN, at(6, 1, item=6), at(23), "the closing splash")
    except keydrive.KeyDriveError as e:
        say(f"stopped: {e}")
        return 1 if alive() else 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
