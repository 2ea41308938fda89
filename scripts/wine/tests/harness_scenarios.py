"""The harness itself: fresh prefixes, the stub game, the dialog helper,
the address recorder, the registry and the runner of Wine's starts."""
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path
from unittest import mock

import keydrive
import kzwine
import screenshot

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "game" / "frontend" / "tests" / "scenarios"))
import gamerun  # noqa: E402


class Harness(kzwine.ScenarioCase):

    def test_each_case_gets_a_fresh_prefix_with_plain_shell_folders(self):
        desktop = self.prefix.drive_c("users") / "root" / "Desktop"
        self.assertTrue(desktop.is_dir() and not desktop.is_symlink())
        self.assertIsNone(self.prefix.reg_query(r"HKCU\Software\KzHarness", "mark"))
        self.prefix.reg_add(r"HKCU\Software\KzHarness", "mark", "REG_DWORD", 7)
        self.assertEqual(self.prefix.reg_dword(r"HKCU\Software\KzHarness", "mark"), 7)

    test_a_second_case_does_not_see_the_firsts_changes = \
        test_each_case_gets_a_fresh_prefix_with_plain_shell_folders

    def test_stub_game_records_its_command_line_and_folder_and_exits_with_its_code(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, exit_code=259, name="Kelzamar.exe")
        r = self.prefix.run([self.prefix.c_path("Game/Kelzamar.exe"), "one", "two"], cwd=game)
        self.assertEqual(r.returncode, 259 & 0xFF)  # Unix exit statuses keep 8 bits
        log = kzwine.stub_log(game)
        self.assertIn("Kelzamar.exe", log["cmdline"])
        self.assertTrue(log["cmdline"].endswith("one two"))
        self.assertEqual(log["cwd"].lower(), "c:\\game")

    def test_kzrun_ends_with_the_programs_code_and_keeps_it_in_its_code_file(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, exit_code=259, name="Kelzamar.exe")
        process = self.prefix.start([self.prefix.kzrun(), self.prefix.c_path("Game/Kelzamar.exe")], cwd=game)
        self.assertEqual(process.wait(kzwine.LOADED_WAIT), 259 & 0xFF)
        self.assertEqual(process.code_file.read_text().strip(), "259")

    def test_every_program_but_wines_own_runs_through_kzrun_as_a_users_shell_would_start_it(self):
        outside = Path(tempfile.mkdtemp(prefix="kz-maker."))
        self.addCleanup(shutil.rmtree, outside, True)
        game = self.prefix.drive_c("Game")
        in_game = r"C:\Game\Setup.exe"
        cases = (  # (its folder, how the case names it, the name it runs as, a program it leaves running)
            (outside, outside / "Setup.exe", self.prefix.windows_path(outside / "Setup.exe"), False),
            (game, game / "Setup.exe", in_game, False),
            (game, in_game, in_game, True),  # the last: what it leaves runs on to the case's end
        )
        for folder, named, exe, leaves in cases:
            with self.subTest(named=named):
                kzwine.stub_game(folder, exit_code=5, name="Setup.exe", hold_ms=600 * 1000 if leaves else 0)
                (folder / "kzstub.log").unlink(missing_ok=True)
                # Each start of kzrun is given a code file of its own.
                before = self.prefix._codes
                r = self.prefix.run([named, "one", "two three"], cwd=folder)
                self.assertEqual((r.returncode, self.prefix._codes - before), (5, 1))
                log = kzwine.stub_log(folder)
                self.assertEqual(log["cmdline"], f'{exe} one "two three"')
                self.assertEqual((log["exe"].lower(), log["cwd"].lower()),
                                 (exe.lower(), exe.rsplit("\\", 1)[0].lower()))
                # What the program left running runs on after its end.
                left = [pid for pid in kzwine.wine_processes(self.prefix.path)
                        if b"kzstub-holder" in kzwine._command_line(pid)]
                self.assertEqual(bool(left), leaves)
        # Wine's own programs start as they are.
        before = self.prefix._codes
        r = self.prefix.run(["cmd", "/c", "exit", "3"])
        self.assertEqual((r.returncode, self.prefix._codes - before), (3, 0))

    def test_a_program_that_began_is_not_started_again_for_a_childs_failed_start(self):
        # Every program a program starts writes Wine's words to the error
        # output they share: here the words of Wine's loader failing a
        # child's start, which the program (it began, and ended with 3)
        # outlives. The child says them, then marks its end, which the
        # program waits for: they are there before the program's end.
        game = self.prefix.drive_c("Game")
        loader = "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"
        game.mkdir(parents=True)
        child, done = game / "child.sh", game / "child.done"
        child.write_text(f"#!/bin/sh\necho '{loader}' >&2\n: >'{done}'\nexit 1\n")
        child.chmod(0o755)
        kzwine.stub_game(game, exit_code=3, child=self.prefix.windows_path(child), name="Setup.exe",
                         child_done=self.prefix.windows_path(done))
        setup = self.prefix.c_path("Game/Setup.exe")
        for background in (False, True):
            with self.subTest(background=background):
                (game / "kzstub.log").unlink(missing_ok=True)
                done.unlink(missing_ok=True)
                mark = len(self.prefix.wine_log.read_text())
                if background:
                    # Its own mark never comes: it ends first.
                    with self.assertRaises(AssertionError) as told:
                        self.prefix.start([setup], cwd=game, ran=(game / "no mark").exists, what="the stand-in")
                    self.assertEqual(str(told.exception),
                                     f"the stand-in ended (exit 3) before its own mark; Wine said: {loader}")
                else:
                    r = self.prefix.run([setup], cwd=game)
                    self.assertIn(loader, r.stderr)
                    self.assertEqual((r.returncode, r.wine_failure), (3, None))
                log = self.prefix.wine_log.read_text()[mark:]
                self.assertEqual(len(re.findall(r"(?m)^== .*Setup\.exe", log)), 1, log)
                self.assertNotIn("repeated:", log)
                self.assertEqual(kzwine.stub_log(game).get("child"), "unix")

    def test_dialog_helper_reads_and_answers_a_message_box(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, box="Keep the change?", name="Kelzamar.exe")
        helper = kzwine.DialogHelper(self.prefix, ["--press", "Keep the change=7"])
        r = self.prefix.run([self.prefix.c_path("Game/Kelzamar.exe")], cwd=game)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(kzwine.stub_log(game).get("answer"), "7")  # IDNO
        boxes = helper.dialogs()
        self.assertEqual(len(boxes), 1)
        self.assertEqual(boxes[0].caption, "kzstub")
        self.assertIn("Keep the change?", boxes[0].all_text())
        self.assertEqual(boxes[0].answers, ["--press Keep the change=7"])

    def test_address_recorder_gets_the_address_unchanged(self):
        recorder = kzwine.UrlRecorder(self.prefix)
        address = "http://scores.test/grab.pl?WOPL-001&%2D1&http://scores.test/hiscores&cY%AB~z"
        self.prefix.run(["start", address])
        kzwine.wait_for(lambda: recorder.addresses(), kzwine.LOADED_WAIT, "the recorder")
        self.assertEqual(recorder.addresses(), [address])

    def test_registry_values_of_every_kind_go_in_and_come_back_in_one_start_each_way(self):
        key, other = r"HKCU\Software\KzHarness\Kinds", r"HKLM\Software\KzHarness"
        cases = [  # (value, type, data as written, what reads back)
            ("text", "REG_SZ", "Zürich ½ a;b", ("REG_SZ", "Zürich ½ a;b")),
            ("empty", "REG_SZ", "", ("REG_SZ", "")),
            ("path", "REG_EXPAND_SZ", r"%TEMP%\x", ("REG_EXPAND_SZ", r"%TEMP%\x")),
            ("count", "REG_DWORD", 0x1234, ("REG_DWORD", "0x1234")),
            ("hex", "REG_DWORD", "0xffffffff", ("REG_DWORD", "0xffffffff")),
            ("bin", "REG_BINARY", "0A1BFF", ("REG_BINARY", "0A1BFF")),
            ("list", "REG_MULTI_SZ", r"one\0two", ("REG_MULTI_SZ", r"one\0two")),
            (None, "REG_SZ", "default", None),
        ]
        for value, kind, data, _ in cases:
            self.prefix.reg_add(key, value, kind, data)
        self.prefix.reg_add(other, "gone", "REG_SZ", "x")
        self.prefix.reg_add(other, "kept", "REG_DWORD", 1)
        self.prefix.reg_add_key(key + r"\Empty")
        self.prefix.reg_delete(other, "gone")
        self.prefix.reg_delete(key + r"\Missing")
        for value, _, _, back in cases:
            if back is not None:
                with self.subTest(value=value):
                    self.assertEqual(self.prefix.reg_query(key, value.upper()), back)
        self.assertTrue(self.prefix.reg_query(key + r"\Empty"))
        self.assertIsNone(self.prefix.reg_query(other, "gone"))
        self.assertEqual(self.prefix.reg_dword(other, "kept"), 1)
        self.assertIsNone(self.prefix.reg_query(key + r"\Missing"))
        self.prefix.reg_delete(key)
        self.assertIsNone(self.prefix.reg_query(key + r"\Empty"))
        # Every write before a read went in with one start, every read in a
        # row came back with one (a start Wine itself failed and repeated
        # is not another).
        log = self.prefix.wine_log.read_text()
        starts = [line for line in log.splitlines() if line.startswith("== ") and "kzreg.exe" in line]
        self.assertEqual(len([line for line in starts if "(start " not in line]), 4, log)

    def test_a_start_wine_fails_is_repeated_and_reported_with_wines_own_words(self):
        r = self.prefix.run([r"C:\kzharness\kznothing.exe"], attempts=2)
        self.assertIsNotNone(r.wine_failure)
        self.assertIn("kznothing.exe", r.wine_failure)
        log = self.prefix.wine_log.read_text()
        self.assertEqual(log.count("repeated: kznothing:"), 1, log)
        self.assertIn("Wine did not start kznothing", log)
        with self.assertRaisesRegex(RuntimeError, "Wine did not start it .*kznothing.exe"):
            self.prefix.run([r"C:\kzharness\kznothing.exe"], check=True)

    def test_any_program_is_started_again_only_when_wines_loader_failed_it_before_it_ran(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, exit_code=5, name="Kelzamar.exe")
        loader = "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"
        # Wine's words of a program that began and then failed.
        crashed = "wine: Unhandled page fault on read access to 00000000 at address 0040100A (thread 0024)"
        cases = (  # (Wine's words of the broken starts, starts made, exit code, the last start failed)
            ([loader], 2, 5, False),
            ([loader, loader], 3, 5, False),
            ([loader] * 3, 3, 1, True),
            ([crashed], 1, 1, True),
            ([crashed, loader], 1, 1, True),
        )
        for broken, starts, code, failed in cases:
            with self.subTest(broken=broken):
                (game / "kzstub.log").unlink(missing_ok=True)
                mark = len(self.prefix.wine_log.read_text())
                self.prefix.broken_starts = list(broken)
                r = self.prefix.run([self.prefix.c_path("Game/Kelzamar.exe")], cwd=game)
                self.prefix.broken_starts = []
                log = self.prefix.wine_log.read_text()[mark:]
                self.assertEqual(len(re.findall(r"(?m)^== .*Kelzamar\.exe", log)), starts, log)
                self.assertEqual(re.findall(r"(?m)^   repeated: (.*)$", log), [f"kelzamar: {loader}"] * (starts - 1))
                self.assertEqual((r.returncode, r.wine_failure), (code, broken[starts - 1] if failed else None))
                # The program itself ran once its start was made.
                self.assertEqual(bool(kzwine.stub_log(game)), not failed)

    def test_a_background_start_waits_for_its_mark_and_is_repeated_only_for_the_loaders_failure(self):
        game = self.prefix.drive_c("Game")
        kzwine.stub_game(game, sleep_ms=3600 * 1000, name="Kelzamar.exe")
        began = (game / "kzstub.log").exists
        loader = "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"
        crashed = "wine: Unhandled page fault on read access to 00000000 at address 0040100A (thread 0024)"
        cases = (  # (Wine's words of the broken starts, starts made, repeats, what the case is told or None)
            ([loader], 2, 1, None),
            ([loader, loader], 3, 2, None),
            ([loader] * 3, 3, 2, f"Wine's loader failed each of 3 starts of the stand-in: {loader}"),
            ([crashed], 1, 0, f"the stand-in ended (exit 1) before its own mark; Wine said: {crashed}"),
            ([crashed, loader], 1, 0, f"the stand-in ended (exit 1) before its own mark; Wine said: {crashed}"),
        )
        for broken, starts, repeats, failure in cases:
            with self.subTest(broken=broken):
                (game / "kzstub.log").unlink(missing_ok=True)
                mark = len(self.prefix.wine_log.read_text())
                self.prefix.broken_starts = list(broken)
                told, stand_in = None, None
                try:
                    stand_in = self.prefix.start([self.prefix.c_path("Game/Kelzamar.exe")], cwd=game, ran=began,
                                                 what="the stand-in")
                except AssertionError as e:
                    told = str(e)
                self.prefix.broken_starts = []
                log = self.prefix.wine_log.read_text()[mark:]
                self.assertEqual(len(re.findall(r"(?m)^== .* started: .*Kelzamar\.exe", log)), starts, log)
                self.assertEqual(re.findall(r"(?m)^   repeated: (.*)$", log), [f"kelzamar: {loader}"] * repeats)
                self.assertEqual(told, failure)
                # The program runs on from its mark; a failed start left none.
                self.assertEqual(began(), failure is None)
                if stand_in is not None:
                    self.assertIsNone(stand_in.poll())
                    stand_in.kill()
                    stand_in.wait()

    def test_a_program_that_answers_for_itself_is_not_started_again(self):
        log = self.prefix.wine_log
        before = len(log.read_text()) if log.exists() else 0
        r = self.prefix.run(["cmd", "/c", "exit", "3"])
        self.assertEqual((r.returncode, r.wine_failure), (3, None))
        # Wine itself may fail a start on a loaded machine (the prefix's
        # wineboot, or this one), and that start is repeated; the program's
        # own answer is final.
        log = log.read_text()[before:]
        lines = log.splitlines()
        self.assertEqual(lines.count("   exit 3"), 1, log)
        self.assertFalse([line for line in lines[lines.index("   exit 3"):] if "repeated" in line], log)

    def test_a_failed_case_keeps_the_files_it_named_beside_its_results(self):
        note = self.prefix.drive_c("Game/trace.txt")
        note.parent.mkdir(parents=True)
        note.write_text("where it ended\n")

        class Inner(kzwine.ScenarioCase):
            def setUp(inner):
                # The outer case's prefix serves: only the keeping is tried.
                inner._kept = []
                inner.addCleanup(inner._keep_files)

            def test_fails(inner):
                inner.keep_on_failure(note)
                inner.fail("on purpose")

            def test_passes(inner):
                inner.keep_on_failure(note)

        for name, failed in (("test_fails", True), ("test_passes", False)):
            with self.subTest(name):
                def kept():
                    return list(kzwine.output_dir().glob(f"*Inner.{name}.trace.txt"))
                for old in kept():
                    old.unlink()
                Inner(name).run(unittest.TestResult())
                self.assertEqual([k.read_text() for k in kept()], ["where it ended\n"] if failed else [])


