"""The setup program's wizard under Wine, walked page by page from beside
it: all seven pages with their texts, buttons, folder and drive list,
cancelling on a middle page, on the finish page (which finishes setup) and
during the install, and screenshots of the welcome page and the caption strip. The game's own
description (install/maker/kelzamar.setup) refuses a folder that is not a
full path and goes through its pages with Return, each page saved as a
screenshot."""
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import kzwine
import screenshot

ROOT = Path(__file__).resolve().parents[3]
KEY = r"HKEY_CURRENT_USER\Software\KzSetupWizard"
BACK, NEXT, FINISH, CANCEL = 0x3023, 0x3024, 0x3025, 2
IDYES, IDNO = 6, 7
DRIVE_FIXED = 3
FILES = ("a.txt", "b.txt", "prog.exe")
PAGES = {"welcome": 1032, "licence": 1036, "text": 1040, "folder": 1044, "progress": 1048, "after": 1052,
         "finish": 1056}


def words(text):
    """A text control's text with every run of spaces and line breaks (the
    walker's log holds each control's text on one line) as one space."""
    return " ".join(text.split())


class Page:
    def __init__(self, index, title):
        self.index, self.title = index, title
        self.buttons = {}   # id -> (text, offered, rect)
        self.controls = {}  # id -> (class, text, visible, checked, rect)
        self.rows = {}      # list id -> [(drive, free)]

    def offered(self):
        """The offered buttons as letters: B, N, F."""
        return "".join(letter for letter, b in (("B", BACK), ("N", NEXT), ("F", FINISH)) if self.buttons[b][1])

    def text(self, control_id):
        return self.controls[control_id][1]


class Walk:
    """setup-wizard-walk in the prefix with its steps (see its source)."""

    def __init__(self, prefix, steps):
        self.prefix = prefix
        self.log = prefix.drive_c("kzharness/walk.log")
        self.log.parent.mkdir(parents=True, exist_ok=True)
        exe = prefix.install(kzwine.program("walk"), "kzharness/walk.exe")
        # A walker of the case before this one may have left its lines.
        before = self.lines().count("ready")
        self.process = prefix.start([exe, prefix.c_path("kzharness/walk.log")] + list(steps),
                                    ran=lambda: self.lines().count("ready") > before,
                                    what="the wizard walker to start")

    def lines(self):
        return self.log.read_text(encoding="utf-8", errors="replace").splitlines() if self.log.exists() else []

    def fields(self, kind):
        return [line.split("\t")[1:] for line in self.lines() if line.split("\t")[0] == kind]

    def pages(self):
        found = {}
        for line in self.lines():
            f = line.split("\t")
            if f[0] == "page":
                found[int(f[1])] = Page(int(f[2]), f[3])
            elif f[0] == "button":
                found[int(f[1])].buttons[int(f[2])] = (f[3], f[4] == "1", tuple(int(v) for v in f[5:9]))
            elif f[0] == "control":
                found[int(f[1])].controls[int(f[2])] = (f[3], f[4], f[5] == "1", f[6] == "1",
                                                       tuple(int(v) for v in f[7:11]))
            elif f[0] == "row":
                found[int(f[1])].rows.setdefault(int(f[2]), []).append((f[3], f[4]))
        return [found[n] for n in sorted(found)]

    def pause(self, name):
        """Waits until the walker holds at pause NAME; its fields."""
        kzwine.wait_for(lambda: [f for f in self.fields("pause") if f[0] == name], kzwine.LOADED_WAIT,
                        "the walker's pause " + name)
        return [f for f in self.fields("pause") if f[0] == name][0]

    def go(self, name):
        Path(str(self.log) + "." + name).write_text("go")

    def finished(self):
        self.process.wait(timeout=180)
        failed = self.fields("failed")
        return failed[0][0] if failed else None


