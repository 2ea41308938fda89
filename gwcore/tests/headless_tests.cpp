// A headless run of many turns with scripted keys, played from a script
// file: the callback sees exactly the edges the script holds.
#include <cstring>
#include <random>

#include "gwtest.h"

namespace {

// The callback has no context argument, so its copies go here, one entry of 256 edges per call.
// The test clears it before the run.
std::vector<std::vector<RwUInt8>> edgesSeen;

void GWCDECL keepEdges(RwUInt8 *, RwUInt8 *edge) { edgesSeen.emplace_back(edge, edge + 256); }

TEST(HeadlessRun, AThousandTurnsDeliverExactlyTheScriptedEdges) {
    gwtest::TempFolder folder;
    // A fixed seed and a generator whose output the C++ standard fixes give the same key script on
    // every run.
    std::mt19937 random(29);
    const int codes[] = {0x1C, 0x01, 0x39, 0xC8, 0xD0, 0xCB, 0xCD, 0x2A, 0x10, 0x9C};
    std::vector<GWHeadlessFrame> frames(1000, gwtest::Frame());
    // Frames 0 and 1 stay without keys, so the first scripted change can come at frame 2, after
    // the turn that acquires the keyboard.
    for (size_t i = 2; i < frames.size(); i++) {
        frames[i] = frames[i - 1];
        frames[i].flags = 0;
        int code = codes[random() % 10];
        // Each frame starts as a copy of the one before, so a key stays held until a later toggle
        // lets it go. About one frame in three toggles a key.
        if (random() % 3 == 0) frames[i].keys[code] ^= 0x80;
    }
    ASSERT_TRUE(GWHeadlessSaveScript("keys.kzin", frames.data(), (RwInt32)frames.size()));

    ASSERT_TRUE(GWHeadlessStart(nullptr, nullptr));
    ASSERT_TRUE(GWHeadlessLoadScript("keys.kzin"));
    edgesSeen.clear();
    GWUSRISetCallback(keepEdges);
    // Each pump plays one frame of the script and must call keepEdges once, which the size check
    // below relies on.
    for (size_t i = 0; i < frames.size(); i++) ASSERT_EQ(RsFramePump(), 1);
    GWHeadlessStop();

    ASSERT_EQ(edgesSeen.size(), frames.size());
    // The first turn acquires the keyboard; from then on each frame's
    // edges are its difference from the one before.
    int pressed = 0;
    for (size_t i = 1; i < frames.size(); i++) {
        for (int code = 0; code < 256; code++) {
            // The callback's edges are indexed by GWUSRIKey, not by DirectInput code. A code that
            // maps to 0 has no key to look up and is skipped.
            GWUSRIKey key = GWUSRIKeyFromCode((RwUInt8)code);
            if (key == 0) continue;
            RwUInt8 was = frames[i - 1].keys[code], now = frames[i].keys[code];
            // 0 is no change, 1 a press, 2 a release: 0x00 then 0x80 expects 1, and 0x80 then 0x00
            // expects 2.
            RwUInt8 expected = was == now ? 0 : now != 0 ? 1 : 2;
            pressed += expected == 1;
            ASSERT_EQ(edgesSeen[i][key], expected) << "turn " << i << ", code " << code;
        }
    }
    // Shows that the script really pressed keys. About 333 toggles are likely, near half of them
    // presses, so 50 leaves wide room.
    EXPECT_GT(pressed, 50);
}

TEST(HeadlessRun, ScriptFilesThatAreNotWholeAreRefused) {
    GWHeadlessFrame frame = gwtest::Frame({0x1C});
    frame.joystick.x = -1000;
    frame.joystick.buttons[31] = 0x80;
    frame.flags = GWHEADLESS_FOCUSLOST;
    gwtest::TempFolder folder;
    ASSERT_TRUE(GWHeadlessSaveScript("one.kzin", &frame, 1));
    std::string bytes = folder.Read("one.kzin");
    // The file is an 8-byte head, with its tag first and the frame count from byte 4, then 297
    // bytes for each frame.
    ASSERT_EQ(bytes.size(), 8u + 297u);
    const RwUInt8 *data = (const RwUInt8 *)bytes.data();
    EXPECT_TRUE(GWHeadlessReadScript(data, (RwUInt32)bytes.size()));
    // One byte short of a whole frame, then one byte short of the head, then no data at all.
    EXPECT_FALSE(GWHeadlessReadScript(data, (RwUInt32)bytes.size() - 1));
    EXPECT_FALSE(GWHeadlessReadScript(data, 7));
    EXPECT_FALSE(GWHeadlessReadScript(nullptr, 0));
    std::string counted = bytes;
    // The count now says two frames while the bytes of one follow.
    counted[4] = 2;
    EXPECT_FALSE(GWHeadlessReadScript((const RwUInt8 *)counted.data(), (RwUInt32)counted.size()));
    std::string named = bytes;
    named[0] = 'X';
    EXPECT_FALSE(GWHeadlessReadScript((const RwUInt8 *)named.data(), (RwUInt32)named.size()));
    // A head that counts zero frames is whole. The size is given as 8 because a string length
    // would stop at the first zero byte.
    EXPECT_TRUE(GWHeadlessReadScript((const RwUInt8 *)"KZIN\0\0\0\0", 8));
    EXPECT_FALSE(GWHeadlessLoadScript("missing.kzin"));
    GWHeadlessSetScript(nullptr, 0);
}

}  // namespace
