"""scripts/package as the publisher runs it, twice from one checkout on
this test run's builds: the second run, made at least two seconds after
the first (the cabinet's and the zip's times have a two-second step), in
another time zone and under another umask, gives the same Kelzamar.exe and
Kelzamar.dat byte for byte; the programs the package carries hold no link
time, so that building them again gives the same bytes too."""
import shutil
import struct
import tempfile
import time
from pathlib import Path

import kzwine
import chain_scenarios

MADE = ("Kelzamar.exe", "Kelzamar.dat")
# The programs the package carries, by the keys they are handed over with.
PROGRAMS = ("game", "launcher", "packager", "install", "setupstub")


def first_difference(a, b):
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def link_time(path):
    """The TimeDateStamp of a program's PE file header."""
    data = Path(path).read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, header + 8)[0]


class Package(kzwine.ScenarioCase):

    def test_two_runs_make_the_same_package_and_companion(self):
        if not (chain_scenarios.NATIVE / "gamefolder" / "textures" / "fnt001.png").exists():
            self.fail(f"no game folder in {chain_scenarios.NATIVE}: build the native kzgamefolder first")
        self.work = Path(tempfile.mkdtemp(prefix="kz-package."))
        self.addCleanup(shutil.rmtree, self.work, True)
        chain_scenarios.make_package(self, self.prefix, self.work / "first")
        first_ended = time.time()
        kzwine.wait_for(lambda: time.time() >= first_ended + 2.1, 10, "the next two-second step")
        # A time zone by its rule alone (UTC+5), which needs no zone files;
        # the umask leaves the copies readable by the owner only.
        chain_scenarios.make_package(self, self.prefix, self.work / "second", {"TZ": "KZT-5"}, umask=0o077)
        differing = []
        for name in MADE:
            first = (self.work / "first" / name).read_bytes()
            second = (self.work / "second" / name).read_bytes()
            if first != second:
                differing.append(f"{name} from byte {first_difference(first, second)} "
                                 f"({len(first)} and {len(second)} bytes)")
        self.assertEqual(differing, [], "the two runs' files differ")

    def test_the_packed_programs_carry_no_link_time(self):
        for key in PROGRAMS:
            self.assertEqual(link_time(kzwine.program(key)), 0, kzwine.program(key))
