"""A whole match end to end: the real game in a fresh prefix on a copy of
the generated game folder, with a settings file of a 30-second clock and
one game to win written by the game's own settings code, and both players
driven by the computer (KZ_TEST_CPU0). Keys walk the front end into a free
match; the match plays to its end, the menu's exit ends the program; the
screenshots, the trace and the files left behind are checked. The main
menu, the match in play and the winner's celebration are shot while the
game holds on them."""
import struct

import gamerun
import kzwine
from gamerun import LEFT, MENU, RETURN, TITLE, UP, at, passes, phase

# The opening (0 to 4), title, menu, the free match's mode, court and
# character selection, presentation, versus screen, match, menu, closing
# splash.
STATES = [0, 1, 2, 3, 4, 5, 6, 10, 13, 12, 22, 19, 20, 6, 23]
LAST_ITEM = 6
CHECKSUM_KEY = 0xC0C0C0C4
# Centiseconds of play in the saved progress the scenario starts from.
EARLIER_PLAY_TIME = 100000.0
# Passes into a screen or the match's play after which its wipe is open
# and its pictures have come to rest: the hold for its shot.
SETTLED_PASSES = passes(4.0)
# The winner's celebration: the confetti falling and the camera on the
# winner, two seconds in.
CELEBRATION_PASSES = passes(2.0)


class Match(gamerun.GameCase):

    def test_two_computer_players_play_a_whole_match_and_the_program_ends(self):
        game = self.game_folder()
        data = game / "data"
        for name in ("FEDATA.TAD", "STATUS.TAD", "ERRORLOG.LOG"):
            (data / name).unlink(missing_ok=True)
        # Saved progress of earlier runs: the match's time is added to it.
        earlier = bytearray(1216)
        struct.pack_into("<f", earlier, 0, EARLIER_PLAY_TIME)
        earlier += struct.pack("<I", (sum(earlier) & 0xFFFFFFFF) ^ CHECKSUM_KEY)
        (data / "VXLData.tad").write_bytes(bytes(earlier))
        (game / "ERRORLOG.LOG").unlink(missing_ok=True)
        self.prefix.install(kzwine.program("game"), "Game/Kelzamar.exe")
        settings = self.prefix.install(kzwine.program("settings"), "kzharness/kzsettings.exe")
        made = self.prefix.run([settings, "30", "1"], cwd=game, timeout=120)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        short = (data / "FEDATA.TAD").read_bytes()
        self.assertEqual(len(short), 58)
        self.assertEqual((struct.unpack_from("<H", short, 6)[0], short[8]), (0, 0))

        self.prefix.env["KZ_TEST_CPU0"] = "1"
        process, _ = self.start_game(game)
        self.wait_title(process)
        rect = self.client_rect()
        self.plan_shots((MENU, SETTLED_PASSES))
        self.press(RETURN, MENU, "the main menu", ready=TITLE)
        menu = self.shot_while(process, None, MENU, SETTLED_PASSES, "match-main-menu.png", rect, "the main menu")
        self.assert_not_blank(menu, "the main menu")

        # One player against the computer, the free match, the court, then
        # a character for each player. The presentation, the versus screen
        # and the match run by themselves: the game holds on the match in
        # play and on the winner's celebration for their shots.
        in_play, celebrating = phase(1), phase(6, 5)
        self.press(LEFT, at(6, 1, players=1), "one player", ready=at(6, 1, item=0))
        self.court_held(process, "the court selection", at(6, 1, item=0, players=1))
        self.characters_held(process, "the second player's character",
                             then=[(in_play, SETTLED_PASSES), (celebrating, CELEBRATION_PASSES)])
        shot = self.shot_while(process, None, in_play, SETTLED_PASSES, "match-in-play.png", rect, "the match in play")
        self.assert_not_blank(shot, "the match")
        self.assertGreater(shot.share(gamerun.court_coloured), 0.25,
                           f"the court's colour covers little of the match ({shot.path})")
        self.assertGreater(shot.count(gamerun.line_white), 30, f"no white line pixels in the match ({shot.path})")

        shot = self.shot_while(process, None, celebrating, CELEBRATION_PASSES, "match-result.png", rect,
                               "the winner's celebration")
        self.assert_not_blank(shot, "the result")

        kzwine.wait_for(lambda: self.on(MENU) or process.poll() is not None, kzwine.LOADED_WAIT,
                        "the main menu after the match")
        self.assertIsNone(process.poll(), "the game ended after the match")
        self.press(UP, at(6, 1, item=LAST_ITEM), "the menu's exit", ready=at(6, 1, item=0))
        self.press(RETURN, at(23), "the closing splash", ready=at(6, 1, item=LAST_ITEM))
        kzwine.wait_for(lambda: process.poll() is not None, kzwine.LOADED_WAIT, "the program's end")
        self.assertEqual(process.returncode, 0)

        lines = self.lines()
        self.assertEqual(gamerun.states(lines), STATES)
        frames = gamerun.match_frames(lines)
        phases = [f.phase for i, f in enumerate(frames) if i == 0 or frames[i - 1].phase != f.phase]
        self.assertEqual(phases[:2], [0, 1])
        self.assertIn(phases[2], (4, 5))
        self.assertEqual(phases[3:], [6])
        self.assertEqual(max(frames[-1].won), 1)
        # The match's end: state 20 without the match, then the menu.
        after = lines[lines.index(next(l for l in lines if l.startswith(f"pass {frames[-1].pass_number} "))) + 1:]
        self.assertRegex(after[0], r"^pass \d+ state 20 sub \d+( quiet)?$")
        self.assertTrue(at(6)(after[1]), after[1])
        self.assertTrue(at(23)(lines[-1]), lines[-1])

        saved = (data / "VXLData.tad").read_bytes()
        self.assertEqual(len(saved), 1220)
        checksum = (sum(saved[:1216]) & 0xFFFFFFFF) ^ CHECKSUM_KEY
        self.assertEqual(struct.unpack_from("<I", saved, 1216)[0], checksum)
        self.assertGreater(struct.unpack_from("<f", saved, 0)[0], EARLIER_PLAY_TIME)
        kept = (data / "FEDATA.TAD").read_bytes()
        self.assertEqual((struct.unpack_from("<H", kept, 6)[0], kept[8]), (0, 0))
        self.assertEqual([p.name for p in data.iterdir() if p.suffix.upper() == ".TMP"], [])
        log = game / "ERRORLOG.LOG"
        errors = log.read_text(errors="replace").lower() if log.exists() else ""
        for word in ("sfx", "music", ".wav", ".mid"):
            self.assertNotIn(word, errors, errors)
