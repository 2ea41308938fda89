// The key bindings and the input callback.
#include <cstring>

#include "fetables.h"
#include "gwcore.h"
#include "match.h"

// ---- Key bindings and the input callback ----------------------------------------

RwUInt8 FeMenuKeys[FEMENUKEYS];
RwInt32 FeInputMode = 1;
RwInt32 FeInputFlush = 1;
// Counts callback calls since the last flush or the last overlay or pause press; the menu keys
// stay quiet while it is low.
RwUInt32 FePollCount = 0;
RwUInt8 FeLastKey = 0;
RwUInt8 FeKeyEdgesSeen[256];

namespace {

constexpr RwUInt8 kEscape = 17;
// The count rises before it is tested, so calls 1 to 40 after a reset set no menu flag and call 41
// is the first that can.
constexpr RwUInt32 kMenuQuietCalls = 40;

const RwUInt8 kDefaultPlayerKeys[2][PLAYERINPUTS] = {{3, 4, 1, 2, 98, 99}, {52, 66, 67, 68, 69, 56}};
const RwUInt8 kDefaultMenuKeys[FEMENUKEYS] = {3, 4, 1, 2, 44, 30, 41, 17};

// Player input order: up, down, left, right, button 1, button 2; the
// flags are set in the order left, right, up, down, button 1, button 2.
const RwUInt8 kFlagOrder[PLAYERINPUTS] = {2, 3, 0, 1, 4, 5};

}  // namespace

RwInt32 FeMenuKeysQuiet(void) { return FePollCount <= kMenuQuietCalls || FeScreenSeen == 0 ? 1 : 0; }

void FeScreenBuilt(void) {
    FeLastKey = 0;
    ScreenBuilt();
}

void FeSetDefaultKeys(void) {
    for (int p = 0; p < 2; p++) std::memcpy(PlayerRecord[p].keys.keys, kDefaultPlayerKeys[p], PLAYERINPUTS);
    std::memcpy(FeMenuKeys, kDefaultMenuKeys, FEMENUKEYS);
}

void GWCDECL FeInputCallback(RwUInt8 *keyState, RwUInt8 *keyEdge) {
    // A requested flush blanks the held keys for this one call and restarts the quiet count, so a
    // key still down from the screen before does not act at once.
    if (FeInputFlush == 1) {
        std::memset(keyState, 0, 256);
        FeInputFlush = 0;
        FePollCount = 0;
    }
    const RwBool seen = ScreenPollSeen();
    // Running downwards leaves the lowest pressed key in FeLastKey: with 30 and 17 pressed
    // together it ends as 17. Key 0 is skipped.
    for (RwInt32 k = 255; k >= 1; k--) {
        if (keyEdge[k] == 1) {
            if (seen) FeLastKey = (RwUInt8)k;
            FeKeyEdgesSeen[k] = 1;
        }
    }
    for (RwUInt16 p = 0; p < 2; p++) {
        if (CpuControlled[p] != 0) continue;
        PlayerRecordType &player = PlayerRecord[p];
        // The old flags must be saved before this call changes any. A CPU-controlled player's
        // flags are left untouched.
        std::memcpy(player.prevInput, player.input, sizeof player.input);
        player.input[4] = 0;
        player.input[5] = 0;
        if (FeInputMode == 0) {
            for (RwUInt8 flag : kFlagOrder) {
                if (keyState[player.keys.keys[flag]] != 0) player.input[flag] = 1;
            }
            PlayerInputToDirection(p);
        }
    }
    FePollCount++;
    if (FePollCount <= kMenuQuietCalls || !seen) return;
    if (FeInputMode == 0) {
        const RwUInt8 flags[] = {MENU_UP, MENU_DOWN, MENU_CONFIRM};
        for (RwUInt8 flag : flags) {
            if (keyEdge[FeMenuKeys[flag]] == 1) MenuInput[flag] = 1;
        }
        // These two also restart the quiet count, so the next 40 calls cannot set another menu
        // flag.
        const RwUInt8 resets[] = {MENU_OVERLAY, MENU_PAUSE};
        for (RwUInt8 flag : resets) {
            if (keyEdge[FeMenuKeys[flag]] == 1) {
                FePollCount = 0;
                MenuInput[flag] = 1;
            }
        }
    } else if (FeInputMode == 1) {
        for (RwUInt8 flag = MENU_UP; flag <= MENU_BACK; flag++) {
            if (keyEdge[FeMenuKeys[flag]] == 1) MenuInput[flag] = 1;
        }
        // This key works as back whatever FeMenuKeys holds.
        if (keyEdge[kEscape] == 1) MenuInput[MENU_BACK] = 1;
    }
}
