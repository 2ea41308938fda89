"""scripts/play as a user runs it, on the builds of this test run (no setup,
no build): the game folder it prepares keeps the saved files when new
content comes; without a display the game runs on a virtual one and the
screenshots show the title; with a display the game's device dialog opens
there; Ctrl-C stops the game and what the script started; a second run
with the same cache is refused while one runs."""
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import kzwine

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts" / "wine"))
import screenshot  # noqa: E402

PLAY = ROOT / "scripts" / "play"
NATIVE = ROOT / "build" / "native"
TITLE = "state 5 sub 1"
DEVICE_DIALOG = "by the Kelzamar team"
SAVED = {"FEDATA.TAD": b"settings kept", "STATUS.TAD": b"status kept", "VXLData.tad": b"progress kept"}
FREED_FLAG = 162


def text_coloured(pixel):
    """On the title text's ramp from yellow-green to orange."""
    r, g, b = pixel
    if b > 40 or g < 80:
        return False
    return abs(r - (255 - (g - 99) * 45 / 156)) <= 30


def file_identity(path):
    """The file at `path` as one file, told apart from one made there
    later; None when there is none."""
    try:
        status = os.stat(path)
    except FileNotFoundError:
        return None
    return status.st_ino, status.st_ctime_ns


class Play(kzwine.ScenarioCase):

    def setUp(self):
        # Made first so that it goes last, after a failed case has kept the
        # game's log from it.
        self.work = kzwine.scratch_dir("kz-play.")
        self.addCleanup(shutil.rmtree, self.work, True)
        super().setUp()
        if not (NATIVE / "gamefolder" / "textures" / "fnt001.png").exists():
            self.skipTest("no native game folder (build the native preset first)")
        # A build folder of our own whose stamp the test can make newer.
        self.native = self.work / "native"
        self.native.mkdir()
        (self.native / "gamefolder").symlink_to(NATIVE / "gamefolder")
        (self.native / "gamefolder.stamp").touch()
        self.cache = self.work / "cache"
        self.game = self.cache / "game"
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "KZ_WINE"))}
        self.env.update({"KZ_CACHE": str(self.cache), "KZ_PLAY_NO_SETUP": "1", "KZ_PLAY_NO_BUILD": "1",
                         "KZ_PLAY_NATIVE": str(self.native),
                         "KZ_PLAY_WIN64": str(kzwine.program("game").resolve().parents[2]),
                         # Wine's errors in the game's log (a player's run keeps it quiet): a
                         # start that failed under load said only "start failed: window".
                         "WINEDEBUG": "err+all,fixme-all"})

    def play(self, extra=None, display=True):
        env = dict(self.env, **(extra or {}))
        if not display:
            env.pop("DISPLAY", None)
        return env

    def prepare(self):
        r = subprocess.run([str(PLAY)], env=self.play({"KZ_PLAY_PREPARE_ONLY": "1"}), capture_output=True,
                           text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return r

    def start(self, display, demo=False, extra=None):
        """scripts/play in the background, with the template as its prefix
        (a fresh one would take a wineboot of its own) and the environment
        `extra` adds."""
        self.cache.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cp", "-a", "--reflink=auto", str(kzwine.template()), str(self.cache / "prefix")],
                       check=True)
        self.log = self.work / "play.log"
        self.keep_on_failure(self.game / "game.log")
        out = open(self.log, "w")
        self.addCleanup(out.close)
        process = subprocess.Popen([str(PLAY)] + (["--demo"] if demo else []), env=self.play(extra, display),
                                   stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

        def stop():
            if process.poll() is None:
                process.send_signal(signal.SIGINT)
                try:
                    process.wait(60)
                except subprocess.TimeoutExpired:
                    process.kill()
        self.addCleanup(stop)
        return process

    def output(self):
        return self.log.read_text(errors="replace")

    def trace(self):
        t = self.game / "trace.txt"
        return t.read_text(errors="replace") if t.exists() else ""

    def interrupt(self, process):
        """Ctrl-C: the script stops the game and exits with 130."""
        process.send_signal(signal.SIGINT)
        process.wait(120)
        self.assertEqual(process.returncode, 130, self.output())
        self.assertIn("stopped", self.output())

    def test_new_content_keeps_the_saved_files_and_freed_characters(self):
        self.prepare()
        data = self.game / "data"
        self.assertTrue((self.game / "Kelzamar.exe").exists())
        self.assertTrue((self.game / "textures" / "fnt001.png").exists())
        characters = sorted(data.glob("P*.TAD"))
        self.assertGreater(len(characters), 1)
        for name, body in SAVED.items():
            (data / name).write_bytes(body)
        freed, kept = characters[0], characters[1]
        with open(freed, "r+b") as f:
            f.seek(FREED_FLAG)
            f.write(b"Y")
        kept_flag = (NATIVE / "gamefolder" / "data" / kept.name).read_bytes()[FREED_FLAG]
        (data / "C01.TAD").write_bytes(b"broken")

        # The same content again changes nothing.
        self.prepare()
        self.assertEqual((data / "C01.TAD").read_bytes(), b"broken")

        # New content: copied in, the game's files and the freed flag kept,
        # a file that the content no longer has gone.
        (self.game / "court.bsp").write_bytes(b"an earlier build's sample")
        future = time.time() + 5
        os.utime(self.native / "gamefolder.stamp", (future, future))
        self.prepare()
        self.assertEqual((data / "C01.TAD").read_bytes(), (NATIVE / "gamefolder" / "data" / "C01.TAD").read_bytes())
        for name, body in SAVED.items():
            self.assertEqual((data / name).read_bytes(), body, name)
        self.assertEqual(freed.read_bytes()[FREED_FLAG], ord("Y"))
        self.assertEqual(kept.read_bytes()[FREED_FLAG], kept_flag)
        self.assertFalse((self.game / "court.bsp").exists())

    def test_without_a_display_the_game_shows_its_title_on_a_virtual_one(self):
        process = self.start(display=False)
        kzwine.wait_for(lambda: TITLE in self.trace() or process.poll() is not None, 600, "the title screen")
        self.assertIn(TITLE, self.trace(), self.output())
        found = re.search(r"virtual display \(:(\d+)\)", self.output())
        self.assertIsNotNone(found, self.output())
        # The display's socket, which Xvfb takes away as it exits. Its
        # number, once free, may go at once to another program's display on
        # a busy machine: a socket made since is another display's.
        socket = Path(f"/tmp/.X11-unix/X{found.group(1)}")
        self.assertTrue(socket.exists(), self.output())
        ours = file_identity(socket)
        shots = re.search(r"screenshots every 5 seconds into (\S+)", self.output())
        self.assertIsNotNone(shots, self.output())
        folder = Path(shots.group(1))
        at_title = len(list(folder.glob("*.png")))

        # A screenshot taken after the wipe has opened shows the title.
        def title_shown():
            pictures = sorted(folder.glob("*.png"))
            if len(pictures) < at_title + 2:
                return False
            shot = screenshot.Screen(str(pictures[-2]))
            colours, text = set(), 0
            for y in range(0, shot.height // 2, 2):
                for x in range(0, shot.width, 2):
                    pixel = shot.pixel(x, y)
                    colours.add(pixel)
                    text += text_coloured(pixel)
            if len(colours) > 16 and text > 20:
                shutil.copyfile(pictures[-2], kzwine.output_dir() / "play-title.png")
                return True
            return False
        kzwine.wait_for(title_shown, 300, "a screenshot of the title")
        self.interrupt(process)
        kzwine.wait_for(lambda: file_identity(socket) != ours, 30, "the virtual display to end")
        # Its end let go of the cache.
        self.prepare()

    def test_the_demo_plays_a_short_match_to_the_games_end_and_puts_the_settings_back(self):
        self.prepare()
        settings = self.game / "data" / "FEDATA.TAD"
        settings.write_bytes(SAVED["FEDATA.TAD"])
        # The scenarios' settings left exported in the shell: a hold on the
        # title that nobody lets go and the test clock at a second a pass.
        # The demo plays as without them.
        plan = self.work / "plan.txt"
        plan.write_text("1 state 5\n")
        left = {"KZ_HOLD": "Z:" + str(plan).replace("/", "\\"), "KZ_FRAME_MS": "1000"}
        process = self.start(display=False, demo=True, extra=left)
        # A second run with the same cache, while the demo plays, is
        # refused at once and leaves the first one's game alone.
        kzwine.wait_for(lambda: "starting Kelzamar" in self.output() or process.poll() is not None, 300,
                        "the demo's game to start")
        second = subprocess.run([str(PLAY), "--demo"], env=self.play(display=False), capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        self.assertIn(f"another scripts/play (process {process.pid}) is running with {self.cache}", second.stderr)
        self.assertEqual(second.stdout, "")
        process.wait(800)
        self.assertEqual(process.returncode, 0, self.output())
        trace = self.trace()
        for seen in ("players 1", "choosing 1", "phase 1 ", "phase 6 ", "state 23"):
            self.assertIn(seen, trace, self.output())
        self.assertIn("state 23", trace.strip().splitlines()[-1])
        self.assertIn("demo: the closing splash", self.output())
        self.assertEqual(settings.read_bytes(), SAVED["FEDATA.TAD"])
        self.assertEqual(len((self.game / "data" / "VXLData.tad").read_bytes()), 1220)

    def test_with_a_display_the_device_dialog_opens_there(self):
        if not self.env.get("DISPLAY"):
            self.skipTest("no display")
        process = self.start(display=True)

        def dialog_shown():
            r = subprocess.run(["xdotool", "search", "--name", DEVICE_DIALOG], env=self.env,
                               capture_output=True, text=True)
            return r.returncode == 0 and r.stdout.strip() != "" or process.poll() is not None
        kzwine.wait_for(dialog_shown, 300, "the device dialog")
        self.assertIsNone(process.poll(), self.output())
        self.assertIn(f"on your display {self.env['DISPLAY']}", self.output())
        screenshot.capture(str(kzwine.output_dir() / "play-device-dialog.png"))
        self.interrupt(process)