class PrefixStart(unittest.TestCase):
    """A prefix whose first start hangs is not started again in place: its
    wineserver and processes end and the case gets a fresh copy of the
    template; one that never starts fails the case at its last start."""

    def hung_programs(self, path):
        """Processes of the prefix at `path` still running the hung start's
        stand-in."""
        found = []
        for pid in kzwine.wine_processes(path):
            try:
                if b"kzhung" in Path(f"/proc/{pid}/cmdline").read_bytes():
                    found.append(pid)
            except OSError:
                pass
        return found

    @staticmethod
    def restarts(log):
        """The prefix's starts made afresh, (step, reason) each. A program's
        start Wine failed and repeated in place (the stand-in's own `start`
        among them) is Wine's, not the prefix's, and not counted here."""
        return re.findall(r"(?m)^   repeated: ([^:]*): (.*) \(the next start in a fresh prefix\)$", log)

    def test_a_hung_start_gives_the_case_a_fresh_prefix_and_one_good_start(self):
        with kzwine.Prefix(self.id(), hung_starts=1) as prefix:
            log = prefix.wine_log.read_text()
            # The stand-in's start, and no other, was made afresh; a later
            # start Wine broke by itself would be too, as any case's is.
            restarts = self.restarts(log)
            self.assertEqual(restarts[:1], [("wineboot", kzwine.HUNG_START)], log)
            self.assertNotIn(kzwine.HUNG_START, [reason for _, reason in restarts[1:]], log)
            before, after = log.split("   repeated: wineboot:", 1)
            self.assertIn("kzhung.exe", before)
            after = after.rsplit(" (the next start in a fresh prefix)\n", 1)[-1]
            # Each start, with Wine's lines up to its exit code.
            starts = re.findall(r"(?m)^== \S+ (\S+).*\n(?:(?!== ).*\n)*?   exit (-?\d+)$", after)
            self.assertEqual([s for s in starts if s[0] == "wineboot"], [("wineboot", "0")], log)
            self.assertFalse(prefix.drive_c("kzharness/hung").exists())
            self.assertEqual(self.hung_programs(prefix.path), [])
            r = prefix.run(["cmd", "/c", "exit", "3"])
            self.assertEqual((r.returncode, r.wine_failure), (3, None))

    def test_a_prefix_that_never_starts_fails_at_its_last_start_with_wines_log(self):
        with self.assertRaisesRegex(RuntimeError, f"could not start the prefix (\\S+) in {kzwine.START_ATTEMPTS} "
                                                  "starts") as failure:
            kzwine.Prefix(self.id(), hung_starts=kzwine.START_ATTEMPTS)
        message = str(failure.exception)
        log = (kzwine.output_dir() / (re.sub(r"[^\w.-]", "_", self.id()) + ".wine.log")).read_text()
        self.assertEqual(self.restarts(log), [("wineboot", kzwine.HUNG_START)] * (kzwine.START_ATTEMPTS - 1), log)
        self.assertEqual(log.count("kzhung.exe\n"), kzwine.START_ATTEMPTS, log)
        self.assertIn("Wine's log", message)
        self.assertIn(log.strip().splitlines()[-1], message)
        # The prefix went with the case, and nothing of it runs on.
        path = Path(re.search(r"the prefix (\S+) in", message).group(1))
        self.assertFalse(path.exists())
        self.assertEqual(self.hung_programs(path), [])

    def test_a_desktop_whose_explorer_ends_after_wines_wait_gets_a_fresh_prefix(self):
        # Wine gives a program ten seconds for the desktop's explorer to
        # start. This explorer stands still for fifteen from the moment its
        # process appears, as a loaded machine holds it, and then ends
        # without having made the desktop, as one that finds Wine's own
        # desktop window in its place does. (Let go on instead, it races
        # Wine's window: now it ends, now it takes the desktop over.)
        held, status_then, answers = [], [], []

        def hold_explorer(path, status):
            # The explorer the holder starts is held from the moment Wine
            # has started it as a Windows program (its command line is then
            # the Windows one), before it has made the desktop.
            known = set(os.listdir("/proc"))
            while not held:
                for pid in set(os.listdir("/proc")) - known:
                    try:
                        command = Path(f"/proc/{pid}/cmdline").read_bytes().lower()
                        if not command.startswith(b"c:\\windows\\system32\\explorer.exe"):
                            continue
                        if f"WINEPREFIX={path}\0".encode() not in Path(f"/proc/{pid}/environ").read_bytes():
                            continue
                    except OSError:
                        continue
                    os.kill(int(pid), signal.SIGSTOP)
                    held.append(pid)
                    status_then.append(status.exists())
                    time.sleep(15)
                    os.kill(int(pid), signal.SIGKILL)
                    return

        class LateDesktop(kzwine.Prefix):
            def hold_desktop(inner, seconds=None):
                if held:
                    return super().hold_desktop(seconds)
                watcher = threading.Thread(target=hold_explorer, daemon=True,
                                           args=(inner.path, inner.drive_c("kzharness/desktop.txt")))
                watcher.start()
                try:
                    answers.append(super().hold_desktop(seconds))
                    return answers[-1]
                finally:
                    held.append("done")
                    watcher.join()

        with LateDesktop(self.id()) as prefix:
            log = prefix.wine_log.read_text()
            self.assertNotEqual(held[0], "done", "the desktop's explorer never appeared")
            # Held before the holder had a desktop, or the case shows nothing.
            self.assertEqual(status_then, [False], log)
            # The holder got no desktop (the explorer's end, or Wine's words
            # of it, say why), and the prefix started afresh from that
            # start; starts after it are ordinary ones, which Wine may break
            # as it may any case's.
            self.assertEqual(len(answers), 1, log)
            self.assertIsNotNone(answers[0], log)
            self.assertIn(f"   repeated: kzdesktop: {answers[0]} (the next start in a fresh prefix)\n", log)
            self.assertNotIn("no driver could be loaded",
                             log.rsplit(" (the next start in a fresh prefix)\n", 1)[-1])
            # The fresh start's holder made its window on the desktop.
            self.assertEqual(prefix.drive_c("kzharness/desktop.txt").read_text().strip(), "ready")

