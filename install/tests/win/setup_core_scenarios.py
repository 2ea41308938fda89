"""The setup program's installation under Wine: files from cabinets to
their targets under the overwrite rules, targets in use, names that would
leave the temp folder, cabinet errors, and the system changes after the
copy (data files, shortcuts, registry lines, registration, fonts). Scripts
come from setupscript-make; setup-probe runs them with its messages
answered and logged."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
from pathlib import Path

import kzwine

INSTALL = r"C:\Program Files\Kelzamar"
TEMP = r"C:\kzsetup\tmp"
QX30 = TEMP + r"\~qx30"
FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
KEY = r"HKEY_CURRENT_USER\Software\KzSetupTest"


def gcab(cab, folder, names):
    """A single MSZIP cabinet of the named files of folder."""
    subprocess.run(["gcab", "-c", "-z", str(cab)] + names, cwd=folder, check=True)


class SetupCase(kzwine.ScenarioCase):
    def setUp(self):
        super().setUp()
        self.work = self.prefix.drive_c("kzsetup")
        (self.work / "tmp").mkdir(parents=True)
        self.src = Path(tempfile.mkdtemp(prefix="kz-setup-src."))
        self.addCleanup(shutil.rmtree, self.src, True)

    def source(self, name, data):
        p = self.src / name
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data)
        return p

    def cabinet(self, names, cab="data1.cab"):
        gcab(self.work / "tmp" / cab, self.src, names)
        return self.work / "tmp" / cab

    def script(self, lines, name="setup.scr"):
        (self.work / "desc.txt").write_text("\n".join(lines) + "\n", encoding="latin-1")
        self.prefix.run([kzwine.program("make"), r"C:\kzsetup\desc.txt", "C:\\kzsetup\\" + name], check=True)
        return "C:\\kzsetup\\" + name

    def probe(self, script, answers="", post=False, extra=(), timeout=180):
        log = self.work / "messages.txt"
        if log.exists():
            log.unlink()
        args = [kzwine.program("probe"), script, "--temp", TEMP, "--log", r"C:\kzsetup\messages.txt"]
        if answers:
            args += ["--answers", answers]
        if post:
            args.append("--post")
        r = self.prefix.run(args + list(extra), timeout=timeout)
        out = {}
        for line in r.stdout.splitlines():
            k, _, v = line.strip().partition("=")
            out[k] = v
        self.assertTrue(out, r.stdout + r.stderr)
        messages = []
        if log.exists():
            for line in log.read_text(encoding="latin-1").splitlines():
                number, arg, field = line.split("|")
                messages.append((int(number), arg, field))
        return out, messages

    def c(self, windows_path):
        """Unix path of a C: path."""
        assert windows_path.startswith("C:\\")
        return self.prefix.drive_c(windows_path[3:])


def base_lines(files, cabinets=("data1.cab",)):
    return (["text 1252 <ProgramFiles>\\Kelzamar", "pool files " + files] +
            ["cabinet " + c for c in cabinets])


class BasicInstall(SetupCase):
    def test_cabinet_files_and_post_copy(self):
        shutil.copy(kzwine.program("regdll"), self.src / "regstub.dll")
        shutil.copy(kzwine.program("regexe"), self.src / "regstubexe.exe")
        shutil.copy(FONT, self.src / "DejaVuSans.ttf")
        self.source("a.txt", b"alpha\r\n" * 50)
        self.source("sys.txt", b"system file")
        self.source("sub/b.txt", b"beta")
        cab = self.cabinet(["a.txt", "sys.txt", "sub/b.txt", "regstub.dll", "regstubexe.exe", "DejaVuSans.ttf"])
        files = ("a.txt;<ProgramFiles>\\Kelzamar\\a.txt;1;1;0|"
                 "sys.txt;<Sys32>\\kzsetup-sys.txt|"
                 "sub\\b.txt;<InstallFolder>\\sub\\b.txt|"
                 ";<InstallFolder>\\Saves|"
                 "regstub.dll;<InstallFolder>\\regstub.dll|"
                 "regstubexe.exe;<InstallFolder>\\regstubexe.exe|"
                 "DejaVuSans.ttf;<Fonts>\\DejaVuSans.ttf|")
        link = ";<InstallFolder>\\regstubexe.exe;-w <InstallFolder>;{};<InstallFolder>\\regstubexe.exe;2;<InstallFolder>\\sub;F3;7;"
        lines = base_lines(files) + [
            "u32 3236 1",  # all-users folders on NT
            "u32 1804 1", "text 2068 <InstallFolder>\\kz.ini",
            "block 7 [first]{cr}{lf}", "block 8 second data",
            "pool selfregister regstub.dll|regstubexe.exe|",
            "pool programsfolder Kelzamar Games",
            "shortcut 1 " + link.format("Kz Programs"),
            "shortcut 1 ;<InstallFolder>\\sub\\b.txt;;Kz Readme;;;;;;",
            "shortcut 2 " + link.format("Kz Desktop"),
            "shortcut 3 " + link.format("Kz SendTo"),
            "shortcut 4 " + link.format("Kz StartMenu"),
            "shortcut 5 " + link.format("Kz Startup"),
            "block 6 " + "|".join([
                KEY + ";(Default);<InstallFolder>\\regstubexe.exe;String",
                KEY + ";Multi;a{cr}{lf}b;Multiple Strings",
                KEY + ";Bin;0a 1B ff;Binary/Hex",
                KEY + ";BadBin;0a,1B;Binary/Hex",
                KEY + ";Count;4660;DWORD",
                KEY + ";Path;%WINDIR%\\x;Unexpanded String",
                KEY + ";Semi;a;b;c;Text",
                r"HKEY_NOWHERE\Software\KzSetupTest;X;1;String",
            ]) + "|",
        ]
        out, messages = self.probe(self.script(lines), post=True, extra=["--fontface", "DejaVu Sans"])
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual(messages, [])
        self.assertEqual(out["pending"], "")

        # The files, their attributes and the folder entry.
        target = self.c(INSTALL)
        self.assertEqual((target / "a.txt").read_bytes(), b"alpha\r\n" * 50)
        self.assertFalse(os.stat(target / "a.txt").st_mode & 0o222, "a.txt is read-only")
        self.assertEqual(self.c(r"C:\windows\system32\kzsetup-sys.txt").read_bytes(), b"system file")
        self.assertEqual((target / "sub" / "b.txt").read_bytes(), b"beta")
        self.assertTrue((target / "Saves").is_dir())
        self.assertEqual(out["fonts"], "1")
        self.assertEqual(out["fontface"], "1")
        self.assertTrue(self.c(r"C:\windows\Fonts\DejaVuSans.ttf").exists())

        # "~qx30" holds what cabextract finds in the cabinet, and stays.
        ref = self.src / "cabextract"
        subprocess.run(["cabextract", "-q", "-d", str(ref), str(cab)], check=True)
        extracted = sorted(p.relative_to(ref) for p in ref.rglob("*") if p.is_file())
        self.assertEqual(len(extracted), 6)
        for rel in extracted:
            self.assertEqual((self.c(QX30) / rel).read_bytes(), (ref / rel).read_bytes(), rel)

        # Data files.
        self.assertEqual((target / "kz.ini").read_bytes(), b"[first]\r\n")
        self.assertEqual((target / "kz.dat").read_bytes(), b"second data")

        # Registration: the DLL's export ran, the program got /REGSERVER.
        self.assertTrue((target / "regstub.dll.registered").exists())
        self.assertEqual(out["selfregister"], INSTALL + "\\regstub.dll|" + INSTALL + "\\regstubexe.exe|")
        log = (target / "regstubexe.exe.log").read_text().strip()
        self.assertIn(INSTALL + "\\regstubexe.exe", log)
        self.assertTrue(log.endswith(" /REGSERVER"), log)

        # Registry lines.
        self.assertEqual(self.prefix.reg_query(KEY, "Count"), ("REG_DWORD", "0x1234"))
        self.assertEqual(self.prefix.reg_query(KEY, "Bin"), ("REG_BINARY", "0A1BFF"))
        self.assertIsNone(self.prefix.reg_query(KEY, "BadBin"))
        self.assertEqual(self.prefix.reg_query(KEY, "Path")[0], "REG_EXPAND_SZ")
        self.assertEqual(self.prefix.reg_query(KEY, "Semi"), ("REG_SZ", "a;b;c"))
        export = self.work / "export.reg"
        self.prefix.run(["reg", "export", KEY, r"C:\kzsetup\export.reg", "/y"], check=True)
        text = export.read_bytes().decode("utf-16")
        self.assertIn('@="C:\\\\Program Files\\\\Kelzamar\\\\regstubexe.exe"', text)
        # a, NUL, b, NUL, NUL: five characters, stored as UTF-16.
        self.assertIn('"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00', text.replace("\\\r\n  ", ""))

        # Shortcuts: one per list, in the all-users folders where there are
        # any, each holding its fields.
        found = {p.name: p for p in self.prefix.drive_c().rglob("Kz *.lnk")}
        self.assertEqual(sorted(found), ["Kz Desktop.lnk", "Kz Programs.lnk", "Kz Readme.lnk", "Kz SendTo.lnk",
                                         "Kz StartMenu.lnk", "Kz Startup.lnk"])
        common = self.prefix.drive_c("ProgramData")
        public = self.prefix.drive_c("users/Public")
        self.assertEqual(found["Kz Programs.lnk"].parent.name, "Kelzamar Games")
        self.assertTrue(found["Kz Programs.lnk"].is_relative_to(common), found["Kz Programs.lnk"])
        self.assertTrue(found["Kz Desktop.lnk"].is_relative_to(public), found["Kz Desktop.lnk"])
        self.assertEqual(found["Kz Startup.lnk"].parent.name, "StartUp")
        self.assertTrue(found["Kz StartMenu.lnk"].is_relative_to(common))
        self.assertEqual(found["Kz SendTo.lnk"].parent.name, "SendTo")
        windows = "C:\\" + str(found["Kz Desktop.lnk"].relative_to(self.prefix.drive_c())).replace("/", "\\")
        r = self.prefix.run([kzwine.program("probe"), "--readlink", windows], check=True)
        fields = dict(line.strip().partition("=")[::2] for line in r.stdout.splitlines())
        self.assertEqual(fields["path"], INSTALL + "\\regstubexe.exe")
        self.assertEqual(fields["arguments"], "-w <InstallFolder>")
        self.assertEqual(fields["description"], "Kz Desktop")
        self.assertEqual(fields["workdir"], INSTALL)
        self.assertEqual(fields["icon"], INSTALL + "\\regstubexe.exe,2")
        self.assertEqual(fields["hotkey"], "0672")
        # Wine's link object reads the show command back as 1 whatever was
        # saved: the stored header holds it at offset 0x3C.
        header = found["Kz Desktop.lnk"].read_bytes()
        self.assertEqual(struct.unpack_from("<I", header, 0x3C)[0], 7)


class Cabinets(SetupCase):
    def test_crafted_name_stays_inside(self):
        self.source("ok.txt", b"fine")
        self.source("xx/evil.txt", b"evil")
        cab = self.cabinet(["ok.txt", "xx/evil.txt"])
        data = cab.read_bytes()
        at = data.index(b"xx\\evil.txt")
        cab.write_bytes(data[:at] + b"..\\evil.txt" + data[at + 11:])
        out, messages = self.probe(self.script(base_lines("ok.txt;<InstallFolder>\\ok.txt|")))
        self.assertEqual(out["install"], "0")
        self.assertIn((11, QX30 + "\\..\\evil.txt", QX30 + "\\..\\evil.txt"), messages)
        self.assertEqual([p for p in self.prefix.drive_c().rglob("evil.txt")], [])

    def test_device_names_are_refused(self):
        # Each cabinet holds a good member and one that Windows would open
        # as a device; the install stops at the device with message 11.
        for device in ["COM1", "nul", "sub/AUX.dat", "Lpt9.txt"]:
            with self.subTest(device=device):
                self.source("ok.txt", b"fine")
                self.source(device, b"to the device")
                self.cabinet(["ok.txt", device])
                out, messages = self.probe(self.script(base_lines("ok.txt;<InstallFolder>\\ok.txt|")))
                self.assertEqual(out["install"], "0")
                member = QX30 + "\\" + device.replace("/", "\\")
                self.assertEqual(messages, [(11, member, member), (16, TEMP + "\\data1.cab", TEMP + "\\data1.cab")])
                self.assertFalse((self.c(INSTALL) / "ok.txt").exists())

    def spanned_set(self):
        """Three members spread over cabinets of 30,000 bytes in the temporary
        folder; the members' names and contents."""
        src = self.work / "src"
        src.mkdir()
        data = {"big1.bin": os.urandom(40000), "big2.bin": os.urandom(30000), "small.txt": b"small"}
        for name, content in data.items():
            (src / name).write_bytes(content)
        self.prefix.run([kzwine.program("cabspan"), TEMP + "\\", "30000"] + list(data), cwd=src, check=True)
        return data

    def test_spanned_set_gives_every_member_once(self):
        data = self.spanned_set()
        cabs = sorted(p.name for p in (self.work / "tmp").glob("span*.cab"))
        self.assertGreaterEqual(len(cabs), 3, cabs)
        files = "".join(f"{n};<InstallFolder>\\{n}|" for n in data)
        # Delete-sources on: every cabinet of the list is handled, and
        # deleted after it.
        out, messages = self.probe(self.script(base_lines(files, cabs) + ["u32 2596 1"]))
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual(messages, [])
        for name, content in data.items():
            self.assertEqual((self.c(INSTALL) / name).read_bytes(), content, name)
        self.assertEqual(sorted(p.name for p in (self.work / "tmp").glob("span*.cab")), [])
        self.assertEqual(sorted(p.name for p in self.c(QX30).iterdir()), sorted(data))

    def test_broken_spanned_set_fails_cleanly(self):
        data = self.spanned_set()
        tmp = self.work / "tmp"
        second = (tmp / "span2.cab").read_bytes()
        self.source("other.txt", b"of another set")
        other = self.cabinet(["other.txt"], "other.cab").read_bytes()
        files = "".join(f"{n};<InstallFolder>\\{n}|" for n in data)
        # The follow-on cabinet missing, no cabinet, or a cabinet of another
        # set: the first cabinet's extraction stops with message 16 at once.
        for case, content in [("missing", None), ("not a cabinet", b"no cabinet here\r\n" * 100),
                              ("another set", other)]:
            with self.subTest(case=case):
                (tmp / "span2.cab").unlink(missing_ok=True)
                if content is not None:
                    (tmp / "span2.cab").write_bytes(content)
                out, messages = self.probe(self.script(base_lines(files, ["span1.cab"])), timeout=60)
                self.assertEqual(out["install"], "0")
                self.assertEqual(messages, [(16, TEMP + "\\span1.cab", TEMP + "\\span1.cab")])
                for name in data:
                    self.assertFalse((self.c(INSTALL) / name).exists(), name)
        (tmp / "span2.cab").write_bytes(second)

    def test_longer_leftover_is_replaced_exactly(self):
        self.source("a.txt", b"short")
        self.cabinet(["a.txt"])
        leftover = self.work / "tmp" / "~qx30" / "a.txt"
        leftover.parent.mkdir()
        leftover.write_bytes(b"a much longer leftover of an earlier run")
        out, messages = self.probe(self.script(base_lines("a.txt;<InstallFolder>\\a.txt|")))
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual(leftover.read_bytes(), b"short")
        self.assertEqual((self.c(INSTALL) / "a.txt").read_bytes(), b"short")

    def test_missing_and_corrupt_cabinets(self):
        self.source("a.txt", b"x")
        files = "a.txt;<InstallFolder>\\a.txt|"
        out, messages = self.probe(self.script(base_lines(files, ["nothere.cab"])))
        self.assertEqual(out["install"], "0")
        self.assertEqual([m[0] for m in messages], [16])
        self.assertEqual(messages[0][1], TEMP + "\\nothere.cab")

        # A file that is no cabinet, and a cabinet whose compressed data is
        # damaged.
        cab = self.cabinet(["a.txt"])
        good = cab.read_bytes()
        for bad in [b"this is not a cabinet at all\r\n" * 4, good[:-8] + bytes(b ^ 0x5A for b in good[-8:])]:
            cab.write_bytes(bad)
            out, messages = self.probe(self.script(base_lines(files)))
            self.assertEqual(out["install"], "0")
            self.assertIn(16, [m[0] for m in messages], messages)
            self.assertNotIn(11, [m[0] for m in messages], messages)
            self.assertFalse((self.c(INSTALL) / "a.txt").exists())

        # With message 16's caption empty nothing is shown; the run still fails.
        out, messages = self.probe(self.script(base_lines(files) + ["pool caption16 "]))
        self.assertEqual(out["install"], "0")
        self.assertEqual(messages, [])


