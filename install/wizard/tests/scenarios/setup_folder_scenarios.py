"""The setup program's folder page and licence page under Wine, with the
real install.exe and the game's own setup description: a folder whose
deepest file would pass the platform's 260-character path limit is refused
with the script's message before anything is made, while one whose deepest
file reaches the limit exactly is taken; a folder written with slashes or
a trailing backslash is taken and stored as Windows writes it; the licence
text is reached with Tab and scrolled with the arrows and Page keys while
Return still agrees."""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import kzwine
import screenshot
from package_end_scenarios import picture

ROOT = Path(__file__).resolve().parents[4]
sys.path.insert(0, str(ROOT / "install" / "tests" / "win"))
from setup_wizard_scenarios import Walk  # noqa: E402

CAPTION = "Kelzamar Setup"
SLOT_OK = 1010  # the message dialog's first button slot
NEXT, CANCEL = 0x3024, 2
FOLDER_EDIT, TEXT = 1008, 1002
GAME_KEY = r"HKLM\Software\Gandrovia\Kelzamar"
# The deepest file lies 44 characters below the installation folder.
DEEPEST = "data/textures/kelzamar-the-deepest-file.dat"
FILES = {"Launcher.exe": b"launcher", "data/VXLData.tad": b"voxels", DEEPEST: b"deep"}
LIMIT = 259  # characters of a path, without its NUL


def long_folder(top, length):
    """A full path of exactly length characters under C:\\top, in names of
    at most 40 characters."""
    folder = "C:\\" + top
    while len(folder) < length:
        name = "k" * min(40, length - len(folder) - 1)
        folder += "\\" + name if name else "k"
    assert len(folder) == length, folder
    return folder