class Sweep(unittest.TestCase):

    def test_only_folders_whose_owner_has_ended_are_removed(self):
        ended = subprocess.Popen(["sleep", "60"])
        ended_mark = f"{ended.pid} {kzwine._process_start(ended.pid)}\n"
        ended.kill()
        ended.wait()
        live = kzwine.scratch_dir("kz-sweep-test.")
        abandoned = kzwine.scratch_dir("kz-sweep-test.")
        (abandoned / kzwine.OWNER_MARK).write_text(ended_mark)
        # The same pid with another start is another process: pids are reused.
        reused = kzwine.scratch_dir("kz-sweep-test.")
        (reused / kzwine.OWNER_MARK).write_text(f"{ended.pid} 1\n")
        unmarked = Path(tempfile.mkdtemp(prefix="kz-sweep-test."))
        folders = (live, abandoned, reused, unmarked)
        for folder in folders:
            self.addCleanup(shutil.rmtree, folder, True)
        # A program left running in each folder's prefix, as a killed run
        # leaves its wineserver and game.
        programs = [subprocess.Popen(["sleep", "60"], env=dict(os.environ, WINEPREFIX=str(f / "prefix")))
                    for f in folders]
        for p in programs:
            self.addCleanup(p.wait)
            self.addCleanup(p.kill)
        # A case's small drive mounted in each, as a killed run leaves it.
        drives = [f / "drive" for f in folders]
        for drive in drives:
            drive.mkdir()
            made = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "kzsweep", str(drive)],
                                  capture_output=True, text=True)
            self.assertEqual(made.returncode, 0, made.stderr)
            self.addCleanup(subprocess.run, ["umount", "-l", str(drive)], capture_output=True)
            (drive / "file").write_text("left behind")
        points = [str(d.resolve()) for d in drives]

        kzwine._swept[0] = False
        kzwine.sweep_abandoned()
        self.assertEqual([f.exists() for f in folders], [True, False, False, True])
        self.assertEqual([programs[1].wait(5), programs[2].wait(5)], [-signal.SIGKILL] * 2)
        self.assertEqual([programs[0].poll(), programs[3].poll()], [None, None])
        mounted = [line.split()[1] for line in Path("/proc/self/mounts").read_text().splitlines()]
        self.assertEqual([point in mounted for point in points], [True, False, False, True])