class AfterTheCopy(SetupCase):
    def test_shortcut_names_stay_in_their_folder(self):
        self.source("a.txt", b"alpha")
        self.cabinet(["a.txt"])
        lines = base_lines("a.txt;<InstallFolder>\\a.txt|") + [
            "shortcut 2 ;<InstallFolder>\\a.txt;;..\\..\\..\\..\\..\\kzclimb;;;;;;",
            "shortcut 2 ;<InstallFolder>\\a.txt;;Kz\\..\\..\\..\\..\\..\\kzclimb2;;;;;;",
            "shortcut 2 ;<InstallFolder>\\a.txt;;CON;;;;;;",
            "shortcut 2 ;<InstallFolder>\\a.txt;;Kz Games\\Kz Inside;;;;;;",
        ]
        out, messages = self.probe(self.script(lines), post=True)
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual([p.name for p in self.prefix.drive_c().rglob("kzclimb*")], [])
        self.assertEqual([p.name for p in self.prefix.drive_c().rglob("CON.lnk")], [])
        inside = [p for p in self.prefix.drive_c().rglob("Kz Inside.lnk")]
        self.assertEqual(len(inside), 1)
        self.assertEqual(inside[0].parent.name, "Kz Games")
        self.assertEqual(inside[0].parent.parent.name, "Desktop")

    def test_data_file_ending_in_dat_keeps_both_blocks(self):
        self.source("a.txt", b"alpha")
        self.cabinet(["a.txt"])
        lines = base_lines("a.txt;<InstallFolder>\\a.txt|") + [
            "u32 1804 1", "text 2068 <InstallFolder>\\kz.dat", "block 7 first block", "block 8 second block"]
        out, messages = self.probe(self.script(lines), post=True)
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual((self.c(INSTALL) / "kz.dat").read_bytes(), b"first block")
        self.assertEqual((self.c(INSTALL) / "kz.dat.dat").read_bytes(), b"second block")