class SetupFolder(kzwine.ScenarioCase):
    def setUp(self):
        super().setUp()
        self.work = self.prefix.drive_c("kzsetup")
        (self.work / "tmp").mkdir(parents=True)
        self.exe = self.prefix.install(kzwine.program("install"), "kzsetup/install.exe")
        (self.work / "ctl.ini").write_text("[ZTRTP]\r\nExePath=C:\\kzsetup\\\r\nTempDir=C:\\kzsetup\\tmp\r\n")
        (self.work / "pagepicture.bmp").write_bytes(picture())
        self.keep_on_failure(self.prefix.drive_c("kzharness/walk.log"))

    def cabinet(self):
        src = Path(tempfile.mkdtemp(prefix="kz-folder-src."))
        self.addCleanup(shutil.rmtree, src, True)
        for name, data in FILES.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_bytes(data)
        subprocess.run(["gcab", "-c", "-z", str(self.work / "tmp" / "game.cab")] + list(FILES), cwd=src, check=True)
        return "".join(f"{n.replace('/', chr(92))};<InstallFolder>\\{n.replace('/', chr(92))}|" for n in FILES)

    def make(self, description):
        (self.work / "desc.txt").write_text(description)
        self.prefix.run([kzwine.program("make"), r"C:\kzsetup\desc.txt", r"C:\kzsetup\setup.scr"], cwd=self.work,
                        check=True)

    def game_script(self):
        """The game's own description with this scenario's files, as the
        packing adds them."""
        own = (ROOT / "install" / "maker" / "kelzamar.setup").read_text()
        self.make(own + "\ncabinet game.cab\npool files " + self.cabinet() + "\n")

    def run_setup(self, steps, during=None):
        """Runs install.exe with the wizard walked by steps, from its
        temporary folder as the package's installer starts it; during() is
        called while it runs. Its exit code."""
        self.walk = Walk(self.prefix, steps)
        setup = self.prefix.start([self.exe, r"C:\kzsetup\ctl.ini", r"C:\kzsetup\setup.scr"], cwd=self.work / "tmp")
        if during is not None:
            during()
        self.assertIsNone(self.walk.finished(), self.walk.lines())
        return setup.wait(timeout=120)

    def installed(self, folder):
        unix = self.prefix.drive_c(folder[3:].replace("\\", "/"))
        return sorted(str(p.relative_to(unix)).replace("\\", "/") for p in unix.rglob("*") if p.is_file())

    def test_a_folder_too_long_for_its_files_is_refused_and_one_at_the_limit_taken(self):
        self.game_script()
        deepest = len("\\" + DEEPEST)
        refused = long_folder("Refused", LIMIT + 1 - deepest)
        taken = long_folder("Taken", LIMIT - deepest)
        steps = ["page", "press:next", "page:3", f"edit:{FOLDER_EDIT}:{refused}", "press:next", "pause:refused",
                 f"answer:{CAPTION}:{SLOT_OK}", "reread", f"edit:{FOLDER_EDIT}:{taken}", "press:next", "page:6",
                 "press:finish", "gone"]

        boxes = kzwine.DialogHelper(self.prefix)

        def look_at_the_refusal():
            self.walk.pause("refused")
            kzwine.wait_for(lambda: any(d.caption == CAPTION and not d.gone for d in boxes.dialogs()),
                            kzwine.LOADED_WAIT, "the folder's message")
            screenshot.capture(str(kzwine.output_dir() / "folder-too-long-refused.png"))
            boxes.process.kill()
            self.walk.go("refused")

        self.assertEqual(self.run_setup(steps, look_at_the_refusal), 1)
        pages = self.walk.pages()
        self.assertEqual([p.index for p in pages], [0, 3, 3, 6])
        # The script's message names the limit and shows the folder; the
        # page keeps the typed folder and nothing of it was made.
        refusal = self.walk.fields("box")
        self.assertEqual(len(refusal), 1, refusal)
        self.assertEqual(refusal[0][0], CAPTION)
        self.assertTrue(any("too long" in text and "259" in text for text in refusal[0][1:]), refusal)
        self.assertIn(refused, refusal[0][1:])
        self.assertEqual(pages[2].text(FOLDER_EDIT), refused)
        self.assertFalse(self.prefix.drive_c("Refused").exists())
        # Every file under the folder at the limit, the deepest with a path
        # of exactly 259 characters.
        self.assertEqual(self.installed(taken), sorted(FILES))
        self.assertEqual(len(taken + "\\" + DEEPEST), LIMIT)
        self.assertEqual(self.prefix.reg_query(GAME_KEY, "InstallPath"), ("REG_SZ", taken))

    def folder_typed(self, typed, stored):
        """typed on the folder page goes on at once; the files and
        InstallPath are in stored."""
        self.game_script()
        steps = ["page", "press:next", "page:3", f"edit:{FOLDER_EDIT}:{typed}", "press:next", "page:6",
                 "press:finish", "gone"]
        self.assertEqual(self.run_setup(steps), 1)
        self.assertEqual(self.walk.fields("box"), [])
        self.assertEqual(self.installed(stored), sorted(FILES))
        self.assertEqual(self.prefix.reg_query(GAME_KEY, "InstallPath"), ("REG_SZ", stored))
        self.assertIn("ExitCode=1", (self.work / "ctl.ini").read_text())

    def test_a_folder_with_slashes_is_taken_with_backslashes(self):
        self.folder_typed("C:/Games/Kelzamar", r"C:\Games\Kelzamar")

    def test_a_trailing_backslash_is_not_stored(self):
        self.folder_typed("C:\\Games\\Kelzamar\\", r"C:\Games\Kelzamar")

    def test_the_licence_text_by_keyboard(self):
        licence = "{cr}{lf}".join(f"Licence line {n}." for n in range(1, 81))
        self.make("\n".join([
            "u32 768 2", "text 1252 <ProgramFiles>\\Gandrovia\\Kelzamar", "cabinet game.cab",
            "pool files " + self.cabinet(), "pool product Kelzamar", "pool title2 Licence",
            "pool heading2 The licence of Kelzamar", "pool body2 Read it to its end.", "pool yes I agree",
            "pool no I do not agree", f"pool caption0 {CAPTION}", "pool text0 Leave Setup of %s?",
            "u32 1036 1", "u32 1048 1", "u32 1056 1",
            "pagetext " + licence, "pagetext Installing.", "pagetext Installed."]) + "\n")
        # The focus starts on I agree; Tab goes to Cancel (Back is off on
        # the first page) and then into the licence text.
        steps = ["page:1", "key:tab", f"focus:{CANCEL}", "key:tab", f"focus:{TEXT}", "key:down", f"scrolled:{TEXT}",
                 "key:pagedown", f"scrolled:{TEXT}", "pause:scrolled", "key:return", "page:6", "press:finish",
                 "gone"]

        def look_at_the_licence():
            self.walk.pause("scrolled")
            screenshot.capture(str(kzwine.output_dir() / "licence-scrolled.png"))
            self.walk.go("scrolled")

        self.assertEqual(self.run_setup(steps, look_at_the_licence), 1)
        pages = self.walk.pages()
        self.assertEqual([p.index for p in pages], [1, 1, 1, 1, 1, 6])
        focus = [(int(f[1]), int(f[2])) for f in self.walk.fields("focus")]
        self.assertEqual([on for on, _ in focus[:5]], [NEXT, CANCEL, TEXT, TEXT, TEXT])
        # The text takes the focus but shows no caret.
        self.assertTrue(all(caret != TEXT for _, caret in focus), focus)
        first = [int(f[2]) for f in self.walk.fields("scroll") if int(f[1]) == TEXT][:5]
        # Down scrolls one line, Page Down more than one.
        self.assertEqual(first[:4], [0, 0, 0, 1])
        self.assertGreater(first[4], 2)
        self.assertEqual(pages[0].buttons[NEXT][0], "I agree")
        # Return on the licence text agreed: the install ran to the end.
        self.assertEqual(self.installed(r"C:\Program Files\Gandrovia\Kelzamar"), sorted(FILES))
        self.assertIn("ExitCode=1", (self.work / "ctl.ini").read_text())
