"""What the launcher's scenarios share: a game folder of its own with the
launcher, its pictures and the stub game as Gandrovia.dat, the settings
key, the dialog helper and the address recorder."""
import atexit
import shutil
import time
from pathlib import Path

import kzwine

ROOT = Path(__file__).resolve().parents[3]
FIXTURE = ROOT / "game" / "progress" / "tests" / "data"
KEY = r"HKCU\Software\Gandrovia\Kelzamar"
FIXTURE_SETTINGS = {"HS_BASE": "http://scores.test/grab.pl?", "HS_TP": "http://scores.test/hiscores",
                    "userid": 77, "lang": 0}
NO_SAVED_GAME = "Unable to find a saved game to submit scores from."

_content = None


def sample_content(prefix):
    """The launcher's pictures from the sample-content tool, made once."""
    global _content
    if _content is None:
        prefix.run([kzwine.program("content"), prefix.c_path("kzcontent")], timeout=120, check=True)
        _content = kzwine.scratch_dir("kz-launcher-content.")
        atexit.register(shutil.rmtree, _content, True)
        shutil.copytree(prefix.drive_c("kzcontent"), _content, dirs_exist_ok=True)
    return _content


# kzlauncher-expect's listing, read by the harness's own reader.
parse_sections = kzwine.sections


class LauncherCase(kzwine.ScenarioCase):

    def setUp(self):
        super().setUp()
        self.game = self.prefix.drive_c("Game")
        self.game.mkdir(parents=True)
        self.prefix.install(FIXTURE / "VXLData.tad", "kzfixture/VXLData.tad")
        self.recorder = kzwine.UrlRecorder(self.prefix)

    # ---- set-up helpers ------------------------------------------------------

    def make_game(self, progress=True, splash1=False, splash4=True, stub=True, settings=None, **orders):
        """The game folder: launcher, pictures, stub game with its orders,
        and the settings key with `settings` (None: no key; {}: the key
        without values)."""
        content = sample_content(self.prefix)
        self.prefix.install(kzwine.program("launcher"), "Game/Launcher.exe")
        shutil.copytree(content / "textures", self.game / "textures")
        if splash1:
            shutil.copyfile(content / "splash1.bmp", self.game / "splash1.bmp")
        if splash4:
            shutil.copyfile(content / "splash4.bmp", self.game / "splash4.bmp")
        if stub:
            source = self.prefix.c_path("kzfixture/VXLData.tad") if progress is True else progress
            kzwine.stub_game(self.game, progress=source, **orders)
        if settings is not None:
            self.prefix.reg_add_key(KEY)
            for name, value in settings.items():
                kind = "REG_DWORD" if isinstance(value, int) else "REG_SZ"
                self.prefix.reg_add(KEY, name, kind, value)

    def run_launcher(self, rules=(), timeout=150, classes=()):
        self.helper = kzwine.DialogHelper(self.prefix, rules, classes=classes)
        started = time.monotonic()
        r = self.prefix.run([self.prefix.c_path("Game/Launcher.exe")], cwd=self.game, timeout=timeout)
        self.seconds = time.monotonic() - started
        self.assertEqual(r.returncode, 0)
        return self.helper.dialogs()

    def expected(self, base=None, tp=None, userid=-1, lang=0):
        """What the portable core shows and sends for the fixture."""
        args = [kzwine.program("expect"), self.prefix.c_path("kzfixture/VXLData.tad"), "--userid", userid,
                "--lang", lang]
        if base is not None:
            args += ["--base", base]
        if tp is not None:
            args += ["--tp", tp]
        r = self.prefix.run(args, check=True)
        return parse_sections(r.stdout)

    def results_dialog(self, dialogs):
        found = [d for d in dialogs if d.has(1003)]
        self.assertEqual(len(found), 1, [d.caption for d in dialogs])
        return found[0]

    def addresses_after_exit(self, expect_any):
        if expect_any:
            kzwine.wait_for(lambda: self.recorder.addresses(), kzwine.LOADED_WAIT, "the address recorder")
        else:
            time.sleep(3)
        return self.recorder.addresses()
