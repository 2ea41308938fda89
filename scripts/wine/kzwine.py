"""The Wine scenario harness's host side: a fresh prefix per scenario, the
programs that run in it, the registry, and the dialog helper, address
recorder and stub game that stand beside the program under test.

Scenario scripts import this module; scripts/wine/run-scenario runs them
(see README.md)."""
import contextlib
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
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


OWNER_MARK = ".kz-owner"


def _process_start(pid):
    """When process `pid` began (clock ticks since boot), or None when it
    is gone; a pid and its start name one process, though pids are reused."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    return stat.rsplit(")", 1)[1].split()[19]


_swept = [False]


def sweep_abandoned():
    """Removes the scratch folders of runs that ended without cleaning up:
    a run that ctest's timeout or a stopped machine killed leaves its
    prefixes behind, and a few dozen of them fill a disk. A folder is
    abandoned when the process its owner mark names has ended; one with no
    mark is being made, or is not ours, and stays."""
    if _swept[0]:
        return
    _swept[0] = True
    for folder in Path(tempfile.gettempdir()).glob("kz-*"):
        try:
            pid, start = (folder / OWNER_MARK).read_text().split()
        except (OSError, ValueError):
            continue
        if _process_start(int(pid)) != start:
            end_processes(folder, under=True)
            _unmount_under(folder)
            shutil.rmtree(folder, ignore_errors=True)


def _unmount_under(folder):
    """Unmounts every file system mounted inside `folder` (a case's small
    drive): removing the folder would only empty it, and the mount would
    stay until the machine restarts."""
    try:
        mounts = Path("/proc/self/mounts").read_text().splitlines()
    except OSError:
        return
    inside = str(Path(folder).resolve()) + "/"
    for line in mounts:
        # /proc/self/mounts writes a space in a path as \040.
        point = line.split()[1].replace("\\040", " ")
        if point.startswith(inside):
            subprocess.run(["umount", "-l", point], capture_output=True, check=False)


def end_processes(prefix, under=False, spare=()):
    """Ends the wineserver and every process of the prefix `prefix` (with
    `under`, of every prefix inside that folder: a killed run's, whose
    wineserver and programs outlive it on a prefix about to be removed and
    would load every later case), those the harness started and those Wine
    started itself; `spare`: pids left alone. A prefix's wineserver is
    asked to end its programs first; a hung one may end neither them nor
    itself, and what is left after ten seconds is killed (at once in a
    killed run's folder, whose server nobody waits for). Wine's services
    may still be starting as the first are killed, so the prefix is looked
    at until none is left, or, for a process that will not die, for forty
    seconds."""
    spare = set(spare)
    grace = 0 if under else 10
    if not under:
        with contextlib.suppress(subprocess.TimeoutExpired):
            subprocess.run([WINESERVER, "-k"], env=dict(os.environ, WINEPREFIX=str(prefix)),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    started = time.monotonic()
    while time.monotonic() < started + 40:
        left = [pid for pid in wine_processes(prefix, under) if pid not in spare]
        if not left:
            return
        if time.monotonic() >= started + grace:
            for pid in left:
                with contextlib.suppress(OSError):
                    os.kill(pid, signal.SIGKILL)
        time.sleep(0.1)


def scratch_dir(prefix):
    """A new folder in the temporary folder, marked as this process's, so
    that a later run removes it if this one is killed before it can."""
    sweep_abandoned()
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    (folder / OWNER_MARK).write_text(f"{os.getpid()} {_process_start(os.getpid())}\n")
    return folder


def template():
    t = os.environ.get("KZ_WINE_TEMPLATE")
    if not t or not Path(t, "system.reg").exists():
        raise RuntimeError("no template prefix: run the scenarios under scripts/with-wine")
    return Path(t)


# Wine's own error channel stays on in every prefix, into a log beside the
# case's results, so a failure names its cause.
WINE_DEBUG = "-all,err+all"

# Wine's own programs, and the harness's helpers: a start of one that Wine
# failed is repeated, since it changes nothing the case relies on.
WINE_PROGRAMS = {"reg", "regedit", "start", "wineboot", "cmd"}

# A line Wine writes itself: its debug channels ("0024:err:win:..."), its
# loader's and its server's messages.
WINE_LINE = re.compile(r"^(?:[0-9a-f]{4,}:)?(?:(?:err|fixme|warn|trace):[\w-]*:|wine: |wine client error)")
# Of those, the ones that say Wine did not start the program or give it its
# desktop, rather than the program answering for itself.
WINE_START_FAILURE = re.compile(
    r"^(?:[0-9a-f]{4,}:)?(?:err:(?:environ|process|win|winediag|server|sync|module|explorer|virtual):|wine: |"
    r"wine client error|kzrun: could not start)")

# Of those, the words of Wine's loader failing a start before the program
# ran (it could not even set up the process's first thread): such a start
# is repeated for any program, since the program did nothing yet.
LOADER_FAILURE = re.compile(
    r"^(?:[0-9a-f]{4,}:)?(?:err:virtual:virtual_alloc_first_teb |wine: could not load kernel32\.dll)")

# A prefix's first start of Wine (its wineboot): how long one may take, and
# how many starts a case gets, each in a fresh copy of the template, before
# it fails. Together well inside ctest's timeout of a case. A start that
# hangs never ends; one beside other Wine work on two cores may take over a
# minute, and is no hang.
START_SECONDS = 300
START_ATTEMPTS = 3
# Why a start of the harness's own tests' hung_starts failed.
HUNG_START = "no answer (the stand-in of a hung start)"


def _command_line(pid):
    """A process's command line, empty once it has ended."""
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().lower()
    except OSError:
        return b""


def wine_processes(prefix, under=False):
    """The pids of the processes running with WINEPREFIX `prefix` (its
    wineserver, Wine's services and the programs in it), other than this
    one; with `under`, those of every prefix inside folder `prefix`."""
    entry = b"WINEPREFIX=" + str(prefix).encode() + (b"/" if under else b"\0")
    found = []
    # A process may end between the listing and the read of its entry:
    # every look at it is inside the try (a pattern's glob would look at
    # each entry's existence outside it, and an ending process answers
    # that look with ESRCH).
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            if entry in Path(f"/proc/{name}/environ").read_bytes():
                found.append(int(name))
        except OSError:
            continue
    return found


# Registry value types as the harness names them, and as reg prints them.
REG_TYPES = {"REG_NONE": 0, "REG_SZ": 1, "REG_EXPAND_SZ": 2, "REG_BINARY": 3, "REG_DWORD": 4,
             "REG_MULTI_SZ": 7, "REG_QWORD": 11}
REG_NAMES = {number: name for name, number in REG_TYPES.items()}

# Bumped by wait_for at each look: a registry read inside a wait sees the
# registry as it is then, not as an earlier read found it.
_looks = [0]


def program_name(first):
    """The bare lower-case name of a command line's program: "reg" for
    reg, C:\\x\\REG.EXE or /path/reg.exe."""
    name = str(first).replace("\\", "/").rsplit("/", 1)[-1].lower()
    return name[:-4] if name.endswith(".exe") else name


def wine_lines(text):
    """The lines of a program's error output that Wine wrote itself."""
    return [line for line in text.splitlines() if WINE_LINE.match(line)]


def start_failure(name, returncode, stdout, stderr, ran=None):
    """Why Wine failed to start the program, or None when the program
    answered itself (whatever its answer was). `ran`, when given, says
    whether the program got as far as its own first step."""
    if ran is not None:
        return None if ran() else "the program never began (no start mark)"
    if returncode == 0:
        return None
    for line in stderr.splitlines():
        if WINE_START_FAILURE.match(line.strip()):
            return line.strip()
    # reg always says something, so an exit with no word at all is Wine's,
    # not reg's.
    if name == "reg" and not stdout.strip() and not any(not WINE_LINE.match(l) for l in stderr.splitlines()):
        return f"exit {returncode} with no output"
    return None


def loader_failure(stderr):
    """The line of a program's error output that says Wine's loader failed
    its start before the program ran, or None."""
    return next((line.strip() for line in stderr.splitlines() if LOADER_FAILURE.match(line.strip())), None)


def _reg_data(kind, data):
    """A value's raw bytes from reg add's spelling of its data."""
    if kind in ("REG_SZ", "REG_EXPAND_SZ"):
        return (str(data) + "\0").encode("utf-16-le")
    if kind == "REG_MULTI_SZ":
        return "".join(part + "\0" for part in str(data).split("\\0") if part).encode("utf-16-le") + b"\0\0"
    if kind in ("REG_DWORD", "REG_QWORD"):
        number = data if isinstance(data, int) else int(str(data), 0)
        return (number & (0xFFFFFFFF if kind == "REG_DWORD" else 0xFFFFFFFFFFFFFFFF)).to_bytes(
            4 if kind == "REG_DWORD" else 8, "little")
    if kind in ("REG_BINARY", "REG_NONE"):
        return bytes.fromhex(str(data))
    raise ValueError(f"unknown registry type {kind}")


def _reg_text(number, raw):
    """A value's data as reg query prints it."""
    if number in (1, 2):
        return raw.decode("utf-16-le", "replace").split("\0", 1)[0]
    if number == 7:
        return "\\0".join(s for s in raw.decode("utf-16-le", "replace").split("\0") if s)
    if number in (4, 11) and len(raw) in (4, 8):
        return hex(int.from_bytes(raw, "little"))
    return raw.hex().upper()


class KzrunProcess(subprocess.Popen):
    """A start of kzrun, whose exit code is the program's own. kzrun writes
    that code to `code_file` before it ends. When Wine has killed kzrun's
    own Unix process on its way out (half a second after its end, which a
    loaded machine can take), the process reads -9; when the Unix process
    failed in the C library's clean-up after the program's end ("Inconsistency
    detected by ld.so: dl-fini.c"), it reads 127. Either way the code comes
    from the file instead, and `said` (a callable taking a line) is told so
    once, as "   stood in: PROGRAM: ..." for scripts/test to count. A kzrun
    killed before its program ended wrote no file, and its status stands.

    kzrun writes `mark_file` once Windows has made the program's process:
    began() tells a program that ran from one whose start Wine failed."""

    # Why the Unix process's status is not the program's.
    STOOD_IN = {-9: "Wine killed the Unix process lingering after the program's end",
                127: "the C library's clean-up failed after the program's end"}

    def __init__(self, args, code_file, mark_file=None, said=None, name="kzrun", **options):
        self.code_file = Path(code_file)
        self.mark_file = None if mark_file is None else Path(mark_file)
        self.name = name
        self._said = said
        self.stood_in = None    # the Unix process's status, once the file stood in for it
        super().__init__(args, **options)

    def began(self):
        """Whether kzrun made the program's process."""
        return self.mark_file is not None and self.mark_file.exists()

    def _own_code(self):
        if self.returncode in self.STOOD_IN and self.stood_in is None:
            try:
                # As a Unix exit status keeps it: the low eight bits.
                code = int(self.code_file.read_text().strip()) & 0xFF
            except (OSError, ValueError):
                return self.returncode
            if code != self.returncode:
                self.stood_in, self.returncode = self.returncode, code
                if self._said is not None:
                    self._said(f"   stood in: {self.name}: status {self.stood_in} "
                               f"({self.STOOD_IN[self.stood_in]}); the program's own code {code}\n")
        return self.returncode

    def poll(self):
        return None if super().poll() is None else self._own_code()

    def wait(self, timeout=None):
        super().wait(timeout)
        return self._own_code()


class Prefix:
    """A fresh copy of the template prefix with its own wineserver and a
    throwaway HOME, fully started (wineboot done) before any program of the
    case runs. Use as a context manager, or call close().

    The prefix's first start of Wine is not repeated in place: when Wine
    fails it or it hangs, the state it failed in would fail the next too,
    so the prefix's wineserver and its processes are ended and the case
    gets a fresh copy of the template, START_ATTEMPTS starts in all; then
    the case fails with Wine's log.

    Every program starts through run() or start(); a start of one of
    Wine's own programs or of the harness's helpers that Wine failed is
    repeated (up to three times), and Wine's error channel for the whole
    case goes to `wine_log`. Registry writes are kept and applied together
    by one start of the kzreg helper before the next program runs or the
    registry is read; reads in a row share one read of their keys.

    A test seam of the harness's own tests: the first `hung_starts` first
    starts leave a program running that never answers, started by Wine's
    own `start`, and count as hung, as Wine's own start with its services
    hangs on a loaded machine. Another: each start of run() or start()
    while `broken_starts` holds lines is not made; it ends at once with exit 1
    and the first of them as Wine's error output, as a start Wine broke."""

    def __init__(self, name="prefix", hung_starts=0):
        self.root = scratch_dir("kz-scenario.")
        self.path = self.root / "prefix"
        self.home = self.root / "home"
        self.home.mkdir()
        self.wine_log = output_dir() / (re.sub(r"[^\w.-]", "_", name) + ".wine.log")
        self.wine_log.write_text("")
        self._copy_template()
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": str(self.path),
            "WINEARCH": "win64",
            "WINEDEBUG": WINE_DEBUG,
            "WINELOADER": WINE,
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "HOME": str(self.home),
        })
        self.env.pop("KZ_WINE_TEMPLATE", None)
        self._started = []
        self._codes = 0         # kzrun starts so far, each with its code file
        self._orders = []       # registry orders not yet applied
        self._reg_keys = set()  # keys this case wrote or read
        self._reg_seen = None   # (moment, {key: None or {name: (type, bytes)}})
        self.repeats = []       # (program, reason) for each start repeated
        self.broken_starts = []
        self._own_errors = []   # [file, bytes copied, program] of each start with a mark of its own
        self._own_starts = 0
        try:
            self._boot(hung_starts)
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def hold_desktop(self, seconds=None):
        """Starts kzdesktop, which holds the prefix's desktop for the whole
        case, once it has made a window there: Wine starts the desktop's
        window once, now, and not again for each program after the one
        before it ended. kzdesktop waits for the desktop's explorer however
        slowly it starts. None once it holds the desktop, else why not: it
        could make no window, or the explorer ended without making the
        desktop (Wine had given up waiting for it and made a desktop
        window of its own, which the explorer cannot take over)."""
        seconds = START_SECONDS if seconds is None else seconds
        status = self.drive_c("kzharness/desktop.txt")
        status.parent.mkdir(parents=True, exist_ok=True)
        status.unlink(missing_ok=True)
        exe = self.install(program("kzdesktop"), "kzharness/kzdesktop.exe")
        mark = self.wine_log.stat().st_size
        holder = self.start([exe, self.c_path("kzharness/desktop.txt")])
        explorer_seen = False
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            said = status.read_text().strip() if status.exists() else ""
            if said == "ready" and holder.poll() is None:
                return None
            if said or holder.poll() is not None:
                break
            explorer = any(b"explorer.exe" in _command_line(pid) for pid in wine_processes(self.path))
            if explorer_seen and not explorer:
                said = "the desktop's explorer ended before it made the desktop"
                break
            explorer_seen = explorer_seen or explorer
            time.sleep(0.5)
        else:
            said = f"no desktop within {seconds} s"
        holder.kill()
        reason = "; ".join(self.wine_failures(mark)) or said or f"kzdesktop ended with {holder.poll()}"
        self._log(f"   no desktop: {reason}\n")
        return reason

    def _copy_template(self):
        subprocess.run(["cp", "-a", "--reflink=auto", str(template()), str(self.path)], check=True)

    def _boot(self, hung_starts):
        """Starts the prefix's wineserver, Wine's services and (with a
        display) the desktop's holder, so that the case's own first program
        has an ordinary start; after a failed or hung start, in a fresh copy
        of the template."""
        for attempt in range(1, START_ATTEMPTS + 1):
            if attempt > 1:
                self._end_wine()
                shutil.rmtree(self.path)
                shutil.rmtree(self.home)
                self.home.mkdir()
                self._copy_template()
            self._start_server()
            step = "wineboot"
            reason = self._start_wine(attempt, hung=attempt <= hung_starts)
            if reason is None and self.env.get("DISPLAY"):
                step = "kzdesktop"
                reason = self.hold_desktop()
            if reason is None:
                return
            if attempt < START_ATTEMPTS:
                self.repeats.append((step, reason))
                self._log(f"   repeated: {step}: {reason} (the next start in a fresh prefix)\n")
        lines = self.wine_log.read_text(encoding="utf-8", errors="replace").splitlines()
        raise RuntimeError(f"Wine could not start the prefix {self.path} in {START_ATTEMPTS} starts, each in a "
                           f"fresh copy of the template: {reason}\n--- the end of Wine's log ({self.wine_log}):\n"
                           + "\n".join(lines[-60:]))

    def _start_wine(self, attempt, hung=False):
        """One first start: None when it answered, else why not."""
        mark = self.wine_log.stat().st_size
        if hung:
            folder = self.drive_c("kzharness/hung")
            stub_game(folder, sleep_ms=3600 * 1000, name="kzhung.exe")
            self.run(["start", self.c_path("kzharness/hung/kzhung.exe")], cwd=folder, timeout=START_SECONDS,
                     check=True)
            wait_for(lambda: (folder / "kzstub.log").exists(), START_SECONDS, "the stand-in of a hung start")
            self._log(f"   {HUNG_START}\n")
            return HUNG_START
        try:
            r = self._run_once(["wineboot"], None, START_SECONDS, attempt)
        except subprocess.TimeoutExpired:
            self._log(f"   no answer within {START_SECONDS} s\n")
            return f"no answer within {START_SECONDS} s"
        if r.returncode == 0:
            return None
        return "; ".join(self.wine_failures(mark)) or f"exit {r.returncode}"

    def _end_wine(self):
        """Ends the prefix's wineserver and every process of the prefix,
        and collects the harness's starts."""
        for p in self._started:
            if p.poll() is None:
                p.kill()
        end_processes(self.path)
        for p in self._started:
            with contextlib.suppress(subprocess.TimeoutExpired):
                p.wait(30)
        self._started = []
        self._copy_own_errors()
        self._own_errors = []

    def wine_failures(self, since=0):
        """Wine's own words of a failed start in the case's log, from byte
        `since` on."""
        with open(self.wine_log, "rb") as log:
            log.seek(since)
            text = log.read().decode("utf-8", "replace")
        return [line.strip() for line in text.splitlines() if WINE_START_FAILURE.match(line)]

    def _start_server(self):
        # A persistent server: programs start quickly and the registry
        # stays in one place until close().
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)

    def restart_server(self):
        """Stops the prefix's wineserver and starts it again (what it reads
        only at its start, such as the drive types, is read anew); the
        registry writes made so far are kept. The prefix's services start
        again with its next program, so what the case sets up before that
        (a drive's link, say) is what they find."""
        self.flush_registry()
        for flag in ("-k", "-w"):
            subprocess.run([WINESERVER, flag], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._start_server()

    def close(self):
        self._end_wine()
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

    def _log(self, text):
        with open(self.wine_log, "a", encoding="utf-8") as log:
            log.write(text)

    def run(self, args, cwd=None, timeout=None, check=False, attempts=None, ran=None):
        """Runs a Windows command line (a list; the first item a Unix or
        Windows path) and waits for it. Returns the CompletedProcess, its
        output as text, with `wine_failure` set when Wine never started the
        program. A start of Wine's own programs (reg, regedit, start,
        wineboot, cmd) or of a kz helper that Wine failed, or that never
        answered within `timeout`, is repeated; so is a start of any
        program that Wine's loader failed before the program ran
        (LOADER_FAILURE, and no process made by kzrun), and no other:
        `attempts` starts in all (three by default). A program that began
        answers for itself, whatever Wine said of the programs it started.
        `ran`: a callable that tells whether the program began (its own
        mark). `timeout` covers Wine's start of the program too: LOADED_WAIT
        unless given."""
        self.flush_registry()
        self._reg_seen = None
        timeout = LOADED_WAIT if timeout is None else timeout
        name = program_name(args[0])
        helper = name in WINE_PROGRAMS or name.startswith("kz")
        attempts = attempts or 3
        for attempt in range(1, attempts + 1):
            try:
                r = self._run_once(args, cwd, timeout, attempt)
                reason = start_failure(name, r.returncode, r.stdout, r.stderr, ran)
                if reason is not None and not helper:
                    # A program that began may have done what a second
                    # start would do again, and its error output also
                    # holds Wine's words of every program it started: only
                    # kzrun's missing mark with the loader's words proves
                    # that this program never ran.
                    never_ran = None if r.began else loader_failure(r.stderr)
                    if never_ran is None:
                        reason = None if r.began else reason
                        break
                    reason = never_ran
            except subprocess.TimeoutExpired:
                if not helper or attempt == attempts:
                    self._log(f"   no answer within {timeout} s\n")
                    raise
                reason = f"no answer within {timeout} s"
            if reason is None or attempt == attempts:
                break
            self.repeats.append((name, reason))
            self._log(f"   repeated: {name}: {reason}\n")
            time.sleep(2)
        r.wine_failure = reason
        if reason is not None:
            self._log(f"   Wine did not start {name}: {reason}\n")
        if check and r.returncode != 0:
            why = f"Wine did not start it ({reason}); " if reason else ""
            raise RuntimeError(f"{args} exited with {r.returncode}: {why}{r.stdout} {r.stderr[-3000:]}")
        return r

    def _run_once(self, args, cwd, timeout, attempt):
        # Output goes through files, not pipes: the wine services that the
        # first program of a prefix starts inherit its handles and would
        # keep a pipe open for ever.
        self._log(f"== {time.strftime('%H:%M:%S')} {' '.join(str(a) for a in args)}"
                  + (f" (start {attempt})" if attempt > 1 else "") + "\n")
        if self.broken_starts:
            said = self.broken_starts.pop(0)
            self._log(f"{said}\n   exit 1\n")
            r = subprocess.CompletedProcess(args, 1, "", said + "\n")
            r.began = False
            return r
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            try:
                with self._popen(self._through_kzrun(args), cwd=cwd, stdout=out, stderr=err) as process:
                    try:
                        process.wait(timeout)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
                        raise
                r = subprocess.CompletedProcess(args, process.returncode)
                # None for Wine's own programs, which start without kzrun.
                r.began = process.began() if isinstance(process, KzrunProcess) else None
            finally:
                err.seek(0)
                errors = err.read().decode("utf-8", "replace")
                self._log("".join(line + "\n" for line in wine_lines(errors)))
            out.seek(0)
            r.stdout = out.read().decode("utf-8", "replace")
            r.stderr = errors
        self._log(f"   exit {r.returncode}\n")
        return r

    def kzrun(self):
        """The Unix path of kzrun.exe in the prefix, copied there once."""
        kzrun = self.drive_c("kzharness/kzrun.exe")
        if not kzrun.exists():
            self.install(program("kzrun"), "kzharness/kzrun.exe")
        return kzrun

    def _through_kzrun(self, args):
        """The command line for wine64: every program but Wine's own runs
        through kzrun, which starts it with CreateProcess in the same folder
        and with the same command line as a user's shell would, and ends
        with the program's own exit code. Wine ends a program's Unix process
        with SIGKILL when it is still there half a second after the program
        has ended, which its libraries' clean-up can take on a loaded
        machine, and that clean-up has failed in the C library's own: the
        code would read -9 or 127 although the program had answered. A
        program named by its Unix path is named by its Windows one: on C:
        inside the prefix, else on Z:."""
        args = [str(a) for a in args]
        name = program_name(args[0])
        if name == "kzrun" or name in WINE_PROGRAMS:
            return args
        first = Path(args[0])
        if first.is_file():
            try:
                args[0] = self.c_path(str(first.resolve().relative_to(self.drive_c().resolve())))
            except ValueError:
                args[0] = self.windows_path(first)
        return [str(self.kzrun())] + args

    def start(self, args, cwd=None, env=None, stderr=None, ran=None, what=None, attempts=3):
        """Starts a Windows program without waiting; returns the Popen. Its
        error output goes to `stderr` (a file), or to the case's Wine log;
        `env` replaces the prefix's environment.

        `ran`: a callable that tells whether the program has made its own
        mark (a file it writes once it holds what the case needs). The
        start then waits for that mark or the program's end (LOADED_WAIT at
        most; `what` names the program in a failure). A program that ended
        before its mark is started again when Wine's loader failed it
        before it ran (LOADER_FAILURE, and no process made by kzrun),
        `attempts` starts in all; any other end fails the case at once,
        with Wine's words."""
        self.flush_registry()
        self._reg_seen = None
        if ran is None:
            return self._start_once(args, cwd, env, stderr, 1)
        name = program_name(args[0])
        what = what or name
        for attempt in range(1, attempts + 1):
            # The program's own error output, so that Wine's words of its
            # start are its own and no other program's of the prefix.
            self._own_starts += 1
            errors = self.root / "starts" / f"{self._own_starts}.txt"
            errors.parent.mkdir(exist_ok=True)
            with open(errors, "wb") as sink:
                process = self._start_once(args, cwd, env, sink, attempt)
            self._own_errors.append([errors, 0, name])
            wait_for(lambda: ran() or process.poll() is not None, LOADED_WAIT, what)
            self._copy_own_errors()
            if ran():
                return process
            said = errors.read_text(encoding="utf-8", errors="replace")
            # Once kzrun made its process the program ran: the loader's
            # words are then of a program it started.
            reason = None if getattr(process, "began", lambda: False)() else loader_failure(said)
            if reason is None:
                words = "; ".join(wine_lines(said)) or "nothing"
                raise AssertionError(f"{what} ended (exit {process.returncode}) before its own mark; Wine said: "
                                     f"{words}")
            if attempt == attempts:
                raise AssertionError(f"Wine's loader failed each of {attempts} starts of {what}: {reason}")
            self.repeats.append((name, reason))
            self._log(f"   repeated: {name}: {reason}\n")
            time.sleep(2)

    def _start_once(self, args, cwd, env, stderr, attempt):
        self._log(f"== {time.strftime('%H:%M:%S')} started: {' '.join(str(a) for a in args)}"
                  + (f" (start {attempt})" if attempt > 1 else "") + "\n")
        with open(self.wine_log, "ab") if stderr is None else contextlib.nullcontext(stderr) as sink:
            if self.broken_starts:
                # A start Wine broke: at once exit 1, its words as the
                # program's error output.
                said = self.broken_starts.pop(0)
                p = subprocess.Popen(["sh", "-c", 'echo "$0" >&2; exit 1', said], stdout=subprocess.DEVNULL,
                                     stderr=sink)
            else:
                p = self._popen(self._through_kzrun(args), cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                stderr=sink)
        self._started.append(p)
        return p

    def _copy_own_errors(self):
        """Copies into the case's Wine log what Wine wrote so far to the
        error output of each program started with a mark of its own."""
        for entry in self._own_errors:
            path, copied, name = entry
            with open(path, "rb") as own:
                own.seek(copied)
                text = own.read()
            entry[1] = copied + len(text)
            lines = wine_lines(text.decode("utf-8", "replace"))
            if lines:
                self._log(f"   {name} ({path.name}) said:\n" + "".join(line + "\n" for line in lines))

    def _popen(self, args, env=None, **options):
        """wine64 with `args`; a start of kzrun is told where to keep the
        program's exit code and its mark of the program's start (see
        KzrunProcess)."""
        args = [str(a) for a in args]
        env = dict(env or self.env)
        if program_name(args[0]) != "kzrun":
            return subprocess.Popen([WINE] + args, env=env, stdin=subprocess.DEVNULL, **options)
        self._codes += 1
        code_file = self.root / "codes" / f"{self._codes}.txt"
        mark_file = code_file.with_suffix(".started")
        code_file.parent.mkdir(exist_ok=True)
        env["KZRUN_CODE"] = self.windows_path(code_file)
        env["KZRUN_MARK"] = self.windows_path(mark_file)
        return KzrunProcess([WINE] + args, code_file, mark_file, said=self._log,
                            name=program_name(args[1]) if len(args) > 1 else "kzrun", env=env,
                            stdin=subprocess.DEVNULL, **options)

    # ---- registry ----------------------------------------------------------

    def reg_add(self, key, value, kind, data):
        """Sets a registry value: kind REG_SZ, REG_DWORD, REG_BINARY ...;
        value None sets the key's default value. Data as reg add takes it
        (a REG_BINARY as hex digits, a REG_DWORD as a number)."""
        if kind not in REG_TYPES:
            raise ValueError(f"reg add {key} {value}: unknown type {kind}")
        try:
            raw = _reg_data(kind, data)
        except ValueError as e:
            raise ValueError(f"reg add {key} {value}: {kind} data {data!r} is not valid: {e}") from None
        self._order("set", key, _hex_name(value or ""), str(REG_TYPES[kind]), raw.hex())

    def reg_add_key(self, key):
        self._order("key", key)

    def reg_delete(self, key, value=None):
        """Deletes a key with all under it, or one value; what is missing
        already is no fault."""
        if value is None:
            self._order("delkey", key)
        else:
            self._order("delvalue", key, _hex_name(value))

    def _order(self, *fields):
        if any("\t" in f or "\n" in f for f in fields):
            raise ValueError(f"registry order with a tab or line break: {fields!r}")
        self._orders.append("\t".join(fields))
        self._reg_keys.add(fields[1])
        self._reg_seen = None

    def flush_registry(self):
        """Applies the registry writes made so far, in one start."""
        if not self._orders:
            return
        orders, self._orders = self._orders, []
        results = self._kzreg(orders)
        errors = [line.split("\t") for line in results if line.startswith("error\t")]
        if errors:
            failed = "; ".join(f"{orders[int(e[1]) - 1] if 0 < int(e[1]) <= len(orders) else 'orders'}: error {e[2]}"
                               for e in errors)
            raise RuntimeError(f"registry writes failed: {failed}")

    def _kzreg(self, orders):
        """Runs the kzreg helper on `orders`; returns its result lines."""
        folder = self.drive_c("kzharness")
        folder.mkdir(parents=True, exist_ok=True)
        exe = folder / "kzreg.exe"
        if not exe.exists():
            shutil.copyfile(program("kzreg"), exe)
        (folder / "kzreg-orders.txt").write_text("".join(o + "\n" for o in orders), encoding="utf-8")
        results = folder / "kzreg-results.txt"
        results.unlink(missing_ok=True)

        def began():
            return results.exists() and results.read_text(encoding="utf-8", errors="replace").startswith("started")

        # Its callers have applied or taken every pending write: run() has
        # nothing of its own to apply first.
        r = self.run([self.c_path("kzharness/kzreg.exe"), self.c_path("kzharness/kzreg-orders.txt"),
                      self.c_path("kzharness/kzreg-results.txt")], ran=began)
        lines = results.read_text(encoding="utf-8", errors="replace").splitlines() if results.exists() else []
        if r.wine_failure or "done" not in lines:
            raise RuntimeError(f"the registry helper did not finish (exit {r.returncode}): "
                               f"{r.wine_failure or ''} {r.stderr[-2000:]}")
        return lines

    def _moment(self):
        """What a registry read still holds for: the same look of wait_for
        and the same started programs still running."""
        return _looks[0], tuple(p.poll() is None for p in self._started)

    def _registry(self, key):
        """{name in lower case: (type number, bytes)} of a key's own values,
        or None when it is missing. Reads in a row share one read of every
        key the case has named."""
        self.flush_registry()
        self._reg_keys.add(key)
        seen = self._reg_seen
        if seen is None or seen[0] != self._moment() or key.lower() not in seen[1]:
            keys = sorted(self._reg_keys)
            found = {k.lower(): None for k in keys}
            for line in self._kzreg([f"dump\t{k}" for k in keys]):
                f = line.split("\t")
                if f[0] == "key" and len(f) == 3:
                    found[f[1].lower()] = {} if f[2] == "1" else None
                elif f[0] == "value" and len(f) == 5 and found.get(f[1].lower()) is not None:
                    name = bytes.fromhex(f[2]).decode("utf-16-le", "replace")
                    found[f[1].lower()][name.lower()] = (int(f[3]), bytes.fromhex(f[4]))
            self._reg_seen = seen = (self._moment(), found)
        return seen[1][key.lower()]

    def reg_query(self, key, value=None):
        """(type, data) of a value, data as reg prints it (REG_DWORD as
        "0x..."); None when the key or value is missing. With value None,
        True when the key exists, else None."""
        values = self._registry(key)
        if values is None:
            return None
        if value is None:
            return True
        got = values.get(value.lower())
        if got is None:
            return None
        return REG_NAMES.get(got[0], f"REG_{got[0]}"), _reg_text(got[0], got[1])

    def reg_dword(self, key, value):
        """A REG_DWORD value as an unsigned integer, or None."""
        got = self.reg_query(key, value)
        if got is None:
            return None
        return int(got[1], 16) & 0xFFFFFFFF


def _hex_name(name):
    return name.encode("utf-16-le").hex()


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
    `classes` names further window classes to log (a splash window, say).
    It answers until the case's prefix is closed (`timeout` 0), however
    long a loaded machine takes to show a dialog: a helper that gave up
    after 300 s left a launcher's results unanswered once its game took
    three minutes to reach the title."""

    def __init__(self, prefix, rules=(), timeout=0, settle_ms=300, classes=()):
        self.log = prefix.drive_c("kzharness/dialogs.log")
        self.log.parent.mkdir(parents=True, exist_ok=True)
        exe = prefix.install(program("kzdialog"), "kzharness/kzdialog.exe")
        before = self._readies()
        self.process = prefix.start([exe, prefix.c_path("kzharness/dialogs.log"), "--timeout", timeout,
                                     "--settle", settle_ms] + [a for c in classes for a in ("--class", c)]
                                    + list(rules),
                                    ran=lambda: self._readies() > before, what="the dialog helper to start")

    def _readies(self):
        # Helpers of one case log to one file, each its "ready" as it starts.
        return self.log.read_text().splitlines().count("ready") if self.log.exists() else 0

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
              name="Gandrovia.dat", child=None, child_done=None):
    """Puts the stub game into a game folder (a Unix path inside the
    prefix) as `name`, with its orders in kzstub.ini. `progress` is a
    Windows path of a file it copies to data\\VXLData.tad; `box` a text
    it asks Yes/No/Cancel about first (the answer is logged); `child` a
    command line it starts and waits for before it ends (how it ended is
    logged as "child"); a Unix program gives no process to wait on, and
    then `child_done`, a Windows path of a file the child makes as it
    ends, is waited for instead."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(program("kzstubgame"), folder / name)
    lines = [f"sleep={sleep_ms}", f"exit={exit_code}", f"readonly={1 if readonly else 0}", f"hold={hold_ms}"]
    if progress:
        lines.append(f"progress={progress}")
    if box:
        lines.append(f"box={box}")
    if child:
        lines.append(f"child={child}")
    if child_done:
        lines.append(f"childdone={child_done}")
    (folder / "kzstub.ini").write_text("\n".join(lines) + "\n")


def stub_log(folder):
    """What the stub game recorded: {"cmdline": ..., "cwd": ..., "exe": ...},
    empty when it never ran."""
    log = Path(folder) / "kzstub.log"
    if not log.exists():
        return {}
    return dict(line.split("=", 1) for line in log.read_text(errors="replace").splitlines() if "=" in line)


# ---- Waiting ---------------------------------------------------------------------

# The limit of a wait for what a Wine program will do when a load can hold
# it up: its start, its window or first file, its end, the game's passes.
# Beside other Wine work on two cores a Wine program's start took over a
# minute, so such a wait allows five minutes: a case that passes never
# meets it, and it only tells a hang from slowness.
LOADED_WAIT = 300


def wait_for(condition, seconds, what):
    """Polls `condition` until it holds; fails the scenario after `seconds`
    (LOADED_WAIT for what a load can hold up)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        _looks[0] += 1
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out after {seconds} s waiting for {what}")


# ---- Display and sound -----------------------------------------------------------

# How many starts a virtual display or sound server gets. A server that
# ended before it was up failed its start, its own end the proof (beside
# others starting at once it may lose a display number or a socket), and is
# started again; one still running is slow, and is waited for up to
# LOADED_WAIT (a loaded machine holds up its start as any program's), then
# fails.
SERVER_STARTS = 3


class ServerError(RuntimeError):
    """A display or sound server that did not come up; its words say why."""


def _server_env(extra=()):
    # Without a Wine prefix in their environment: a failed start of a
    # prefix ends every process that names it, and must not end the display
    # and sound its programs need.
    env = {k: v for k, v in os.environ.items() if k != "WINEPREFIX"}
    env.update(extra)
    return env


def _start_server(what, start, is_up, log, seconds, say):
    """Starts a server with `start(out)` (a Popen whose output goes to the
    open file `out`, appended to the file `log`) until `is_up(process)`
    answers: SERVER_STARTS starts in all for a server that ended first,
    each repeat told to `say` with the server's words; `seconds`
    (LOADED_WAIT) for one that runs on. Returns the process; raises
    ServerError with the server's own words."""
    seconds = LOADED_WAIT if seconds is None else seconds
    for attempt in range(1, SERVER_STARTS + 1):
        since = Path(log).stat().st_size if Path(log).exists() else 0
        with open(log, "ab") as out:
            process = start(out)
        deadline = time.monotonic() + seconds
        while not is_up(process) and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        # It may have come up as it ended: its end is looked at after.
        up = is_up(process)
        with open(log, "rb") as kept:
            kept.seek(since)
            words = " ".join(kept.read().decode("utf-8", "replace").split()) or "nothing"
        if up:
            return process
        if process.poll() is None:
            process.kill()
            process.wait()
            raise ServerError(f"{what} was not up within {seconds} s (start {attempt} of {SERVER_STARTS}), "
                              f"though running; it said: {words}")
        if attempt == SERVER_STARTS:
            raise ServerError(f"{what} ended (exit {process.returncode}) before it was up, in each of "
                              f"{SERVER_STARTS} starts; at the last it said: {words}")
        say(f"   repeated: {what}: ended (exit {process.returncode}) before it was up; it said: {words}")


def _say(text):
    print(text, file=sys.stderr, flush=True)


def start_display(log, args=(), seconds=None, command="Xvfb", say=_say):
    """Starts a virtual X display (Xvfb with `args`); returns (its Popen,
    the display number) once it takes connections. Xvfb picks a number
    nobody uses and names it once it takes connections, so displays
    started side by side never share one. Its output goes to the file
    `log`. An Xvfb that ends before naming its display is started again;
    one that runs on without naming it fails after `seconds` (see
    _start_server)."""
    pipe = {}

    def start(out):
        if pipe:
            os.close(pipe["read"])
        read, write = os.pipe()
        pipe.update(read=read, text=b"")
        try:
            return subprocess.Popen([command, "-displayfd", str(write), *args], pass_fds=(write,),
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                    env=_server_env())
        finally:
            os.close(write)

    def named(process):
        # The number is whole once its line has ended.
        while b"\n" not in pipe["text"] and select.select([pipe["read"]], [], [], 0)[0]:
            chunk = os.read(pipe["read"], 64)
            if not chunk:
                break
            pipe["text"] += chunk
        return b"\n" in pipe["text"] and pipe["text"].strip().isdigit()

    try:
        process = _start_server("Xvfb", start, named, log, seconds, say)
    finally:
        if pipe:
            os.close(pipe["read"])
    return process, int(pipe["text"])


def start_sound(runtime, log, seconds=None, command="pulseaudio", say=_say):
    """Starts a PulseAudio server with only a null sink "kz" (DirectSound
    and DirectMusic play into it), its socket `runtime`/native; returns its
    Popen once the socket takes connections. Its output goes to the file
    `log`. A server that ends before that is started again; one that runs
    on without its socket fails after `seconds` (see _start_server)."""
    runtime = Path(runtime)
    runtime.mkdir(parents=True, exist_ok=True)
    socket_path = runtime / "native"

    def start(out):
        return subprocess.Popen([command, "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                                 "--disallow-exit", "-n", "--load=module-null-sink sink_name=kz",
                                 f"--load=module-native-protocol-unix socket={socket_path} auth-anonymous=1"],
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                env=_server_env({"PULSE_RUNTIME_PATH": str(runtime)}))

    def answers(process):
        with socket.socket(socket.AF_UNIX) as client:
            try:
                client.connect(str(socket_path))
            except OSError:
                return False
            return True

    return _start_server("pulseaudio", start, answers, log, seconds, say)


class ScenarioCase(unittest.TestCase):
    """A test case whose every test runs in its own fresh prefix
    (self.prefix)."""

    def setUp(self):
        self.prefix = Prefix(self.id())
        self.addCleanup(self.prefix.close)
        self._kept = []
        self.addCleanup(self._keep_files)

    def small_drive(self, kilobytes, letter="e"):
        """A drive of the prefix's own (`letter`:) that holds `kilobytes`: a
        tmpfs, unmounted when the case ends, or by a later run's sweep when
        this one is killed first. None when nothing can be mounted here."""
        holder = scratch_dir("kz-drive.")
        self.addCleanup(shutil.rmtree, holder, True)
        mount = holder / "drive"
        mount.mkdir()
        made = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={kilobytes}k,mode=0777", "kzfull", str(mount)],
                              capture_output=True)
        if made.returncode != 0:
            return None
        # A program of the case may still hold a file there: the drive goes
        # once nothing does.
        self.addCleanup(_unmount_under, holder)
        (self.prefix.path / "dosdevices" / f"{letter}:").symlink_to(mount)
        return mount

    def keep_on_failure(self, *paths):
        """Files of the prefix (a trace, a helper's log) that are copied
        beside the case's results when it fails, named after the case, as
        the prefix itself goes with the case."""
        self._kept.extend(paths)

    def _keep_files(self):
        # The case's result holds its failures (a subtest's name the case).
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is not None and not any(t is self or getattr(t, "test_case", None) is self
                                          for t, _ in result.failures + result.errors):
            return
        case = re.sub(r"[^\w.-]", "_", self.id())
        for path in self._kept:
            if Path(path).exists():
                shutil.copyfile(path, output_dir() / f"{case}.{Path(path).name}")


def _main(argv):
    """scripts/with-wine and scripts/play start their display and sound
    here, and end their prefixes here as the harness ends its own:
      kzwine.py display LOG [XVFB ARGS...]   prints "PID NUMBER"
      kzwine.py sound RUNTIME LOG            prints "PID"
      kzwine.py end-prefix PREFIX
    A display or sound server that did not come up exits 1 with its
    words."""
    what = argv[1] if len(argv) > 1 else ""
    if what in ("-h", "--help") and len(argv) == 2:
        print(_main.__doc__)
        return 0
    try:
        if what == "display" and len(argv) >= 3:
            process, number = start_display(argv[2], argv[3:])
            print(process.pid, number)
            return 0
        if what == "sound" and len(argv) == 4:
            print(start_sound(argv[2], argv[3]).pid)
            return 0
    except ServerError as e:
        _say(str(e))
        return 1
    if what == "end-prefix" and len(argv) == 3:
        # Its caller, the shell of with-wine, may hold the prefix's name too.
        end_processes(argv[2], spare=[os.getppid()])
        return 0
    _say(_main.__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(_main(sys.argv))