def server_stand_in(folder, name, plan):
    """A stand-in for the server `name` (Xvfb, pulseaudio) in `folder`: its
    start N follows line N of `plan`, "end" (it says why and exits 1, as a
    server that lost its display number or socket does) or "slow" (it says
    so and never comes up); a start past the plan is the real server's.
    Returns a callable that tells the starts made so far."""
    real = shutil.which(name)
    stand_in = Path(folder) / name
    Path(f"{stand_in}.plan").write_text("".join(line + "\n" for line in plan))
    stand_in.write_text(f"""#!/bin/sh
n=$(( $(cat "$0.starts" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$0.starts"
case $(sed -n "${{n}}p" "$0.plan") in
  end) echo "stand-in of {name}, start $n: cannot establish any listening sockets" >&2; exit 1 ;;
  slow) echo "stand-in of {name}, start $n: still setting up" >&2; exec sleep 3600 ;;
esac
exec {real} "$@"
""")
    stand_in.chmod(0o755)
    return lambda: int(Path(f"{stand_in}.starts").read_text()) if Path(f"{stand_in}.starts").exists() else 0


class SpokenClock:
    """kzwine's clock while it starts a server's stand-in: it stands still
    until the stand-in's current start has said that it is still setting
    up, then goes on by the sleeps that go by, so that a limit covers the
    stand-in's slowness and not its own start, however long a loaded
    machine takes to start its shell. The current start is the one after
    those that ended, which the harness said (`said`)."""

    def __init__(self, log, said):
        self.log, self.said, self.now = Path(log), said, 0.0

    def spoken(self):
        words = f"start {len(self.said) + 1}: still setting up"
        return self.log.exists() and words in self.log.read_text(errors="replace")

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        time.sleep(seconds)
        if self.spoken():
            self.now += seconds


