#!/usr/bin/env python3
"""Screenshot checks of Windows programs under Wine.

Runs a Windows program through the Wine runner (cmake/wine-run) on the
display that scripts/with-wine provides, takes a screenshot of the whole X
display while the program holds its frame, and compares pixels.

The program talks to this script over its standard output and input, one
line each:

  client-rect: LEFT TOP WIDTH HEIGHT
      its window's client rectangle in screen coordinates, printed once the
      frame is on screen; every probe is relative to it.
  probe: NAME X Y RED GREEN BLUE [TOLERANCE]
      a pixel that must have this colour, each channel within TOLERANCE
      (default 4), at client coordinates X, Y. Probes may come before or
      after the client rectangle but before "ready".
  ready
      all probes given: the screenshot is taken now.

After the screenshot the script writes "quit" and a line break to the
program's standard input; the program then closes its window and exits.
The program may print further rounds of client-rect/probe/ready; each round
gets its own screenshot and its own "quit" line (the program decides what
"quit" means between rounds, e.g. "draw the next frame"). Any other line is
passed through to this script's output.

Use as a command (what the ctest entries do):

  screenshot.py --runner cmake/wine-run --save DIR -- PROGRAM [ARGS...]

or as a module:

  import screenshot
  result = screenshot.run_rounds(["cmake/wine-run", "prog.exe"], save_dir)
  screenshot.Screen(path).pixel(x, y)

Exit status: 0 when every probe of every round matched and the program
exited with 0; 1 otherwise. Screenshots are kept as NAME-ROUND.png in the
save directory so a person can look at them. With --xml the probes (and
the program's exit) are also written as GoogleTest-style results, one test
case each, for scripts/test to count. With --refuse REGEX any other line
of the program's output that matches fails the run (kz_wine_screenshot's
REFUSE sets it with Wine's debugger-output trace on, so the engine's
DirectX error reports fail the check). The program holds each round's
frame until it reads "quit", so a round is looked at until every probe
matches: a loaded machine may map or present the window late. A round
whose display still differs after STALL seconds (or at the run's end)
fails, with its last screenshot.
"""

import argparse
import os
import re
import shutil
from xml.sax.saxutils import quoteattr
import subprocess
import sys
import threading
import time

IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"