class SetupWizard(kzwine.ScenarioCase):
    def setUp(self):
        super().setUp()
        self.work = self.prefix.drive_c("kzsetup")
        (self.work / "tmp").mkdir(parents=True)
        self.src = Path(tempfile.mkdtemp(prefix="kz-wizard-src."))
        self.addCleanup(shutil.rmtree, self.src, True)
        self.exe = self.prefix.install(kzwine.program("install"), "kzsetup/install.exe")
        (self.work / "ctl.ini").write_text("[ZTRTP]\r\nExePath=C:\\kzsetup\\\r\nTempDir=C:\\kzsetup\\tmp\r\n")
        self.target = self.prefix.drive_c("Program Files/Kelzamar")

    def sources(self, cabinet=True):
        files = {"a.txt": b"alpha", "b.txt": b"beta", "prog.exe": Path(kzwine.program("regexe")).read_bytes()}
        for name, data in files.items():
            (self.src / name).write_bytes(data)
        if cabinet:
            subprocess.run(["gcab", "-c", "-z", str(self.work / "tmp" / "data1.cab")] + list(files), cwd=self.src,
                           check=True)
        else:
            # Disks without a disk list: the sources lie in the exe folder.
            for name, data in files.items():
                (self.work / name).write_bytes(data)

    def script(self, pages, extra=(), cabinet=True):
        self.sources(cabinet)
        lines = ["u32 768 2", "text 1252 <ProgramFiles>\\Kelzamar",
                 "pool files a.txt;<InstallFolder>\\a.txt|b.txt;<InstallFolder>\\b.txt|"
                 "prog.exe;<InstallFolder>\\prog.exe|",
                 "block 6 " + KEY + ";Done;1;DWORD|", "pool product KzProduct", "pool caption0 KzLeave",
                 "pool text0 Leave %s?"] + [f"u32 {PAGES[p]} 1" for p in pages] + list(extra)
        lines.append("cabinet data1.cab" if cabinet else "u32 2600 3")
        (self.work / "desc.txt").write_text("\n".join(lines) + "\n")
        self.prefix.run([kzwine.program("make"), r"C:\kzsetup\desc.txt", r"C:\kzsetup\setup.scr"], check=True)

    def game_script(self):
        """The game's own description with this scenario's files and
        cabinet, as the packing adds them, and the content tool's page
        picture."""
        self.sources()
        self.prefix.run([kzwine.program("content"), self.prefix.c_path("kzcontent")], timeout=300, check=True)
        shutil.copyfile(self.prefix.drive_c("kzcontent/splash1.bmp"), self.work / "pagepicture.bmp")
        own = (ROOT / "install" / "maker" / "kelzamar.setup").read_text()
        files = "".join(f"{n};<InstallFolder>\\{n}|" for n in FILES)
        (self.work / "desc.txt").write_text(own + "\n".join(["cabinet data1.cab", "pool files " + files]) + "\n")
        self.prefix.run([kzwine.program("make"), r"C:\kzsetup\desc.txt", r"C:\kzsetup\setup.scr"], cwd=self.work,
                        check=True)

    def start_setup(self, cwd=None):
        return self.prefix.start([self.exe, r"C:\kzsetup\ctl.ini", r"C:\kzsetup\setup.scr"], cwd=cwd)

    def hold_install(self):
        """The install waits after each entry while the returned file exists."""
        hold = self.work / "hold"
        hold.write_text("hold")
        self.prefix.env["KZSETUP_HOLD_FILE"] = r"C:\kzsetup\hold"
        return hold

    def exit_code_written(self):
        return "ExitCode" in (self.work / "ctl.ini").read_text()

    def test_all_seven_pages(self):
        self.script(list(PAGES), [
            # Texts of the pool: titles, the licence page's heading, body and
            # answers, the folder page's heading and the welcome template's fields.
            *[f"pool title{i} KzTitle{i}" for i in range(1, 8)], "pool heading2 KzHeading", "pool body2 KzBody",
            "pool yes KzAgree", "pool no KzRefuse", "pool heading4 KzFolderHeading", "pool body4 KzFolderBody", "pool edition KzEdition",
            "pool publisher KzPublisher", "pool fulltitle KzFullTitle", "pool web KzWeb", "pool notice KzNotice",
            # Welcome from the RTF template (rich text), the folder page from
            # GENERAL, the folder page with the drive list.
            "u32 1060 1", "u32 1088 1", "u32 1072 1", "u32 3148 1",
            # The launch box starts checked; the launch command is the stub.
            "u32 1144 1", "u32 1148 1", "pool launch <InstallFolder>\\prog.exe launched",
            # The caption strip.
            "u32 2612 1"])
        hold = self.hold_install()
        walk = Walk(self.prefix, ["page", "pause:welcome", "press:next", "page", "press:next", "page", "press:back",
                                  "page", "press:next", "page", "press:next", "page", r"edit:1008:C:\Typed\Kz",
                                  "press:next", "page", "pause:progress", "reread", "pause:release", "page",
                                  "press:next", "page", "press:finish", "gone"])
        setup = self.start_setup()
        self.check_welcome_on_screen(walk)
        walk.pause("progress")
        typed = self.prefix.drive_c("Typed/Kz")
        # Held after the first entry: that one is in the typed folder. The
        # walker reads the page again while it holds.
        kzwine.wait_for(lambda: (typed / "a.txt").exists(), kzwine.LOADED_WAIT, "the first entry")
        walk.go("progress")
        walk.pause("release")
        self.assertEqual((typed / "a.txt").read_bytes(), b"alpha")
        self.assertFalse((typed / "b.txt").exists())
        hold.unlink()
        walk.go("release")
        self.assertIsNone(walk.finished(), walk.lines())
        self.assertEqual(setup.wait(timeout=120), 1)

        pages = walk.pages()
        self.assertEqual([p.index for p in pages], [0, 1, 2, 1, 2, 3, 4, 4, 5, 6])
        self.assertEqual([p.title for p in pages], [f"KzTitle{p.index + 1}" for p in pages])
        self.assertEqual([p.offered() for p in pages], ["N", "BN", "BN", "BN", "BN", "BN", "", "", "N", "BF"])
        welcome, licence, text, _, _, folder, _, progress, after, finish = pages
        self.assertEqual(welcome.text(1002).split(), "KzProduct KzEdition by KzPublisher KzFullTitle KzWeb "
                                                     "KzNotice".split())
        # The licence page answers with the pool's texts; the other pages,
        # also after Back, with the sheet's own.
        self.assertEqual((licence.buttons[NEXT][0], licence.buttons[CANCEL][0]), ("KzAgree", "KzRefuse"))
        self.assertEqual((licence.text(1255), licence.text(1007)), ("KzHeading", "KzBody"))
        for page in (welcome, text, folder, after, finish):
            self.assertNotIn(page.buttons[NEXT][0], ("KzAgree", ""))
            self.assertEqual(page.buttons[CANCEL][0], welcome.buttons[CANCEL][0])
        self.assertEqual(pages[3].buttons[NEXT][0], "KzAgree")
        # The folder page: the install folder, the GENERAL text and one row
        # per fixed drive with its free space.
        self.assertEqual(folder.text(1008), r"C:\Program Files\Kelzamar")
        self.assertEqual(words(folder.text(1002)), "Setup will install KzFolderHeading into the folder below. KzFolderBody")
        fixed = [f[0] + ":" for f in walk.fields("drive") if int(f[1]) == DRIVE_FIXED]
        self.assertTrue(fixed)
        self.assertEqual([row[0] for row in folder.rows[1011]], fixed)
        for _, free in folder.rows[1011]:
            self.assertRegex(free, r"^\d{1,3}(,\d{3})*KB$")
        # The progress page while the install holds: no way back or on,
        # the first entry's target in the status text.
        self.assertTrue(progress.text(104).lower().endswith("a.txt"), progress.text(104))
        self.assertEqual(finish.controls[1004][2:4], (True, True))
        # The typed folder received everything, without the test file; the
        # launch box ran the launch command.
        self.assertEqual((typed / "prog.exe").read_bytes(), (self.src / "prog.exe").read_bytes())
        self.assertFalse((typed / "qxwiz.tmp").exists())
        self.assertFalse(self.target.exists())
        self.assertIn("ExitCode=1", (self.work / "ctl.ini").read_text())
        # The program makes its log before it writes its line into it.
        log = typed / "prog.exe.log"
        kzwine.wait_for(lambda: log.exists() and log.read_text().endswith("\n"), kzwine.LOADED_WAIT,
                        "the launch command's line")
        self.assertTrue(log.read_text().strip().endswith(" launched"), log.read_text())

    def test_cancel_on_a_middle_page_after_the_install(self):
        # No keeps the wizard on its page; Yes ends it without ExitCode.
        # The installed files stay, and so do the cabinet's extracted
        # sources (only disk sources are ever removed).
        self.script(["welcome", "progress", "after", "finish"])
        walk = Walk(self.prefix, ["page", "press:next", "page:5", "press:cancel", "answer:KzLeave:%d" % IDNO, "reread",
                                  "press:cancel", "answer:KzLeave:%d" % IDYES, "gone"])
        setup = self.start_setup()
        self.assertIsNone(walk.finished(), walk.lines())
        self.assertEqual(setup.wait(timeout=120), 1)
        self.assertEqual([p.index for p in walk.pages()], [0, 5, 5])
        self.assertEqual([f[0] for f in walk.fields("box")], ["KzLeave", "KzLeave"])
        self.assertIn("Leave KzProduct?", walk.fields("box")[0])
        self.assertEqual((self.target / "a.txt").read_bytes(), b"alpha")
        self.assertEqual(self.prefix.reg_dword(KEY, "Done"), 1)
        self.assertTrue((self.work / "tmp" / "~qx30" / "a.txt").exists())
        self.assertFalse(self.exit_code_written())

    def test_cancel_before_the_install_removes_disk_sources_only_when_asked(self):
        for delete in (0, 1):
            with self.subTest(delete_sources=delete):
                self.script(["welcome", "progress"], ["u32 2596 %d" % delete], cabinet=False)
                log = self.prefix.drive_c("kzharness/walk.log")
                if log.exists():
                    log.unlink()
                walk = Walk(self.prefix, ["page", "press:cancel", "answer:KzLeave:%d" % IDYES, "gone"])
                setup = self.start_setup()
                self.assertIsNone(walk.finished(), walk.lines())
                self.assertEqual(setup.wait(timeout=120), 1)
                self.assertFalse(self.target.exists())
                left = sorted(n for n in ("a.txt", "b.txt", "prog.exe") if (self.work / n).exists())
                self.assertEqual(left, [] if delete else ["a.txt", "b.txt", "prog.exe"])
                self.assertTrue((self.work / "install.exe").exists())
                self.assertFalse(self.exit_code_written())

    def test_cancel_on_the_finish_page_asks_nothing_and_finishes(self):
        self.script(["progress", "finish"])
        walk = Walk(self.prefix, ["page:6", "press:cancel", "gone"])
        setup = self.start_setup()
        self.assertIsNone(walk.finished(), walk.lines())
        # A question would hold the program: it ends at once.
        self.assertEqual(setup.wait(timeout=60), 1)
        self.assertEqual([p.index for p in walk.pages()], [6])
        self.assertEqual(walk.fields("box"), [])
        self.assertEqual((self.target / "prog.exe").read_bytes(), (self.src / "prog.exe").read_bytes())
        # The install was done when the finish page showed.
        self.assertTrue(self.exit_code_written())

    def test_cancel_during_the_install_stops_after_the_entry_and_undoes(self):
        # Disk sources removed after use: the first entry's source goes with
        # its copy, the others with the undo after the install stopped.
        self.script(["welcome", "progress", "finish"], ["u32 2596 1"], cabinet=False)
        hold = self.hold_install()
        walk = Walk(self.prefix, ["page", "press:next", "page", "press:cancel", "answer:KzLeave:%d" % IDYES,
                                  "pause:asked", "gone"])
        setup = self.start_setup()
        walk.pause("asked")
        # The sheet waits for the install, which still holds after a.txt.
        self.assertEqual(setup.poll(), None)
        hold.unlink()
        walk.go("asked")
        self.assertIsNone(walk.finished(), walk.lines())
        self.assertEqual(setup.wait(timeout=120), 1)
        self.assertEqual([p.index for p in walk.pages()], [0, 4])
        self.assertEqual((self.target / "a.txt").read_bytes(), b"alpha")
        self.assertFalse((self.target / "b.txt").exists())
        self.assertFalse((self.target / "prog.exe").exists())
        self.assertEqual([n for n in ("a.txt", "b.txt", "prog.exe") if (self.work / n).exists()], [])
        self.assertIsNone(self.prefix.reg_query(KEY, "Done"))
        self.assertFalse(self.exit_code_written())

    def check_welcome_on_screen(self, walk):
        """The welcome page's text on the screen, and the caption strip's
        product name: the text from 14 pixels right of the sheet's client
        edge in the highlight colour, its shadow one pixel up and left."""
        f = walk.pause("welcome")
        client_x = int(f[5])
        highlight, shadow, face = (tuple(int(c, 16) >> s & 255 for s in (0, 8, 16)) for c in f[7:10])
        welcome = walk.pages()[0]
        left, top, width, height = welcome.controls[1002][4]

        def near(x, y, want, tolerance=6):
            got = shot.pixel(x, y)
            return got is not None and all(abs(g - w) <= tolerance for g, w in zip(got, want))

        # The rich-edit's own background is the button face; its text is
        # dark. The page stands still while paused, but a loaded machine
        # paints it late: shot again until its text shows, for five minutes.
        def dark(shot):
            return sum(1 for y in range(top, top + height) for x in range(left, left + width)
                       if sum(shot.pixel(x, y)) < 200)
        shot = screenshot.shoot_until(lambda: screenshot.capture(str(kzwine.output_dir() / "welcome-page.png")),
                                      lambda shot: dark(shot) > 100, 300)
        self.assertTrue(near(left + width - 20, top + height - 5, face))
        self.assertGreater(dark(shot), 100)
        # The strip: the shadow's first column (text edges are smoothed, so
        # only the shadow stands out from the face) lies 13 pixels in plus
        # the first letter's side bearing; below and right of its lowest
        # pixel there, the highlight.
        _, band_top, _, band_height = welcome.buttons[CANCEL][2]
        band = range(band_top, band_top + band_height)
        columns = [x for x in range(client_x, welcome.buttons[BACK][2][0]) if any(near(x, y, shadow) for y in band)]
        self.assertTrue(columns, f)
        first = columns[0]
        self.assertTrue(13 <= first - client_x <= 15, (first, f))
        lowest = max(y for y in band if near(first, y, shadow))
        self.assertTrue(near(first + 1, lowest + 1, highlight, 4), (shot.pixel(first + 1, lowest + 1), f))
        walk.go("welcome")

    def test_the_folder_page_goes_on_only_with_a_full_path(self):
        # Setup runs in its temporary folder, as the package's installer
        # starts it: a relative folder would land there and go with it.
        self.game_script()
        steps = ["page", "press:next", "page"]
        for typed in ("Games\\Kelzamar", ""):
            steps += [f"edit:1008:{typed}", "press:next", "pause:refused", "answer:Kelzamar Setup:1", "reread"]
        steps += [r"edit:1008:C:\Games\Kelzamar", "press:next", "page:6", "press:finish", "gone"]
        walk = Walk(self.prefix, steps)
        boxes = kzwine.DialogHelper(self.prefix)
        setup = self.start_setup(cwd=self.work / "tmp")
        walk.pause("refused")
        # The message on the folder page, before the walker answers it.
        kzwine.wait_for(lambda: any(d.caption == "Kelzamar Setup" and not d.gone for d in boxes.dialogs()),
                        kzwine.LOADED_WAIT, "the folder's message")
        screenshot.capture(str(kzwine.output_dir() / "game-folder-refused.png"))
        boxes.process.kill()
        walk.go("refused")
        self.assertIsNone(walk.finished(), walk.lines())
        self.assertEqual(setup.wait(timeout=120), 1)
        pages = walk.pages()
        self.assertEqual([p.index for p in pages], [0, 3, 3, 3, 6])
        # Both refusals showed the script's own message and kept the typed
        # text on the page.
        refused = walk.fields("box")
        self.assertEqual(len(refused), 2, refused)
        for box in refused:
            self.assertEqual(box[0], "Kelzamar Setup")
            self.assertTrue(any("full path" in text for text in box[1:]), box)
        self.assertEqual([pages[2].text(1008), pages[3].text(1008)], ["Games\\Kelzamar", ""])
        chosen = self.prefix.drive_c("Games/Kelzamar")
        self.assertEqual(sorted(p.name for p in chosen.iterdir()), sorted(FILES))
        self.assertEqual(self.prefix.reg_query(r"HKLM\Software\Gandrovia\Kelzamar", "InstallPath"),
                         ("REG_SZ", r"C:\Games\Kelzamar"))
        self.assertFalse((self.work / "tmp" / "Games").exists())
        self.assertFalse(self.prefix.drive_c("Program Files/Gandrovia/Kelzamar").exists())

    def test_return_goes_through_the_game_pages_and_their_text_takes_no_caret(self):
        self.game_script()
        hold = self.hold_install()
        shots = ("welcome", "folder", "progress", "finish")
        # A click puts the focus into the welcome page's text, which still
        # takes no caret and leaves Return to the sheet.
        walk = Walk(self.prefix, ["page", "pause:welcome", "click:1002", "reread", "key:return", "page",
                                  "pause:folder", "key:return",
                                  "page", "pause:progress", "page:6", "pause:finish", "key:return", "gone"])
        setup = self.start_setup(cwd=self.work / "tmp")
        for name in shots:
            walk.pause(name)
            screenshot.capture(str(kzwine.output_dir() / f"game-{name}.png"))
            if name == "progress":
                hold.unlink()
            walk.go(name)
        self.assertIsNone(walk.finished(), walk.lines())
        self.assertEqual(setup.wait(timeout=120), 1)
        pages = walk.pages()
        self.assertEqual([p.index for p in pages], [0, 0, 3, 4, 6])
        # The focus starts on the page's first control that takes it, never
        # in the text; no page's text shows a caret, not even once clicked.
        focus = {int(f[0]): (int(f[1]), int(f[2])) for f in walk.fields("focus")}
        self.assertEqual(sorted(focus), [1, 2, 3, 4, 5])
        for read, (on, caret) in focus.items():
            self.assertNotEqual(caret, 1002, (pages[read - 1].index, on, caret))
        # Return goes to Next on the welcome page, stays in the folder's field
        # on the folder page, and goes to Finish on the finish page; the
        # progress page offers nothing to press.
        self.assertEqual([focus[n][0] for n in (1, 2, 3, 5)], [NEXT, 1002, 1008, FINISH])
        self.assertNotIn(focus[4][0], (NEXT, FINISH, CANCEL))
        self.assertIn("ExitCode=1", (self.work / "ctl.ini").read_text())
        # The folder page's text is the sentence naming the game, no more.
        _, _, folder, _, finish = pages
        self.assertEqual(words(folder.text(1002)), "Setup will install Kelzamar into the folder below.")
        self.assertEqual(folder.text(1008), r"C:\Program Files\Gandrovia\Kelzamar")
        self.assertTrue(words(finish.text(1002)).startswith("Kelzamar is installed."), finish.text(1002))
        installed = self.prefix.drive_c("Program Files/Gandrovia/Kelzamar")
        self.assertEqual(sorted(p.name for p in installed.iterdir()), sorted(FILES))