class ServerStarts(unittest.TestCase):
    """A display or sound server that ended before it was up is started
    again, its words said; one that is slow is waited for up to its limit
    (which starts once the slow stand-in has spoken), then fails with its
    own words."""

    def test_a_server_is_started_again_only_when_it_ended_and_fails_with_its_words(self):
        ended = "ended \\(exit 1\\) before it was up"
        cases = (  # (the stand-in's plan, the limit, starts made, repeats said, the error or None)
            ([], None, 1, 0, None),
            (["end"], None, 2, 1, None),
            (["end", "end"], None, 3, 2, None),
            (["end"] * kzwine.SERVER_STARTS, None, kzwine.SERVER_STARTS, kzwine.SERVER_STARTS - 1,
             f"{ended}, in each of {kzwine.SERVER_STARTS} starts; at the last it said: stand-in of \\S+, start "
             f"{kzwine.SERVER_STARTS}: cannot establish"),
            (["slow"], 2, 1, 0, "was not up within 2 s \\(start 1 of 3\\), though running; it said: stand-in of "
                                "\\S+, start 1: still setting up"),
            (["end", "slow"], 2, 2, 1, "was not up within 2 s \\(start 2 of 3\\)"),
        )
        for server in ("Xvfb", "pulseaudio"):
            for plan, seconds, starts, repeats, error in cases:
                with self.subTest(server=server, plan=plan), tempfile.TemporaryDirectory() as folder:
                    starts_made = server_stand_in(folder, server, plan)
                    said, log = [], Path(folder) / "server.log"
                    # A row with a limit starts only stand-ins; the real
                    # server's start is waited for on the real clock.
                    clock = time if seconds is None else SpokenClock(log, said)
                    try:
                        if server == "Xvfb":
                            with mock.patch.object(kzwine, "time", clock):
                                process, number = kzwine.start_display(log, ["-nolisten", "tcp"], seconds,
                                                                       command=f"{folder}/Xvfb", say=said.append)
                            up = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                                env=dict(os.environ, DISPLAY=f":{number}")).returncode == 0
                        else:
                            with mock.patch.object(kzwine, "time", clock):
                                process = kzwine.start_sound(Path(folder) / "pulse", log, seconds,
                                                             command=f"{folder}/pulseaudio", say=said.append)
                            up = subprocess.run(["pactl", "info"], capture_output=True, env=dict(
                                os.environ, PULSE_SERVER=f"unix:{folder}/pulse/native")).returncode == 0
                        process.kill()
                        process.wait()
                        told = None
                    except kzwine.ServerError as e:
                        told, up = str(e), False
                    self.assertEqual((starts_made(), up), (starts, error is None), told)
                    if error is None:
                        self.assertIsNone(told)
                    else:
                        self.assertRegex(told, f"^{server} {error}")
                    # Each start that ended is said, with its own words.
                    self.assertEqual(said, [f"   repeated: {server}: ended (exit 1) before it was up; it said: "
                                            f"stand-in of {server}, start {n}: cannot establish any "
                                            "listening sockets" for n in range(1, repeats + 1)])


class WithWine(unittest.TestCase):

    def test_a_broken_start_of_the_shared_prefix_or_its_servers_keeps_the_display_and_sound(self):
        # A failed start ends every process of the shared prefix before the
        # next: the display and sound server the command needs are not its.
        # A display or sound server that ended before it was up is started
        # again; one that never comes up fails the command with its words.
        with_wine = Path(__file__).resolve().parents[2] / "with-wine"
        cases = (  # (broken prefix starts, Xvfb's plan, pulseaudio's plan, exit code, what with-wine says)
            (1, ["end"], ["end"], 0, ["a broken start (test seam)",
                                      "   repeated: Xvfb: ended (exit 1) before it was up; it said: stand-in of",
                                      "   repeated: pulseaudio: ended (exit 1) before it was up; it said: stand-in"]),
            (0, ["end"] * kzwine.SERVER_STARTS, [], 1,
             [f"Xvfb ended (exit 1) before it was up, in each of {kzwine.SERVER_STARTS} starts; at the last it said: "
              f"stand-in of", "with-wine: the virtual display (Xvfb) did not start"]),
        )
        for broken, xvfb, pulse, code, says in cases:
            with self.subTest(broken=broken, xvfb=xvfb), tempfile.TemporaryDirectory() as folder:
                server_stand_in(folder, "Xvfb", xvfb)
                server_stand_in(folder, "pulseaudio", pulse)
                env = dict(os.environ, KZ_WINE_BROKEN_STARTS=str(broken), PATH=f"{folder}:{os.environ['PATH']}")
                env.pop("KZ_WINE_DESKTOP", None)
                r = subprocess.run([str(with_wine), "sh", "-c",
                                    "xdotool getdisplaygeometry && pactl info >/dev/null && echo up"],
                                   env=env, capture_output=True, text=True, timeout=1200)
                for words in says:
                    self.assertIn(words, r.stderr)
                self.assertEqual((r.returncode, r.stdout.split()[-1:]), (code, ["up"] if code == 0 else []), r.stderr)


class KzrunCode(unittest.TestCase):

    def test_the_code_file_stands_in_only_for_wines_own_end_and_says_so_once(self):
        kill = "Wine killed the Unix process lingering after the program's end"
        clean_up = "the C library's clean-up failed after the program's end"
        cases = (  # (the process's end, the code file, the code read, the line said)
            ("exit 3", None, 3, None),
            ("exit 3", "5", 3, None),
            ("kill -9 $$", "259", 259 & 0xFF, f"status -9 ({kill}); the program's own code 3"),
            ("kill -9 $$", None, -9, None),   # killed before its program ended
            ("kill -9 $$", "", -9, None),
            ("exit 127", "0", 0, f"status 127 ({clean_up}); the program's own code 0"),
            ("exit 127", None, 127, None),
            # kzrun could not start its program, and said so itself.
            ("exit 127", "127", 127, None),
        )
        folder = Path(tempfile.mkdtemp(prefix="kzrun-code-test."))
        self.addCleanup(shutil.rmtree, folder, True)
        for end, kept, code, line in cases:
            with self.subTest(end=end, kept=kept):
                code_file = folder / "code.txt"
                code_file.unlink(missing_ok=True)
                if kept is not None:
                    code_file.write_text(kept)
                said = []
                process = kzwine.KzrunProcess(["sh", "-c", end], code_file, said=said.append, name="setup")
                self.assertEqual(process.wait(kzwine.LOADED_WAIT), code)
                self.assertEqual(process.poll(), code)
                # Once, in the form scripts/test counts.
                self.assertEqual(said, [] if line is None else [f"   stood in: setup: {line}\n"])


