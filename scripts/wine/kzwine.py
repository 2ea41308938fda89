"""The Wine scenario harness's host side: a fresh prefix per scenario, the
programs that run in it, the registry, and the dialog helper, address
recorder and stub game that stand beside the program under test.

Scenario scripts import this module; scripts/wine/run-scenario runs them
(see README.md)."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"

_programs = {}


def set_programs(programs):
    """Called by the runner: key -> Unix path of a built program."""
    _programs.clear()
    _programs.update(programs)


_output_dir = [Path(tempfile.gettempdir()) / "kz-scenarios"]


def set_output_dir(path):
    """Called by the runner: where scenarios keep files for people to look
    at (screenshots), beside the results."""
    _output_dir[0] = Path(path)


def output_dir():
    _output_dir[0].mkdir(parents=True, exist_ok=True)
    return _output_dir[0]


def program(key):
    """The Unix path of a built program handed over by kz_wine_scenario."""
    if key not in _programs:
        raise KeyError(f"no program '{key}' was handed to this scenario")
    return Path(_programs[key])


def template():
    t = os.environ.get("KZ_WINE_TEMPLATE")
    if not t or not Path(t, "system.reg").exists():
        raise RuntimeError("no template prefix: run the scenarios under scripts/with-wine")
    return Path(t)


class Prefix:
    """A fresh copy of the template prefix with its own wineserver and a
    throwaway HOME. Use as a context manager, or call close()."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="kz-scenario."))
        self.path = self.root / "prefix"
        self.home = self.root / "home"
        self.home.mkdir()
        subprocess.run(["cp", "-a", "--reflink=auto", str(template()), str(self.path)], check=True)
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": str(self.path),
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            "WINELOADER": WINE,
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "HOME": str(self.home),
        })
        self.env.pop("KZ_WINE_TEMPLATE", None)
        # A persistent server: programs start quickly and the registry
        # stays in one place until close().
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)
        self._started = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for p in self._started:
            if p.poll() is None:
                p.kill()
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- paths -------------------------------------------------------------

    def drive_c(self, relative=""):
        """The Unix path of C:\\<relative> (forward or back slashes)."""
        return self.path / "drive_c" / relative.replace("\\", "/")

    @staticmethod
    def windows_path(unix_path):
        """The Windows spelling of a Unix path inside the prefix's C: drive,
        or on Z: for any other."""
        p = Path(unix_path).resolve()
        return "Z:" + str(p).replace("/", "\\")

    def c_path(self, relative):
        return "C:\\" + relative.replace("/", "\\")

    def install(self, source, relative):
        """Copies a host file into C:\\<relative>; returns its Unix path."""
        dest = self.drive_c(relative)
        dest.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, dest)
        return dest

    # ---- programs ----------------------------------------------------------

    def run(self, args, cwd=None, timeout=120, check=False):
        """Runs a Windows command line (a list; the first item a Unix or
        Windows path) and waits for it. Returns the CompletedProcess, its
        output as text."""
        # Output goes through files, not pipes: the wine services that the
        # first program of a prefix starts inherit its handles and would
        # keep a pipe open for ever.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            r = subprocess.run([WINE] + [str(a) for a in args], env=self.env, cwd=cwd, timeout=timeout,
                               stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            out.seek(0)
            err.seek(0)
            r.stdout = out.read().decode("utf-8", "replace")
            r.stderr = err.read().decode("utf-8", "replace")
        if check and r.returncode != 0:
            raise RuntimeError(f"{args} exited with {r.returncode}: {r.stdout} {r.stderr}")
        return r

    def start(self, args, cwd=None):
        """Starts a Windows program without waiting; returns the Popen."""
        p = subprocess.Popen([WINE] + [str(a) for a in args], env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._started.append(p)
        return p

    # ---- registry ----------------------------------------------------------

    def reg_add(self, key, value, kind, data):
        """Sets a registry value: kind REG_SZ, REG_DWORD, REG_BINARY ...;
        value None sets the key's default value."""
        args = ["reg", "add", key, "/f", "/t", kind, "/d", str(data)]
        args[3:3] = ["/ve"] if value is None else ["/v", value]
        r = self.run(args)
        if r.returncode != 0:
            raise RuntimeError(f"reg add {key} {value} failed: {r.stdout!r} {r.stderr!r}")

    def reg_add_key(self, key):
        r = self.run(["reg", "add", key, "/f"])
        if r.returncode != 0:
            raise RuntimeError(f"reg add {key} failed")

    def reg_delete(self, key, value=None):
        args = ["reg", "delete", key, "/f"] + ([] if value is None else ["/v", value])
        self.run(args)

    def reg_query(self, key, value=None):
        """(type, data) of a value, data as reg prints it (REG_DWORD as
        "0x..."); None when the key or value is missing. With value None,
        True when the key exists, else None."""
        args = ["reg", "query", key] + ([] if value is None else ["/v", value])
        r = self.run(args)
        if r.returncode != 0:
            return None
        if value is None:
            return True
        for line in r.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == value.lower() and parts[1].startswith("REG_"):
                return parts[1], parts[2] if len(parts) > 2 else ""
        return None

    def reg_dword(self, key, value):
        """A REG_DWORD value as an unsigned integer, or None."""
        got = self.reg_query(key, value)
        if got is None:
            return None
        return int(got[1], 16) & 0xFFFFFFFF


def sections(text):
    """A listing of "[name]" lines, each followed by its rows (as
    kzlauncher-expect prints them): {name line: [rows]}."""
    found, current = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            current = line
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return found


# ---- Dialog helper -------------------------------------------------------------

class Dialog:
    """One dialog or message box as the helper saw it."""

    def __init__(self, number, cls, caption, rect, tick):
        self.number, self.cls, self.caption, self.rect = number, cls, caption, rect
        self.shown_tick = tick   # the helper's millisecond clock when it appeared
        self.gone_tick = None
        self.controls = {}   # id -> (class, text, style)
        self.control_rects = {}  # id -> (left, top, width, height) on the screen
        self.rows = {}       # list box id -> [rows]
        self.answers = []
        self.gone = False

    def text(self, control_id):
        return self.controls[control_id][1]

    def has(self, control_id):
        return control_id in self.controls

    def all_text(self):
        return [self.caption] + [c[1] for c in self.controls.values()]


class DialogHelper:
    """Runs kzdialog in the prefix with answer rules, e.g.
    DialogHelper(prefix, ["--press", "id:1003=1000", "--press", "Gandrovia=2"]).
    `classes` names further window classes to log (a splash window, say)."""

    def __init__(self, prefix, rules=(), timeout=300, settle_ms=300, classes=()):
        self.log = prefix.drive_c("kzharness/dialogs.log")
        self.log.parent.mkdir(parents=True, exist_ok=True)
        exe = prefix.install(program("kzdialog"), "kzharness/kzdialog.exe")
        self.process = prefix.start([exe, prefix.c_path("kzharness/dialogs.log"), "--timeout", timeout,
                                     "--settle", settle_ms] + [a for c in classes for a in ("--class", c)]
                                    + list(rules))
        wait_for(lambda: self.log.exists() and "ready" in self.log.read_text(), 60, "the dialog helper to start")

    def dialogs(self):
        """Every dialog logged so far, in the order they appeared."""
        found = {}
        if not self.log.exists():
            return []
        for line in self.log.read_text(encoding="utf-8", errors="replace").splitlines():
            f = line.split("\t")
            if f[0] == "window" and len(f) >= 9:
                found[int(f[1])] = Dialog(int(f[1]), f[2], f[3], tuple(int(v) for v in f[4:8]), int(f[8]))
            elif f[0] == "control" and len(f) >= 10:
                found[int(f[1])].controls[int(f[2])] = (f[3], f[4], int(f[5], 16))
                found[int(f[1])].control_rects[int(f[2])] = tuple(int(v) for v in f[6:10])
            elif f[0] == "row" and len(f) >= 5:
                found[int(f[1])].rows.setdefault(int(f[2]), []).append(f[4])
            elif f[0] == "answer" and len(f) >= 3:
                found[int(f[1])].answers.append(f[2])
            elif f[0] == "gone" and len(f) >= 3:
                found[int(f[1])].gone = True
                found[int(f[1])].gone_tick = int(f[2])
        return [found[n] for n in sorted(found)]


# ---- Address recorder ----------------------------------------------------------

class UrlRecorder:
    """Registers kzurlrec as the prefix's http handler; addresses() lists
    what the shell handed it."""

    def __init__(self, prefix):
        self.log = prefix.drive_c("kzharness/urls.txt")
        prefix.install(program("kzurlrec"), "kzharness/kzurlrec.exe")
        command = '"' + prefix.c_path("kzharness/kzurlrec.exe") + '" "%1"'
        # Wine's own handler would rewrite the address; ours gets it as is.
        prefix.reg_delete(r"HKCR\http\shell\open\ddeexec")
        prefix.reg_add(r"HKCR\http\shell\open\command", None, "REG_SZ", command)
        prefix.reg_add(r"HKCR\http", "URL Protocol", "REG_SZ", "")

    def addresses(self):
        if not self.log.exists():
            return []
        return self.log.read_text(encoding="utf-8").splitlines()


# ---- Stub game -------------------------------------------------------------------

def stub_game(folder, progress=None, sleep_ms=0, exit_code=0, readonly=False, hold_ms=0, box=None,
              name="Gandrovia.dat"):
    """Puts the stub game into a game folder (a Unix path inside the
    prefix) as `name`, with its orders in kzstub.ini. `progress` is a
    Windows path of a file it copies to data\\VXLData.tad; `box` a text
    it asks Yes/No/Cancel about first (the answer is logged)."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(program("kzstubgame"), folder / name)
    lines = [f"sleep={sleep_ms}", f"exit={exit_code}", f"readonly={1 if readonly else 0}", f"hold={hold_ms}"]
    if progress:
        lines.append(f"progress={progress}")
    if box:
        lines.append(f"box={box}")
    (folder / "kzstub.ini").write_text("\n".join(lines) + "\n")


def stub_log(folder):
    """What the stub game recorded: {"cmdline": ..., "cwd": ..., "exe": ...},
    empty when it never ran."""
    log = Path(folder) / "kzstub.log"
    if not log.exists():
        return {}
    return dict(line.split("=", 1) for line in log.read_text(errors="replace").splitlines() if "=" in line)


# ---- Waiting ---------------------------------------------------------------------

def wait_for(condition, seconds, what):
    """Polls `condition` until it holds; fails the scenario after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out after {seconds} s waiting for {what}")


class ScenarioCase(unittest.TestCase):
    """A test case whose every test runs in its own fresh prefix
    (self.prefix)."""

    def setUp(self):
        self.prefix = Prefix()
        self.addCleanup(self.prefix.close)