class Screen:
    """A screenshot as raw RGB bytes."""

    def __init__(self, png_path):
        raw = subprocess.run([CONVERT, png_path, "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        size = subprocess.run([CONVERT, png_path, "-format", "%w %h", "info:"],
                              check=True, capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.raw = raw

    def pixel(self, x, y):
        """(red, green, blue) at screen x, y; None outside the display."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        at = (y * self.width + x) * 3
        return tuple(self.raw[at:at + 3])


def capture(png_path):
    """Takes a screenshot of the whole display into png_path."""
    subprocess.run([IMPORT, "-window", "root", png_path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Screen(png_path)


def grab(png_path):
    """Takes the display's picture at once, before any other work: on
    run-scenario's own display a copy of its screen's file (KZ_XVFB_FBDIR),
    which takes milliseconds where import takes seconds on a loaded
    machine; elsewhere import's. Answers a function that makes png_path of
    it and answers its Screen."""
    fbdir = os.environ.get("KZ_XVFB_FBDIR")
    if not fbdir:
        capture(png_path)
        return lambda: Screen(png_path)
    raw = str(png_path) + ".xwd"
    shutil.copyfile(os.path.join(fbdir, "Xvfb_screen0"), raw)

    def made():
        subprocess.run([CONVERT, "xwd:" + raw, str(png_path)], check=True, capture_output=True)
        os.unlink(raw)
        return Screen(png_path)
    return made


class Probe:
    def __init__(self, fields):
        self.name = fields[0]
        self.x, self.y = int(fields[1]), int(fields[2])
        self.colour = tuple(int(v) for v in fields[3:6])
        self.tolerance = int(fields[6]) if len(fields) > 6 else 4

    def check(self, screen, rect):
        """(passed, text) for this probe on the screenshot."""
        got = screen.pixel(rect[0] + self.x, rect[1] + self.y)
        ok = got is not None and all(abs(g - e) <= self.tolerance
                                     for g, e in zip(got, self.colour))
        return ok, "%s at (%d, %d): got %s, want %s +-%d" % (
            self.name, self.x, self.y, got, self.colour, self.tolerance)


def write_xml(path, name, cases):
    """Writes (case name, failure text or None) pairs as one suite."""
    failures = sum(1 for _, failure in cases if failure is not None)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<testsuites tests="%d" failures="%d" name="AllTests">' % (len(cases), failures),
           '  <testsuite name=%s tests="%d" failures="%d">' % (quoteattr(name), len(cases),
                                                              failures)]
    for case, failure in cases:
        if failure is None:
            out.append('    <testcase name=%s classname=%s/>' % (quoteattr(case), quoteattr(name)))
        else:
            out.append('    <testcase name=%s classname=%s><failure message=%s/></testcase>' % (
                quoteattr(case), quoteattr(name), quoteattr(failure)))
    out += ['  </testsuite>', '</testsuites>', '']
    with open(path, "w") as f:
        f.write("\n".join(out))


# How long a round's display may go on differing from its probes: it
# bounds a window that is never shown, not a late one (a load of 60 has
# mapped a window more than six seconds after the program said "ready").
STALL = 300
LOOK_SECONDS = 0.25


# How long a program may take for all its rounds and its end: it bounds a
# program that hangs, not a slow one. A loaded machine (Wine starting the
# program and its window, the rounds' screenshots) has taken over two
# minutes; ctest's own limit for a test is fifteen.
TIMEOUT = 600


def look(path, rect, probes, until):
    """Screenshots of the display into `path` until every probe matches or
    the clock passes `until`: the program holds the round's frame, so the
    display can only come to show it. Answers the last look's (passed,
    text) of each probe and the number of looks."""
    looks = 0
    while True:
        screen = grab(path)()
        looks += 1
        results = [probe.check(screen, rect) for probe in probes]
        if all(ok for ok, _ in results) or time.monotonic() >= until:
            return results, looks
        time.sleep(LOOK_SECONDS)


def shoot_until(take, looks_right, seconds, every=0.5, stop=lambda: False):
    """Screenshots by take() until looks_right(shot) holds, `seconds` have
    passed or stop() holds; answers the last. For what a program paints a
    moment after what caused it, which a loaded machine paints late: the
    caller then checks the shot it got."""
    end = time.monotonic() + seconds
    while True:
        shot = take()
        if looks_right(shot) or stop() or time.monotonic() >= end:
            return shot
        time.sleep(every)


def _read_lines(stream, lines, done):
    for line in stream:
        lines.append(line.rstrip("\r\n"))
    done.set()


def run_rounds(command, save_dir, name="shot", timeout=TIMEOUT, out=sys.stdout, cases=None,
               other=None):
    """Runs command, answers each round with a screenshot and the probe
    results. Returns (all probes passed, exit code, rounds seen); appends
    (case name, failure text or None) for each probe to `cases` when given,
    and every line that is not part of the protocol to `other`."""
    cases = cases if cases is not None else []
    other = other if other is not None else []
    os.makedirs(save_dir, exist_ok=True)
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, bufsize=1)
    lines, done = [], threading.Event()
    reader = threading.Thread(target=_read_lines, args=(process.stdout, lines, done),
                              daemon=True)
    reader.start()
    deadline = time.monotonic() + timeout
    passed, rounds, seen = True, 0, 0
    rect, probes = None, []
    while True:
        while seen < len(lines):
            line = lines[seen]
            seen += 1
            fields = line.split()
            if line.startswith("client-rect:"):
                rect = tuple(int(v) for v in fields[1:5])
            elif line.startswith("probe:"):
                probes.append(Probe(fields[1:]))
            elif line.strip() == "ready":
                rounds += 1
                path = os.path.join(save_dir, "%s-%d.png" % (name, rounds))
                if rect is None:
                    print("round %d: no client rectangle" % rounds, file=out)
                    cases.append(("round%d" % rounds, "no client rectangle"))
                    passed = False
                else:
                    results, looks = look(path, rect, probes, min(time.monotonic() + STALL, deadline))
                    if looks > 1:
                        print("round %d: the display matched at its look %d" % (rounds, looks)
                              if all(ok for ok, _ in results) else
                              "round %d: the display never matched in %d looks" % (rounds, looks),
                              file=out)
                    print("round %d: client %s, screenshot %s" % (rounds, rect, path), file=out)
                    for probe, (ok, text) in zip(probes, results):
                        print(("  ok    " if ok else "  WRONG ") + text, file=out)
                        cases.append(("round%d.%s" % (rounds, probe.name), None if ok else text))
                        passed = passed and ok
                rect, probes = None, []
                try:
                    process.stdin.write("quit\n")
                    process.stdin.flush()
                except BrokenPipeError:
                    pass
            else:
                other.append(line)
                print(line, file=out)
        if done.is_set() and seen == len(lines):
            break
        if time.monotonic() > deadline:
            print("timed out after %d s" % timeout, file=out)
            process.kill()
            passed = False
            break
        time.sleep(0.05)
    code = process.wait()
    if rounds == 0:
        print("the program showed no frame", file=out)
        passed = False
    return passed, code, rounds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runner", help="the Wine runner (cmake/wine-run)")
    parser.add_argument("--save", required=True, help="where the screenshots go")
    parser.add_argument("--name", default="shot", help="file name stem of the screenshots")
    parser.add_argument("--timeout", type=int, default=TIMEOUT)
    parser.add_argument("--xml", help="GoogleTest-style results file")
    parser.add_argument("--refuse", metavar="REGEX",
                        help="fail when any other line of the program's output matches, "
                             "e.g. an error report in Wine's debugger-output trace")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = [a for a in args.program if a != "--"] if args.program[:1] == ["--"] else args.program
    command = ([args.runner] if args.runner else []) + program
    cases, other = [], []
    passed, code, rounds = run_rounds(command, args.save, args.name, args.timeout, cases=cases,
                                      other=other)
    if args.refuse:
        refused = [line for line in other if re.search(args.refuse, line)]
        for line in refused:
            print("refused line: " + line)
        cases.append(("output", "refused lines: " + " | ".join(refused[:5]) if refused else None))
        passed = passed and not refused
    if rounds == 0:
        cases.append(("frame", "the program showed no frame"))
    cases.append(("exit", None if code == 0 else "the program exited with %d" % code))
    if code != 0:
        print("the program exited with %d" % code)
    if args.xml:
        write_xml(args.xml, args.name, cases)
    return 0 if passed and code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
