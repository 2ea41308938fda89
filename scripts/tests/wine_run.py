"""cmake/wine-run, ctest's runner of the Windows test programs, over a
stand-in of Wine that plays kzrun's part: a start Wine's loader failed
before anything ran is made again, any other answer stands, and kzrun's
code file stands in only for Wine's own end of a program that ran."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

WINE_RUN = Path(__file__).resolve().parents[2] / "cmake" / "wine-run"

LOADER = "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"
CRASH = "wine: Unhandled page fault on read access to 00000000 at address 0040100A (thread 0024)"
KILL = "Wine killed the Unix process lingering after the program's end"
CLEAN_UP = "the C library's clean-up failed after the program's end"

# Wine with kzrun, one step of the plan for each start: kzrun's mark of the
# program's start (1 or 0), the code it kept (- for none), the process's
# status and Wine's words on the error output, a tab between each.
STAND_IN = r"""#!/bin/sh
plan=$KZ_TEST_PLAN
n=$(($(cat "$plan.n" 2>/dev/null || echo 0) + 1))
echo "$n" >"$plan.n"
printf '%s|%s|%s\n' "$WINEDEBUG" "$KZRUN_WINEDEBUG" "$*" >>"$plan.starts"
unix() { printf '%s' "${1#Z:}" | tr '\\' /; }
IFS='	' read -r mark kept status words <<EOF
$(sed -n "${n}p" "$plan")
EOF
if [ "$mark" = 1 ]; then
  echo started >"$(unix "$KZRUN_MARK")"
  echo "the program ran"
fi
[ -n "$words" ] && printf '%s\n' "$words" >&2
[ "$kept" != - ] && echo "$kept" >"$(unix "$KZRUN_CODE")"
[ "$status" = 137 ] && kill -9 $$
exit "$status"
"""


def ran(code):
    return (1, str(code), code, "")


LOADER_FAILED = (0, None, 1, LOADER)


class WineRun(unittest.TestCase):

    def test_only_a_start_the_loader_failed_before_anything_ran_is_made_again(self):
        cases = (  # (the starts' steps, starts made, exit code, the lines told, the program's runs)
            ([ran(0)], 1, 0, [], 1),
            ([LOADER_FAILED, ran(5)], 2, 5, [f"repeated: probe: {LOADER}"], 1),
            ([LOADER_FAILED, LOADER_FAILED, ran(0)], 3, 0, [f"repeated: probe: {LOADER}"] * 2, 1),
            ([LOADER_FAILED] * 3, 3, 1,
             [f"repeated: probe: {LOADER}"] * 2 + [f"Wine did not start probe (exit 1, start 3 of 3); Wine said: {LOADER}"],
             0),
            ([(0, None, 1, CRASH), ran(0)], 1, 1,
             [f"Wine did not start probe (exit 1, start 1 of 3); Wine said: {CRASH}"], 0),
            ([(0, None, 1, ""), ran(0)], 1, 1, ["Wine did not start probe (exit 1, start 1 of 3); Wine said: nothing"],
             0),
            # The program began: the loader's words are of a program it started.
            ([(1, "3", 3, LOADER), ran(0)], 1, 3, [], 1),
            # kzrun could not start the program, and said so itself.
            ([(0, "127", 127, r"kzrun: could not start Z:\probe.exe (error 2)"), ran(0)], 1, 127, [], 0),
            ([(1, "259", 137, "")], 1, 3, [f"stood in: probe: status 137 ({KILL}); the program's own code 3"], 1),
            ([(1, None, 137, "")], 1, 137, [], 1),    # killed before its program ended
            ([(1, "0", 127, "")], 1, 0, [f"stood in: probe: status 127 ({CLEAN_UP}); the program's own code 0"], 1),
            ([(1, "127", 127, "")], 1, 127, [], 1),
        )
        for steps, starts, code, told, runs in cases:
            with self.subTest(steps=steps), tempfile.TemporaryDirectory() as folder:
                folder = Path(folder)
                wine = folder / "wine64"
                wine.write_text(STAND_IN)
                wine.chmod(0o755)
                (folder / "kzrun.exe").write_text("")
                (folder / "prefix").mkdir()
                plan = folder / "plan"
                plan.write_text("".join(f"{mark}\t{'-' if kept is None else kept}\t{status}\t{words}\n"
                                        for mark, kept, status, words in steps))
                log = folder / "starts.log"
                env = dict(os.environ, KZ_WINE_RUN_WINE=str(wine), KZ_WINE_RUN=str(folder / "kzrun.exe"),
                           KZ_WINE_RUN_LOG=str(log), KZ_TEST_PLAN=str(plan), WINEPREFIX=str(folder / "prefix"),
                           WINEDEBUG="-all,+loaddll")
                r = subprocess.run([str(WINE_RUN), str(folder / "probe.exe"), "--one", "two words"], env=env,
                                   capture_output=True, text=True, timeout=60)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertEqual(r.stdout, "the program ran\n" * runs)
                logged = log.read_text().splitlines() if log.exists() else []
                self.assertEqual(logged, [f"   {line}" for line in told])
                self.assertEqual([line for line in r.stderr.splitlines() if line.startswith("wine-run:")],
                                 [f"wine-run: {line}" for line in told])
                # Each start: kzrun with Wine's error channel on, the program
                # with the channels asked for, and the same arguments.
                program = "Z:" + str(folder / "probe.exe").replace("/", "\\")
                self.assertEqual((folder / "plan.starts").read_text().splitlines(),
                                 [f"-all,err+all|-all,+loaddll|{folder / 'kzrun.exe'} {program} --one two words"]
                                 * starts)
                self.assertEqual(list((folder / "prefix").iterdir()), [])


if __name__ == "__main__":
    unittest.main()