class Overwrite(SetupCase):
    def existing(self, name, data, readonly=False, newer=False):
        p = self.c(INSTALL) / name
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data)
        # Newer or older than the cabinet's members, by a month.
        when = time.time() + 86400 * 30 * (1 if newer else -1)
        os.utime(p, (when, when))
        if readonly:
            os.chmod(p, 0o444)
        return p

    def test_target_in_use_waits_for_the_restart(self):
        shutil.copy(kzwine.program("regdll"), self.src / "regstub.dll")
        self.source("a.txt", b"new")
        self.cabinet(["a.txt", "regstub.dll"])
        held = self.existing("a.txt", b"old")
        self.prefix.start([kzwine.program("holder"), INSTALL + "\\a.txt", r"C:\kzsetup\held"],
                          ran=lambda: (self.work / "held").exists(), what="the file holder")
        lines = base_lines("a.txt;<InstallFolder>\\a.txt|regstub.dll;<InstallFolder>\\regstub.dll|") + [
            "pool selfregister regstub.dll|", "block 6 " + KEY + ";V;1;DWORD|"]
        out, messages = self.probe(self.script(lines), post=True)
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual(out["pending"], QX30 + "\\a.txt;" + INSTALL + "\\a.txt|")
        self.assertEqual(held.read_bytes(), b"old")
        self.assertTrue((self.c(INSTALL) / "regstub.dll").exists())
        self.assertFalse((self.c(INSTALL) / "regstub.dll.registered").exists())
        self.assertIsNone(self.prefix.reg_query(KEY, "V"))

    def test_read_only_newer_and_backups(self):
        self.source("ro.txt", b"new ro")
        self.source("newer.txt", b"new newer")
        self.source("plain.txt", b"new plain")
        self.cabinet(["ro.txt", "newer.txt", "plain.txt"])
        ro = self.existing("ro.txt", b"old ro", readonly=True)
        newer = self.existing("newer.txt", b"old newer", newer=True)
        plain = self.existing("plain.txt", b"old plain")
        def file_list(names):
            return "|".join(f"{n};<InstallFolder>\\{n}" for n in names) + "|"
        # Mode 4 without read-only permission: the read-only target is kept
        # unasked and setup goes on, the newer one asks message 3 (No keeps
        # it), the plain one is replaced after a backup.
        lines = base_lines(file_list(["ro.txt", "newer.txt", "plain.txt"])) + [
            "u32 1512 4", "u32 1520 1", "text 1524 <ProgramFiles>\\Kelzamar\\Backup"]
        out, messages = self.probe(self.script(lines), answers="3=7")
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual([(m[0], m[1]) for m in messages], [(3, INSTALL + "\\newer.txt")])
        self.assertEqual(ro.read_bytes(), b"old ro")
        self.assertEqual(newer.read_bytes(), b"old newer")
        self.assertEqual(plain.read_bytes(), b"new plain")
        backup = self.c(INSTALL) / "Backup"
        self.assertEqual((backup / "plain.txt").read_bytes(), b"old plain")
        self.assertFalse((backup / "ro.txt").exists())

        # With read-only permission the read-only target asks message 2;
        # Yes replaces it, and Yes to all on 3 answers the rest.
        lines = base_lines(file_list(["ro.txt", "newer.txt", "plain.txt"])) + ["u32 1512 3", "u32 1516 1"]
        out, messages = self.probe(self.script(lines, "second.scr"), answers="2=6,1=103")
        self.assertEqual(out["install"], "1", messages)
        self.assertEqual([m[0] for m in messages], [2, 1])
        self.assertEqual(ro.read_bytes(), b"new ro")
        self.assertEqual(newer.read_bytes(), b"new newer")
        self.assertEqual(plain.read_bytes(), b"new plain")