class FakeFrontEnd:
    """The game's trace for keydrive: every read of it is one pass, and a
    key found down on a pass after one that found it up is read (the pass's
    line names it) and moves the screen to `then`, unless the front end
    `ignores` it. The first `dropped` key downs never reach it, as Wine now
    and then loses a key on a loaded machine."""

    def __init__(self, first, then, dropped, ignores=False, clock=None):
        self.screen, self.then = first, then
        self.dropped, self.ignores = dropped, ignores
        self.down = self.was_down = False
        self.downs = 0
        self.held = 0       # passes that found the key down, over all presses
        self.trace = []
        self.clock = clock
        self.pressed = []   # (passes before, clock) at each key down

    def lines(self):
        read = self.down and not self.was_down
        if read and not self.ignores:
            self.screen = self.then
        self.was_down = self.down
        self.held += self.down
        self.trace.append(f"pass {len(self.trace)} {self.screen}" + (" keys 44" if read else ""))
        return list(self.trace)

    def key_down(self, key):
        self.downs += 1
        self.pressed.append((len(self.trace), self.clock.monotonic() if self.clock else None))
        if self.dropped > 0:
            self.dropped -= 1
        else:
            self.down = True

    def key_up(self, key):
        self.down = False


class KeyDrive(unittest.TestCase):

    @mock.patch("time.sleep", lambda seconds: None)
    def test_a_helper_that_sent_no_key_is_started_again_while_the_game_runs(self):
        cases = (  # (exit codes of the helper's starts, the game runs, the exit answered, starts made)
            ([0], True, 0, 1),
            ([1, 0], True, 0, 2),
            ([2, 2, 0], True, 0, 3),
            ([4, 0], True, 0, 2),
            ([4, 4, 4, 4], True, 4, keydrive.SEND_ATTEMPTS),
            ([4, 0], False, 4, 1),
            ([3, 0], True, 3, 1),
        )
        for codes, running, code, starts in cases:
            with self.subTest(codes=codes, running=running):
                answers = iter(codes)
                sent, tries = keydrive.run_sendkey(
                    lambda: subprocess.CompletedProcess([], next(answers), "", ""), lambda: running)
                self.assertEqual((sent.returncode, tries), (code, starts))

    @mock.patch.multiple(keydrive, LOST_PASSES=5, LOST_SECONDS=0, ACT_PASSES=5)
    def test_a_key_is_pressed_again_only_when_the_game_never_read_it(self):
        menu, title = "state 6 sub 1 item 0", "state 5 sub 1 language 1"
        rally, served = "state 20 sub 1 phase 2 0", "state 20 sub 1 phase 3 0"
        cases = (  # (screen, where the key leads, downs dropped, ignored, presses made, the error)
            (title, menu, 0, False, 1, None),
            (title, menu, 1, False, 2, None),
            (title, menu, 3, False, 3, "stayed on \"state 5 sub 1 language 1\" through 3 presses$"),
            (title, menu, 0, True, 1, "read 0x1C on pass \\d+ on \"state 5 sub 1 language 1\" and did not act on it"),
            (rally, served, 1, False, 1, "stayed on \"state 20 sub 1 phase 2 0\"$"),
            (rally, served, 0, True, 1, "stayed on \"state 20 sub 1 phase 2 0\", and read it on pass \\d+$"),
        )
        for first, then, dropped, ignores, presses, error in cases:
            with self.subTest(first=first, dropped=dropped, ignores=ignores):
                game = FakeFrontEnd(first, then, dropped, ignores)
                driver = keydrive.KeyDriver(game.lines, game.key_down, game.key_up)
                ready = lambda line, first=first: keydrive.screen(line) == first  # noqa: E731
                leads_to = lambda line, then=then: keydrive.screen(line) == then  # noqa: E731
                if error is None:
                    driver.press(keydrive.RETURN, leads_to, "the next screen", ready=ready, seconds=5)
                else:
                    with self.assertRaisesRegex(keydrive.KeyDriveError, error):
                        driver.press(keydrive.RETURN, leads_to, "the next screen", ready=ready, seconds=1)
                self.assertEqual(game.downs, presses)
                moves = sum(keydrive.screen(a) != keydrive.screen(b) for a, b in zip(game.trace, game.trace[1:]))
                self.assertEqual(moves, 1 if error is None else 0)

    @mock.patch.multiple(keydrive, LOST_PASSES=5, LOST_SECONDS=0, ACT_PASSES=5)
    def test_a_selection_is_chosen_by_the_key_or_by_its_countdown_before_or_as_the_key_comes(self):
        court, character = "state 13 sub 1 court 1", "state 12 sub 1 choosing 0"
        cases = (  # (the pass on which the countdown chooses, downs dropped, presses made, the key chose, error)
            (None, 0, 1, True, None),
            (0, 0, 0, False, None),
            (2, 0, 0, False, None),
            (None, 3, 3, None, "stayed on \"state 13 sub 1 court 1\" through 3 presses$"),
        )
        for chooses_at, dropped, presses, chose, error in cases:
            with self.subTest(chooses_at=chooses_at, dropped=dropped):
                game = FakeFrontEnd(court, character, dropped)
                lines = game.lines

                def counted_lines():
                    if chooses_at is not None and len(game.trace) >= chooses_at:
                        game.screen = character
                    return lines()
                driver = keydrive.KeyDriver(counted_lines, game.key_down, game.key_up)
                ready = lambda line: keydrive.screen(line) == court  # noqa: E731
                leads_to = lambda line: keydrive.screen(line) == character  # noqa: E731
                if error is None:
                    self.assertEqual(driver.choose(keydrive.RETURN, leads_to, "the character selection", ready,
                                                   0, seconds=2), chose)
                else:
                    with self.assertRaisesRegex(keydrive.KeyDriveError, error):
                        driver.choose(keydrive.RETURN, leads_to, "the character selection", ready, 0, seconds=1)
                self.assertEqual(game.downs, presses)

    def test_a_held_key_is_pressed_again_once_for_each_press_the_trace_never_shows_read(self):
        # As the pause scenarios hold an arrow (hold with act_passes None):
        # the game reads the key at once and acts on it only while it stays
        # down, long after a lost key would have been pressed again.
        rally = "state 20 sub 1 phase 1 0"
        ignored = f"read 0x1C on pass 1 on \"{rally}\" and did not act on it"
        cases = (  # (downs dropped, act_passes, the game acts, presses made, error)
            (0, None, True, 1, None),
            (1, None, True, 2, None),
            (2, None, True, 3, None),
            (keydrive.PRESSES, None, True, keydrive.PRESSES, None),
            (0, 50, False, 1, ignored),
        )
        # A lost key's proof, its passes and its seconds, each the later one.
        for lost_passes, lost_seconds in ((20, 5), (100, 1)):
            for dropped, act_passes, acts, presses, error in cases:
                with self.subTest(lost_passes=lost_passes, dropped=dropped, act_passes=act_passes), \
                        mock.patch.multiple(keydrive, LOST_PASSES=lost_passes, LOST_SECONDS=lost_seconds):
                    clock = FakeClock()
                    game = FakeFrontEnd(rally, rally, dropped, clock=clock)
                    driver = keydrive.KeyDriver(game.lines, game.key_down, game.key_up)
                    done = lambda: acts and game.held >= 4 * lost_passes  # noqa: E731
                    with mock.patch.object(keydrive, "time", clock):
                        if error is None:
                            self.assertEqual(driver.hold(keydrive.RETURN, done, 60, act_passes=act_passes), presses)
                        else:
                            with self.assertRaisesRegex(keydrive.KeyDriveError, error):
                                driver.hold(keydrive.RETURN, done, 60, act_passes=act_passes)
                    self.assertEqual(game.downs, presses)
                    self.assertEqual(done(), dropped < keydrive.PRESSES and error is None)
                    # Each press again had its proof: the passes and the
                    # seconds since the press before went by with no read.
                    for (passes, at), (next_passes, next_at) in zip(game.pressed, game.pressed[1:]):
                        self.assertGreaterEqual(next_passes - passes, lost_passes)
                        self.assertGreaterEqual(next_at - at, lost_seconds)

    def test_a_ready_test_matches_the_parsed_state_sub_state_and_fields(self):
        match_end = ("pass 9 state 20 sub 1 phase 6 5 p0 1.00 0.00 -2.50 energy 3 won 1 p1 0.00 0.00 2.00 "
                     "energy 0 won 0 keys 3 44 quiet")
        cases = (  # (line, test, holds)
            ("pass 1 state 6 sub 1 item 0 players 1", keydrive.at(6, 1), True),
            (match_end, keydrive.at(sub=1, item=0), False),
            (match_end, keydrive.at(6, 1), False),
            ("pass 1 state 6 sub 10 item 0 players 1", keydrive.at(6, 1), False),
            ("pass 1 state 16 sub 1", keydrive.at(6, 1), False),
            ("pass 1 state 6 sub 1 item 1 players 2", keydrive.at(6, 1, item=1, players=2), True),
            ("pass 1 state 6 sub 1 item 11 players 2", keydrive.at(6, 1, item=1), False),
            (match_end, keydrive.at(20, phase=6), True),
            (match_end, keydrive.at(20, phase=(6, 5)), True),
            (match_end, keydrive.at(20, phase=(6, 3)), False),
            (match_end, keydrive.at(20, choice=0), False),
            ("pass 1 state 6 sub", keydrive.at(6), False),
            ("pass x state 6 sub 1", keydrive.at(6), False),
        )
        for line, test, holds in cases:
            with self.subTest(line=line, holds=holds):
                self.assertEqual(test(line), holds)
        parsed = keydrive.parse(match_end)
        self.assertEqual((parsed.number, parsed.state, parsed.sub, parsed.keys, parsed.quiet), (9, 20, 1, (3, 44), True))
        self.assertEqual((parsed.fields["p0"], parsed.fields["p1 won"]), ((1.0, 0.0, -2.5), (0,)))
        self.assertEqual(keydrive.screen(match_end), "state 20 sub 1 phase 6 5")
        self.assertFalse(keydrive.takes_keys(match_end))
        self.assertEqual([keydrive.key_code(k) for k in (keydrive.RETURN, keydrive.BACKSPACE, keydrive.ESCAPE,
                                                         keydrive.LEFT, keydrive.RIGHT, keydrive.UP, keydrive.DOWN)],
                         [44, 30, 17, 1, 2, 3, 4])

    def test_the_trace_is_read_on_from_its_last_read_and_again_once_replaced(self):
        one, two, three = (f"pass {n} state 6 sub 1 item 0" for n in (1, 2, 3))
        other = [f"pass {n} state 13 sub 1 court 2" for n in range(1, 6)]
        steps = (  # (what, the trace's bytes or None for none, the lines read)
            ("no trace yet", None, []),
            ("a line and a half, its end split", f"{one}\r\n{two}\r", [one]),
            ("the rest of the end and half a line", f"{one}\r\n{two}\r\npass 3 sta", [one, two]),
            ("the line's end", f"{one}\r\n{two}\r\n{three}\r\n", [one, two, three]),
            ("another game's longer trace", "".join(f"{line}\r\n" for line in other), other),
            ("the trace cut short", f"{other[0]}\r\n", other[:1]),
            ("the trace removed", None, []),
            ("a trace written again", f"{one}\n", [one]),
        )
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "trace.txt"
            trace = keydrive.TraceFile(path)
            for what, text, lines in steps:
                with self.subTest(what):
                    if text is None:
                        path.unlink(missing_ok=True)
                    else:
                        path.write_bytes(text.encode())
                    self.assertEqual(trace.lines(), lines)


