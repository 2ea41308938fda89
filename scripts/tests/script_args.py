"""The commands of scripts/ and .ci/run with arguments: -h and --help print
the usage on standard output and exit 0; an argument a command does not
take is refused with the usage on standard error and exit 2 before any
work. Each command runs from a copy of scripts/ and .ci/ in a scratch
checkout that holds nothing else, with its cache and home there too and the
programs the commands' work starts (cmake, the package tools, Git, Xvfb,
Wine) replaced by stand-ins that note their start: a command that began
its work leaves a note or a file behind."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# The programs the commands' work begins with.
STARTS = ["cmake", "ctest", "dpkg-query", "apt-get", "sudo", "git", "gcab", "taskset", "Xvfb", "pulseaudio",
          "pactl", "wine", "wine64", "wineserver", "xdotool", "ninja", "make", "zip"]

# (command, a text of its usage, arguments it refuses); the modules of the
# Wine harness that serve as commands run with python3.
COMMANDS = [
    ("scripts/test", "scripts/test    (no arguments", [["--bogus"], ["native"], ["-j", "3"]]),
    (".ci/run", "runs exactly the README's test command", [["--bogus"], ["native"]]),
    ("scripts/setup", "scripts/setup [TRIPLE...]", [["--bogus"], ["x86_64-w64-mingw32", "--all"]]),
    ("scripts/bench", "scripts/bench [-p PRESET] [-r REPETITIONS] [FILTER]",
     [["--bogus"], ["-x"], ["-r"], ["-p", "bench", "one", "two"]]),
    ("scripts/bench-build", "scripts/bench-build [--rev REV]", [["--bogus"], ["--keep", "extra"], ["--rev"]]),
    ("scripts/bench-cab", "scripts/bench-cab [COUNT] [ROUNDS]", [["--bogus"], ["10", "1", "3"]]),
    ("scripts/bench-gif", "scripts/bench-gif [SECONDS]", [["--bogus"], ["10", "20"]]),
    ("scripts/fuzz", "scripts/fuzz TARGET SECONDS", [["--bogus"], ["png"], ["png", "10", "20"], ["png", "-x"]]),
    ("scripts/package", "scripts/package [OUT_FOLDER]", [["--bogus"], ["out", "more"]]),
    ("scripts/play", "scripts/play --demo", [["--bogus"], ["--demo", "extra"]]),
    ("scripts/with-wine", "scripts/with-wine COMMAND [ARGS...]", [["--bogus", "true"], []]),
    ("scripts/count-results", "usage: count-results", [["--bogus"], ["--slowest"]]),
    ("scripts/bench-ratios", "usage: bench-ratios", [["--bogus", "x.json"], []]),
    ("scripts/wine/run-scenario", "usage: run-scenario", [["--bogus"], ["--xml", "out.xml"]]),
    ("scripts/wine/screenshot.py", "usage: screenshot.py", [["--bogus"], ["--save"]]),
    ("python3 scripts/wine/soundcheck.py", "usage: soundcheck.py", [["--bogus"]]),
    ("python3 scripts/wine/kzdemo.py", "usage: kzdemo.py", [["--bogus"]]),
    ("python3 scripts/wine/kzwine.py", "kzwine.py end-prefix PREFIX", [["--bogus"], ["display"], ["--help", "x"]]),
]


def files_below(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


class ScriptArguments(unittest.TestCase):

    def run_command(self, command, args):
        """`command` with `args` in a scratch checkout of its own; returns
        its outcome once the scratch holds what the run left behind, with
        what it started or made (None when nothing)."""
        work = Path(tempfile.mkdtemp(prefix="kz-script-args."))
        self.addCleanup(shutil.rmtree, work, True)
        root = work / "checkout"
        root.mkdir()
        for folder in ("scripts", ".ci"):
            shutil.copytree(ROOT / folder, root / folder, ignore=shutil.ignore_patterns("__pycache__"))
        stubs = work / "stubs"
        stubs.mkdir()
        started = work / "started.txt"
        for name in STARTS:
            stub = stubs / name
            stub.write_text(f'#!/bin/sh\necho "{name} $*" >>"{started}"\nexit 1\n')
            stub.chmod(0o755)
        (work / "home").mkdir()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("KZ_", "WINE"))}
        env.update({"PATH": f"{stubs}:{os.environ['PATH']}", "HOME": str(work / "home"),
                    "KZ_CACHE": str(work / "cache"), "KZ_JOBS": "1", "PYTHONDONTWRITEBYTECODE": "1"})
        before = files_below(work)
        r = subprocess.run(command.split() + args, cwd=root, env=env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=300)
        if started.exists():
            began = "started " + started.read_text().splitlines()[0]
        else:
            made = set(files_below(work)) - set(before)
            began = "made " + ", ".join(sorted(made)[:5]) if made else None
        return r, began

    def test_help_prints_the_usage_and_an_argument_not_taken_is_refused(self):
        for command, usage, refused in COMMANDS:
            for args, code in [(["--help"], 0), (["-h"], 0)] + [(args, 2) for args in refused]:
                with self.subTest(command=command, args=args):
                    r, began = self.run_command(command, args)
                    self.assertIsNone(began)
                    self.assertEqual(r.returncode, code, r.stdout + r.stderr)
                    # The usage goes to standard output when asked for, with
                    # a refusal to standard error.
                    said, quiet = (r.stdout, r.stderr) if code == 0 else (r.stderr, r.stdout)
                    self.assertIn(usage, said)
                    self.assertEqual(quiet, "")


if __name__ == "__main__":
    unittest.main()