class Disks(SetupCase):
    """Source mode 3 from a drive that Wine takes for a floppy: its
    dosdevices link names the disk in the drive, and re-pointing it while a
    message waits swaps the disk."""

    def setUp(self):
        super().setUp()
        self.prefix.reg_add(r"HKLM\Software\Wine\Drives", "d:", "REG_SZ", "floppy")
        # The drive types are read when the server starts.
        self.prefix.restart_server()
        self.link = self.prefix.path / "dosdevices" / "d:"
        self.disks = self.src / "disks"
        for disk, files in {"disk1": {"a.txt": b"first", "sub/b.txt": b"second"},
                            "wrong": {"other.txt": b"x"}, "disk2": {"c.txt": b"third"}}.items():
            for name, data in files.items():
                p = self.disks / disk / name
                p.parent.mkdir(parents=True, exist_ok=True)
                p.write_bytes(data)
        self.insert("none")

    def insert(self, disk):
        if self.link.is_symlink() or self.link.exists():
            self.link.unlink()
        self.link.symlink_to(self.disks / disk)

    def lines(self, disks="a.txt;sub\\b.txt;|c.txt;|"):
        return ["text 1252 <ProgramFiles>\\Kelzamar", "u32 2600 3", "u32 2616 2",
                "pool files a.txt;<InstallFolder>\\a.txt|sub\\b.txt;<InstallFolder>\\b.txt|c.txt;<InstallFolder>\\c.txt|",
                "pool disks " + disks]

    def start(self, disks="a.txt;sub\\b.txt;|c.txt;|"):
        script = self.script(self.lines(disks))
        self.asked = self.work / "asked.txt"
        return self.prefix.start([kzwine.program("probe"), script, "--temp", TEMP, "--exe", "D:\\",
                                  "--interactive", r"C:\kzsetup"])

    def answer(self, expect, answer):
        count = len(self.answered) + 1
        kzwine.wait_for(lambda: self.asked.exists() and len(self.asked.read_text().splitlines()) >= count,
                        kzwine.LOADED_WAIT, f"message {expect[0]}")
        line = self.asked.read_text().splitlines()[count - 1]
        self.assertEqual(line, "|".join(str(e) for e in expect))
        self.answered.append(line)
        if answer:
            (self.work / "answer.txt").write_text(answer)

    def test_disks_in_turn(self):
        self.answered = []
        probe = self.start()
        self.answer((19, "D:\\", "D:\\"), "")  # not ready: insert the first disk
        self.insert("disk1")
        (self.work / "answer.txt").write_text("1")
        self.answer((17, "2", "D:\\"), "")  # the second disk: its number, the drive's root
        self.insert("wrong")
        (self.work / "answer.txt").write_text("1")
        self.answer((18, "c.txt", "c.txt"), "")  # its first file is missing: the wrong disk
        self.insert("disk2")
        (self.work / "answer.txt").write_text("1")
        self.assertEqual(probe.wait(timeout=120), 0)
        for name, data in {"a.txt": b"first", "b.txt": b"second", "c.txt": b"third"}.items():
            self.assertEqual((self.c(INSTALL) / name).read_bytes(), data)
        self.assertEqual((self.work / "tmp" / "sub" / "b.txt").read_bytes(), b"second")

    def test_cancel_while_not_ready(self):
        self.answered = []
        probe = self.start()
        self.answer((19, "D:\\", "D:\\"), "2")
        self.assertEqual(probe.wait(timeout=120), 1)
        self.assertFalse((self.c(INSTALL) / "a.txt").exists())

    def test_unshown_disk_messages_end_the_wait(self):
        # With the caption of message 19 (drive not ready) or 18 (wrong disk)
        # empty, nobody can answer it: the wait ends as a cancel would.
        for caption, disk in [("caption19", "none"), ("caption18", "wrong")]:
            with self.subTest(caption=caption):
                self.insert(disk)
                script = self.script(self.lines() + ["pool " + caption + " "])
                out, messages = self.probe(script, extra=["--exe", "D:\\"], timeout=60)
                self.assertEqual(out["install"], "0")
                self.assertEqual(messages, [])
                self.assertFalse((self.c(INSTALL) / "a.txt").exists())

    def test_disk_name_may_not_leave_the_temp_folder(self):
        self.answered = []
        self.insert("disk1")
        probe = self.start("a.txt;..\\a.txt;|c.txt;|")
        self.answer((11, TEMP + "\\..\\a.txt", TEMP + "\\..\\a.txt"), "1")
        self.assertEqual(probe.wait(timeout=120), 1)
        self.assertFalse((self.work / "a.txt").exists())
        self.assertEqual((self.work / "tmp" / "a.txt").read_bytes(), b"first")