class FakeGame:
    """A game's trace for gamerun's waits on a fake clock: each half second
    of it the game writes a pass on `screen`, the awaited screen on pass
    `comes_at`, and nothing after pass `stops`."""

    AWAITED = "state 13 sub 1 court 1"

    def __init__(self, trace, screen, comes_at, stops):
        self.trace, self.screen, self.comes_at, self.stops = trace, screen, comes_at, stops
        self.now, self.number = 0.0, 0
        trace.write_text("")

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        self.now += seconds
        while self.number < min(self.now * 2, self.stops):
            self.number += 1
            on = self.AWAITED if self.number == self.comes_at else self.screen
            with open(self.trace, "a") as trace:
                trace.write(f"pass {self.number} {on} p0 1.00 2.00 3.00\n")


class GameWaits(unittest.TestCase):
    """gamerun's waits for the game's progress end, and say where the game
    is, when what they wait for does not come."""

    def test_a_wait_fails_once_its_passes_are_up_or_the_trace_stands_still_with_the_games_screen(self):
        menu = "state 6 sub 1 item 0"
        cases = (  # (the pass the awaited screen comes on, the game's last pass, the limit, error)
            (30, 1000, 100, None),
            (None, 1000, 100, f'did not come within 100 passes; the game is on "{menu}"'),
            (None, 50, 100, f'stood still for 300 s .*; the game is on "{menu}"'),
        )
        folder = Path(tempfile.mkdtemp(prefix="kz-gamewait-test."))
        self.addCleanup(shutil.rmtree, folder, True)
        for comes_at, stops, limit, error in cases:
            with self.subTest(comes_at=comes_at, stops=stops):
                case = gamerun.GameCase()
                case.trace_file, case.hold_file = folder / "trace.txt", folder / "hold.txt"
                game = FakeGame(case.trace_file, menu, comes_at, stops)
                process = mock.Mock(poll=lambda: None)
                awaited = lambda: case.seen(keydrive.at(13, 1))  # noqa: E731
                with mock.patch.object(gamerun, "time", game):
                    if error is None:
                        case.wait_trace(awaited, process, "the court selection", limit=limit)
                    else:
                        with self.assertRaisesRegex(AssertionError, error) as failure:
                            case.wait_trace(awaited, process, "the court selection", limit=limit)
                        # The trace's last lines come with it.
                        self.assertIn(case.lines()[-1], str(failure.exception))
                self.assertEqual(awaited(), error is None)