def icon_image(size, rgb):
    """A size x size 4-bit icon image as an icon resource holds it, every
    pixel colour 1 of its table and opaque."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 0, 0)
    table = bytes(4) + bytes((rgb[2], rgb[1], rgb[0], 0)) + bytes(4 * 14)
    colour_rows = b"\x11" * ((size * 4 + 31) // 32 * 4) * size
    mask_rows = bytes((size + 31) // 32 * 4) * size
    return header + table + colour_rows + mask_rows


class Background(SetupCase):
    def test_window_icon_from_the_script(self):
        # The class icon is the script's icon image, else icon 102 (a blue
        # 32 x 32 icon): with no icon block and with one that is cut short.
        image = icon_image(16, (0x20, 0xC0, 0x40))
        for name, block, size, colour in [("script's", image, "16x16", "20c040"), ("none", b"", "32x32", "2050e0"),
                                          ("cut short", image[:-1], "32x32", "2050e0")]:
            with self.subTest(name):
                lines = ["u32 768 2"]
                if block:
                    (self.work / "icon.bin").write_bytes(block)
                    lines.append("blockfile 3 C:\\kzsetup\\icon.bin")
                out, _ = self.probe(self.script(lines), extra=["--icon"])
                self.assertEqual((out["icon"], out["iconcolour"]), (size, colour))
                # The icon block is released once the icon is made.
                self.assertEqual(out["block3"], "0")


class SilentRun(SetupCase):
    def test_restart_and_exit_questions_in_turn(self):
        self.source("a.txt", b"new")
        self.cabinet(["a.txt"])
        target = self.c(INSTALL) / "a.txt"
        target.parent.mkdir(parents=True)
        target.write_bytes(b"old")
        self.prefix.start([kzwine.program("holder"), INSTALL + "\\a.txt", r"C:\kzsetup\held"],
                          ran=lambda: (self.work / "held").exists(), what="the file holder")
        script = self.script(base_lines("a.txt;<InstallFolder>\\a.txt|"))
        # Cancel to the restart, No to leaving, then the restart later.
        out, messages = self.probe(script, answers="15=2,0=7,15=1:later", extra=["--silent"])
        self.assertEqual([m[0] for m in messages], [15, 0, 15])
        self.assertEqual(messages[1][1], "Kelzamar")
        self.assertEqual((out["silent"], out["restart"], out["done"]), ("1", "1", "1"))
        # Yes to leaving ends the run undone.
        out, messages = self.probe(script, answers="15=2,0=6", extra=["--silent"])
        self.assertEqual([m[0] for m in messages], [15, 0])
        self.assertEqual((out["silent"], out["restart"], out["done"]), ("0", "0", "0"))

    def test_close_box_before_and_after_the_install(self):
        script = self.script(["u32 768 2"])
        out, messages = self.probe(script, answers="0=7", extra=["--close"])
        self.assertEqual(out["open-after-first-close"], "1")
        self.assertEqual(out["open-after-install"], "0")
        self.assertEqual(messages, [(0, "Kelzamar", "Kelzamar")])