class FakeDisplay:
    """The display as screenshot.look and shoot_until see it: black until the program's
    window is shown at look `shown_at` (never when None), then the
    window's colour everywhere."""

    def __init__(self, shown_at, colour):
        self.shown_at, self.colour, self.looks = shown_at, colour, 0

    def grab(self, path):
        self.looks += 1
        shown = self.shown_at is not None and self.looks >= self.shown_at
        colour = self.colour if shown else (0, 0, 0)
        screen = mock.Mock(pixel=lambda x, y: colour)
        return lambda: screen


class FakeClock:
    """time for screenshot's waits: a sleep moves the clock on at once."""

    def __init__(self):
        self.now = 0.0

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        self.now += seconds


class ScreenshotRounds(unittest.TestCase):
    """A round's probes are looked at until the display shows the frame the
    program holds, and fail only when it never does."""

    PROGRAM = ("print('client-rect: 10 20 64 48'); print('probe: centre 32 24 0 255 255'); "
               "print('ready', flush=True); print('read ' + input())")

    def test_a_round_is_looked_at_until_the_window_shows_and_fails_only_after_the_stall(self):
        probe = screenshot.Probe(["centre", "32", "24", "0", "255", "255"])
        never = round(screenshot.STALL / screenshot.LOOK_SECONDS) + 1
        cases = (  # (the look that first shows the window, passed, looks made)
            (1, True, 1),
            (30, True, 30),  # seven seconds on: later than six looks a second apart
            (None, False, never),
        )
        for shown_at, passed, looks in cases:
            with self.subTest(shown_at=shown_at):
                clock, display = FakeClock(), FakeDisplay(shown_at, (0, 255, 255))
                with mock.patch.object(screenshot, "grab", display.grab), mock.patch.object(screenshot, "time", clock):
                    results, made = screenshot.look("shot.png", (10, 20, 64, 48), [probe], screenshot.STALL)
                self.assertEqual((all(ok for ok, _ in results), made, display.looks), (passed, looks, looks))

    def test_a_scenario_shoots_again_until_its_picture_shows_or_its_time_or_its_moment_is_over(self):
        cases = (  # (the shot that first shows the window, stop() holds from shot, shots taken, shown)
            (1, None, 1, True),
            (7, None, 7, True),
            (None, None, 21, False),  # ten seconds a half-second apart, and the last
            (None, 4, 4, False),
        )
        for shown_at, stop_at, shots, shown in cases:
            with self.subTest(shown_at=shown_at, stop_at=stop_at):
                clock, display = FakeClock(), FakeDisplay(shown_at, (0, 255, 255))
                with mock.patch.object(screenshot, "time", clock):
                    shot = screenshot.shoot_until(lambda: display.grab("shot.png")(),
                                                  lambda shot: shot.pixel(0, 0) == (0, 255, 255), 10,
                                                  stop=lambda: stop_at is not None and display.looks >= stop_at)
                self.assertEqual((display.looks, shot.pixel(0, 0) == (0, 255, 255)), (shots, shown))

    @mock.patch.object(screenshot, "LOOK_SECONDS", 0.01)
    def test_a_round_says_how_many_looks_it_took_then_lets_the_program_go_on(self):
        cases = (  # (the look that first shows the window, the stall, passed, said)
            (1, screenshot.STALL, True, None),
            (3, screenshot.STALL, True, "round 1: the display matched at its look 3"),
            (None, 0, False, "WRONG centre at (32, 24): got (0, 0, 0), want (0, 255, 255)"),
        )
        for shown_at, stall, passed, said in cases:
            with self.subTest(shown_at=shown_at), tempfile.TemporaryDirectory() as save:
                display, out, results = FakeDisplay(shown_at, (0, 255, 255)), io.StringIO(), []
                with mock.patch.object(screenshot, "grab", display.grab), mock.patch.object(screenshot, "STALL", stall):
                    ran = screenshot.run_rounds([sys.executable, "-c", self.PROGRAM], save, out=out, cases=results)
                self.assertEqual(ran, (passed, 0, 1))
                self.assertEqual(results[0][1] is None, passed)
                if said is not None:
                    self.assertIn(said, out.getvalue())
                self.assertEqual("matched at its look" in out.getvalue(), (shown_at or 1) > 1)
                self.assertIn("read quit", out.getvalue())
