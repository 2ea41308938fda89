// Power-up items and the special bounce's flyers; see items.h.

#include "items.h"

#include <cmath>

#include "cpu.h"
#include "effects.h"
#include "grid.h"
#include "match.h"
#include "matchlater.h"
#include "playermoves.h"

// Keeps one held item per player, acts on it when it is used, and steps once a frame whatever
// outlasts the use: a thrown object, a roulette, an icon's flight and the flyers. ItemGive fills
// the player's record, ItemUse spends the item by its number, and ItemUpdate advances the rest by
// FrameTime. In ItemState the item, throw and roulette fields go by player, but the icon sprite
// goes by screen side, so icons are reached through iconRecord. ItemLoadTextures has to run first,
// since it makes the sprites and lights that the other functions use.
static ItemStateType idleRecord(void)
{
    ItemStateType s{};
    s.iconSprite = -1;
    s.heldItem = ITEMNONE;
    s.throwCanHit = 1;
    s.throwObjectA = s.throwObjectB = -1;
    s.throwLight = -1;
    s.moveProgress = 1.0f;
    s.throwX = 200, s.throwY = 10, s.throwZ = 200;
    return s;
}

// Filled at start-up so that handles read -1 before any load; ItemFreeTextures relies on this to
// skip a light that was never made.
ItemStateType ItemState[2] = {idleRecord(), idleRecord()};
// Seconds until each player may use an item again; exactly 0 means ready.
float ItemUseDelay[2];
ItemFlyer ItemFlyers[ITEMFLYERS];
GWTexId ItemTextures[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
GWTexId ItemHandTexture = -1;
GWSprId ItemHandSprite = -1;
const float ItemIconCorner[2][2] = {{0.03f, 0.15f}, {0.97f, 0.85f}};
// Every item number except 3, the item that starts the roulette, so a spin cannot land on another
// roulette.
const uint8_t ItemRouletteSteps[13] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

static const char *const textureNames[14] = {"IG000013", "IG000011", "IG000010", "IG000007", "IG000001",
                                             "IG000003", "IG000002", "IG000008", "IG000004", "IG000005",
                                             "IG000009", "IG000012", "IG000006", "IG000014"};
// The sound of each item when it is given; 255 none.
static const uint8_t giveCues[14] = {50, 52, 45, 42, 29, 33, 35, 43, 36, 38, 44, 49, 39, 255};
// Light colours that a throw cycles through, one step about every 0.1 s.
static const uint8_t throwColours[5][4] = {
    {255, 96, 0, 255}, {240, 112, 0, 255}, {224, 128, 0, 255}, {208, 96, 0, 255}, {224, 80, 0, 255}};
// One row per flyer of a burst. The x entry is a position, from which the spawn x is subtracted to
// get a speed; the y and z entries are scaled directly as speeds.
static const float flyerTargets[4][3] = {{0, 30, 48}, {48, 30, 0}, {0, 30, -48}, {-48, 30, 0}};

// The record whose icon shows player p's item.
static ItemStateType &iconRecord(uint8_t player)
{
    return ItemState[PlayerScreenSide[player] & 1];
}

// updateThrow compares a throw with the other player's throw position without asking whether that
// throw is on, so an idle one has to rest at a far-off point.
static void parkThrow(ItemStateType &s)
{
    s.throwX = 200, s.throwY = 10, s.throwZ = 200;
}

// Both throw lights are made here once and stay in the world with radius 0; a throw only raises
// the radius, so none is created during play. Running this twice without ItemFreeTextures between
// would overwrite live handles.
void ItemLoadTextures(void)
{
    for (int i = 0; i < 14; i++)
        ItemTextures[i] = GWTexLoad(textureNames[i]);
    ItemHandTexture = GWTexLoad("IG_HAND");
    for (int p = 0; p < 2; p++) {
        ItemStateType &s = ItemState[p];
        s.iconSprite = GWSprCreate(-1, ItemIconCorner[p][0], ItemIconCorner[p][1], 0.12f, 0.14f, 1, 3, 1);
        GWSprSetRGB(s.iconSprite, 0, 0, 0);
        GWSprSetAlpha(s.iconSprite, 0);
    }
    ItemHandSprite = GWSprCreate(ItemHandTexture, 0.5f, 0.5f, 0.07f, 0.07f, 1, 3, 1);
    GWSprSetAlpha(ItemHandSprite, 0);
    GWSprFlipU(ItemHandSprite);
    for (ItemStateType &s : ItemState) {
        s.heldItem = ITEMNONE;
        s.iconMoving = 0;
        s.throwOn = 0;
        s.throwHit = 0;
        s.throwCanHit = 1;
        s.throwObjectA = s.throwObjectB = -1;
        s.throwLight = GWLightCreatePoint();
        GWLightAddToWorld(s.throwLight);
        GWLightSetRadius(s.throwLight, 0);
        s.throwLightRadius = 0;
        parkThrow(s);
    }
}

// Releases the sprites before the textures they show, and sets texture and light handles back to
// -1 so that nothing keeps a stale one.
void ItemFreeTextures(void)
{
    GWSprRelease(&ItemHandSprite);
    for (ItemStateType &s : ItemState)
        GWSprRelease(&s.iconSprite);
    GWTexDestroy(ItemHandTexture);
    ItemHandTexture = -1;
    for (GWTexId &t : ItemTextures) {
        GWTexDestroy(t);
        t = -1;
    }
    for (ItemStateType &s : ItemState) {
        if (s.throwLight < 0)
            continue;
        GWLightRemoveFromWorld(s.throwLight);
        GWLightDestroy(s.throwLight);
        s.throwLight = -1;
    }
}

// Returns the record to its idle throw state but keeps the light, dark, for the next throw.
// throwHit has to go back to 0, as any other value ends a throw at its next update.
static void endThrow(ItemStateType &s)
{
    s.throwOn = 0;
    GWObjDestroy(s.throwObjectA);
    GWObjDestroy(s.throwObjectB);
    s.throwObjectA = s.throwObjectB = -1;
    s.throwLightRadius = 0;
    GWLightSetRadius(s.throwLight, 0);
    parkThrow(s);
    s.throwHit = 0;
}

static void freeFlyer(ItemFlyer &f)
{
    GWObjDestroy(f.object);
    f.object = -1;
    f.inUse = 0;
}

// Puts sprite p back in corner p, since a steal may have left it anywhere between the two corners.
void ItemReset(void)
{
    for (int p = 0; p < 2; p++) {
        ItemStateType &s = ItemState[p];
        s.iconMoving = 0;
        s.heldItem = ITEMNONE;
        GWSprSetAlpha(s.iconSprite, 0);
        s.moveProgress = 1.0f;
        GWSprSetPos(s.iconSprite, ItemIconCorner[p][0], ItemIconCorner[p][1]);
        if (s.throwOn)
            endThrow(s);
    }
    for (ItemFlyer &f : ItemFlyers) {
        if (!f.inUse)
            continue;
        f.life = 0;
        freeFlyer(f);
    }
}

// Refused while the player's icon is in flight or its roulette spins, because both own heldItem at
// that time. Otherwise the new item replaces whatever was held. It can be used at once, even
// though the icon takes half a second to shrink and fade in.
void ItemGive(uint8_t item, uint8_t player)
{
    MatchCallLogAdd("ItemGive", item, 0, 0, player, nullptr);
    if (item > 13 || player > 1)
        return;
    ItemStateType &s = ItemState[player];
    if (s.iconMoving || s.rouletteOn)
        return;
    if (giveCues[item] != 255)
        SndCue(giveCues[item], 0);
    s.heldItem = item;
    GWSprId icon = iconRecord(player).iconSprite;
    GWSprSetTexture(icon, ItemTextures[item]);
    GWSprResizeTo(icon, 0.12f, 0.14f, 0.07f, 0.08f, 0.5f);
    GWSprFade(icon, 255, 255, 255, 0, 255, 255, 255, 255, 0.5f);
}

// The test for numbers above 13 covers the empty hand and also keeps the index inside the 14
// textures.
static void refreshIcon(uint8_t player)
{
    GWSprId icon = iconRecord(player).iconSprite;
    uint8_t item = ItemState[player].heldItem;
    if (item > 13) {
        GWSprSetAlpha(icon, 0);
        return;
    }
    GWSprSetTexture(icon, ItemTextures[item]);
    GWSprSetAlpha(icon, 255);
}

// Launches from the player's x and z at a fixed height of 10. The caller must have checked
// throwOn, because the object handles are overwritten here.
static void startThrow(uint8_t p)
{
    ItemStateType &s = ItemState[p];
    uint8_t o = (uint8_t)(1 - p);
    s.throwOn = 1;
    s.throwHit = 0;
    s.throwX = PlayerRecord[p].pos[0];
    s.throwY = 10;
    s.throwZ = PlayerRecord[p].pos[2];
    s.throwObjectB = GWObjCreate(MdlFB[1]);
    s.throwObjectA = GWObjCreate(MdlFB[0]);
    for (GWObjId object : {s.throwObjectA, s.throwObjectB}) {
        GWObjSetX(object, s.throwX);
        GWObjSetY(object, s.throwY);
        GWObjSetZ(object, s.throwZ);
        GWObjRotateX(object, 0);
        GWObjRotateY(object, 180.0f * (float)PlayerScreenSide[o]);
        GWObjRotateZ(object, 0);
    }
    const uint8_t *c = throwColours[s.throwColourStep % 5];
    GWLightSetColour(s.throwLight, c[0], c[1], c[2], c[3]);
    // The light sits 5 units off the object in z, by player number: for player 0, 2 * (-5 * -0.5)
    // = +5; for player 1, -5. updateThrow repeats the same offset as the throw moves.
    GWLightSetPos(s.throwLight, s.throwX, 20, s.throwZ + 2 * (-5 * ((float)p - 0.5f)));
    GWLightRotateX(s.throwLight, 180);
    GWLightRotateY(s.throwLight, 180);
    GWLightRotateZ(s.throwLight, 180);
    s.throwLightRadius = 100;
    GWLightSetRadius(s.throwLight, 100);
    s.throwCanHit = 1;
}

// A call does nothing until the delay has run out and no icon is in flight. With an empty hand it
// still plays the sound and starts the delay. During a roulette the call asks the spin to stop
// instead.
void ItemUse(uint8_t p)
{
    MatchCallLogAdd("ItemUse", 0, 0, 0, p, nullptr);
    if (p > 1)
        return;
    ItemStateType &s = ItemState[p];
    uint8_t o = (uint8_t)(1 - p);
    ItemStateType &other = ItemState[o];
    if (ItemUseDelay[p] == 0 && !s.iconMoving && !s.rouletteOn) {
        ItemUseDelay[p] = 0.5f;
        SndCue(18, 0);
        switch (s.heldItem) {
        case 0:
            // The item changes hands at once, and only the icon takes a second to cross;
            // iconMoving blocks its use until then. Stealing from an empty hand leaves both
            // players with nothing. While the opponent's roulette spins nothing is taken and item
            // 0 is kept.
            if (!other.rouletteOn) {
                s.moveProgress = 0;
                s.iconMoving = 1;
                s.moveFromX = ItemIconCorner[PlayerScreenSide[o] & 1][0];
                s.moveFromY = ItemIconCorner[PlayerScreenSide[o] & 1][1];
                s.moveToX = ItemIconCorner[PlayerScreenSide[p] & 1][0];
                s.moveToY = ItemIconCorner[PlayerScreenSide[p] & 1][1];
                s.heldItem = other.heldItem;
                other.heldItem = ITEMNONE;
                SndCue(18, 0);
                if (GWSprGetUDirection(ItemHandSprite) == (RwInt32)PlayerScreenSide[o])
                    GWSprFlipU(ItemHandSprite);
                GWSprFade(ItemHandSprite, 255, 255, 255, 0, 255, 255, 255, 255, 0.25f);
            }
            break;
        case 1:
            PlayerAddEffect2(p, 2.0f);
            SndCue(47, 0);
            SndCue(48, 0);
            s.heldItem = ITEMNONE;
            break;
        case 2:
            PlayerAddEffect1(o, 5.0f);
            SndCue(46, 0);
            s.heldItem = ITEMNONE;
            break;
        case 3:
            s.rouletteOn = 1;
            s.rouletteInterval = 0.1f;
            s.rouletteElapsed = 0;
            SndCue(19, 0);
            break;
        case 4:
        case 7:
        case 12:
            // The ball's state is chosen from heldItem, so the item may be cleared only
            // afterwards: 4 gives state 3, 7 gives 2 and 12 gives 7.
            Ball.state = s.heldItem == 4 ? 3 : s.heldItem == 7 ? 2 : 7;
            if (s.heldItem == 12)
                SndCue(40, 0);
            s.heldItem = ITEMNONE;
            break;
        case 5:
            // With a throw already in the air the item stays in hand, so the running throw's
            // objects are not lost.
            if (!s.throwOn) {
                s.heldItem = ITEMNONE;
                startThrow(p);
                SndCue(34, 0);
            }
            break;
        case 6:
            // Makes the opponent use its own item, under its own delay. If both hold item 6 the
            // calls do not loop: this player's delay is already 0.5, so the nested call back does
            // nothing.
            s.heldItem = ITEMNONE;
            ItemUse(o);
            break;
        case 8:
            s.heldItem = ITEMNONE;
            ItemClearTiles(p);
            EffectSpawnType13(PlayerRecord[p].pos[0], PlayerRecord[p].pos[1], PlayerRecord[p].pos[2]);
            SndCue(37, 0);
            break;
        case 9:
            BallAddHold(p, 3.0f);
            s.heldItem = ITEMNONE;
            break;
        case 10:
            PlayerAddEffect5(p, 5.0f);
            s.heldItem = ITEMNONE;
            break;
        case 11:
            PlayerAddEffect3(p, 5.0f);
            s.heldItem = ITEMNONE;
            break;
        case 13:
            PlayerAddEffect4(o, 5.0f);
            s.heldItem = ITEMNONE;
            break;
        default: break;
        }
        // Both icons are redrawn because items 0 and 6 can change the opponent's hand as well.
        refreshIcon(0);
        refreshIcon(1);
    }
    // The use that starts a roulette has just set the delay to 0.5, so it cannot also stop it; a
    // stop is accepted only once that half second has passed.
    if (ItemUseDelay[p] == 0 && s.rouletteOn && !s.rouletteStop)
        s.rouletteStop = 1;
}

// Turns each cell of kind 1 into a homing effect for the player and empties the cell. Cells are 8
// wide in x and 7 deep in z: column 0, row 0 has its centre at x = (0.5 - 4) * 8 = -28 and z =
// (0.5 - 7) * 7 + 0.5 = -45.
void ItemClearTiles(uint8_t player)
{
    for (int column = 0; column < GRIDCOLUMNS; column++) {
        for (int row = 0; row < GRIDROWS; row++) {
            GridCell &cell = GridCells[column][row];
            if (cell.kind != 1)
                continue;
            EffectSpawnHoming(((float)column + 0.5f - 4) * 8, 0.2f, ((float)row + 0.5f - 7) * 7 + 0.5f, player,
                              cell.variant);
            GWObjDestroy(cell.shadow);
            GWObjDestroy(cell.icon);
            cell.shadow = cell.icon = -1;
            cell.kind = 0;
        }
    }
}

// Mode 1 launches up to four flyers, fewer when the slots run out; any other mode makes just the
// effect. The slot search carries on from the last slot taken, as the earlier ones are known to be
// in use.
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode)
{
    MatchCallLogAdd("ItemSpawnFlyer", x, y, z, mode, nullptr);
    if (mode != 1) {
        EffectSpawnSpecial(x, y, z);
        return;
    }
    int slot = 0;
    for (const auto &t : flyerTargets) {
        while (slot < ITEMFLYERS && ItemFlyers[slot].inUse)
            slot++;
        if (slot >= ITEMFLYERS)
            return;
        ItemFlyer &f = ItemFlyers[slot];
        f.inUse = 1;
        f.side = z >= 0 ? 1 : 0;
        // Random factors from 0 to 1.27, so flyers of one burst spread out differently.
        float a = (float)(UtilRand() & 127) / 100;
        float b = (float)(UtilRand() & 127) / 100;
        float c = (float)(UtilRand() & 127) / 100;
        f.vx = (t[0] - x) * a;
        f.vy = t[1] * b;
        f.vz = t[2] * c;
        // The slot number doubles as the lifetime, so flyers of one burst vanish one after another
        // instead of together.
        f.life = (float)slot;
        f.frame = 0;
        f.frameClock = 0;
        // The height starts just above 0 because updateFlyers treats a flyer at 0 as landed and
        // would never launch it.
        f.x = x, f.y = 0.1f, f.z = z;
        f.object = GWObjCreate(MdlBFZ[0]);
        GWObjSetX(f.object, f.x);
        GWObjSetY(f.object, f.y);
        GWObjSetZ(f.object, f.z);
        f.lifeWhole = f.lifeWholePrevious = (uint8_t)slot;
    }
}

static void placeFlyer(const ItemFlyer &f)
{
    GWObjSetX(f.object, f.x);
    GWObjSetY(f.object, f.y);
    GWObjSetZ(f.object, f.z);
}

// Runs a flyer in two phases: while y is above 0 it flies under a gravity of 80, and once landed
// it stays put, animates and ages. With an upward speed of 30 the flight lasts about 0.75 s.
static void updateFlyers(float dt)
{
    const CourtParamsType &c = CourtParams;
    for (ItemFlyer &f : ItemFlyers) {
        if (!f.inUse)
            continue;
        if (f.y > 0) {
            f.vy -= 80 * dt;
            f.y += f.vy * dt;
            if (c.xMin < f.x && f.x < c.xMax)
                f.x += f.vx * dt;
            if (c.zMin <= f.z && f.z <= c.zMax) {
                // Keeps a flyer on the half where it started. On side 1, a z of 0.4 is set to 1,
                // and as 1 is not greater than 1 it stays there for the rest of the flight.
                bool beyond = f.side == 1 ? f.z > 1 : f.z < -1;
                if (beyond)
                    f.z += f.vz * dt;
                else
                    f.z = f.side == 1 ? 1.0f : -1.0f;
            }
            placeFlyer(f);
        }
        const PlayerRecordType &heat = PlayerRecord[PlayerScreenSide[f.z >= 0 ? 1 : 0] & 1];
        CpuHeatAdd(f.x, f.z, heat.cpuWeights[6]);
        if (f.y > 0)
            continue;
        f.y = 0;
        f.frameClock += dt;
        if (f.frameClock > 0.1f) {
            // Subtracting the interval rather than zeroing the clock carries the remainder over,
            // which keeps the animation's pace even. The new object has no position yet, so it has
            // to be placed again.
            f.frameClock -= 0.1f;
            f.frame ^= 1;
            GWObjDestroy(f.object);
            f.object = GWObjCreate(MdlBFZ[f.frame]);
            placeFlyer(f);
        }
        f.life -= dt;
        float whole = std::trunc(f.life);
        uint8_t lifeWhole = (uint8_t)(int)whole;
        // Truncation maps lives between 1 and -1 to 0, so the whole part next changes at -1, which
        // becomes 255 as a byte. A flyer from slot 3 therefore lasts about 4 s on the ground and
        // one from slot 0 about 1 s.
        if (lifeWhole != f.lifeWholePrevious && f.life < 0) {
            freeFlyer(f);
            EffectSpawnSpecial(f.x, f.y, f.z);
        }
        f.lifeWhole = f.lifeWholePrevious = lifeWhole;
    }
}

// Tests the court's end, then the other throw, then the opponent; the first match sets throwHit
// and rules out the later ones. A throw with throwHit set ends in this call, and only one without
// it moves on.
static void updateThrow(uint8_t p, float dt)
{
    ItemStateType &s = ItemState[p], &other = ItemState[1 - p];
    const PlayerRecordType &them = PlayerRecord[1 - p];
    const CourtParamsType &c = CourtParams;
    if (s.throwHit == 0 && (s.throwZ > c.zMax || s.throwZ < c.zMin)) {
        s.throwHit = 1;
        SndCue(32, 0);
        EffectSpawnType10(s.throwX, s.throwY, s.throwZ);
    }
    if (s.throwHit == 0 && std::fabs(other.throwX - s.throwX) < 5 && std::fabs(other.throwZ - s.throwZ) < 3) {
        // Marking both throws makes the other one end at its own next update without a second
        // sound or effect.
        s.throwHit = other.throwHit = 2;
        SndCue(32, 0);
        EffectSpawnType10(s.throwX, s.throwY, s.throwZ);
    }
    if (s.throwHit == 0 && std::fabs(them.pos[0] - s.throwX) < 5 && std::fabs(them.pos[2] - s.throwZ) < 3) {
        s.throwHit = 3;
        if (s.throwCanHit) {
            s.throwCanHit = 0;
            PlayerHitReact((uint8_t)(1 - p));
            HudEnergy(6, (uint8_t)(1 - p), them.stats[1]);
            SndCue(32, 0);
            EffectSpawnType10(s.throwX, s.throwY, s.throwZ);
        }
    }
    if (s.throwHit != 0) {
        endThrow(s);
        return;
    }
    // Gives +0.5 or -0.5, so the throw travels at 160 * 0.5 = 80 units a second towards the far
    // end.
    float side = (float)PlayerScreenSide[p] - 0.5f;
    s.throwZ += 160 * dt * side;
    s.throwX += s.throwSway / 100;
    for (GWObjId object : {s.throwObjectA, s.throwObjectB}) {
        GWObjSetX(object, s.throwX);
        GWObjSetZ(object, s.throwZ);
    }
    uint16_t weight = PlayerRecord[p].cpuWeights[6];
    CpuHeatAdd(s.throwX, s.throwZ, weight);
    // With side at 0.5 in size, the points lie 24, 40 and 56 units ahead of the throw along its
    // path.
    for (float ahead : {48.0f, 80.0f, 112.0f})
        CpuHeatAdd(s.throwX, s.throwZ + side * ahead, weight);
    for (GWObjId object : {s.throwObjectA, s.throwObjectB})
        GWObjRotateY(object, 180 - 180 * (float)PlayerScreenSide[p]);
    s.throwSpinA += 800 * dt;
    s.throwSpinB += 10 * dt;
    GWObjRotateZ(s.throwObjectA, s.throwSpinA);
    GWObjRotateZ(s.throwObjectB, s.throwSpinB);
    // The sway runs back and forth between -10 and 10 at 30 a second, about 0.67 s each way, and
    // is clamped at the ends so that it cannot overshoot.
    if (!s.throwSwayBack) {
        s.throwSway += 30 * dt;
        if (s.throwSway >= 10)
            s.throwSway = 10, s.throwSwayBack = 1;
    } else {
        s.throwSway -= 30 * dt;
        if (s.throwSway <= -10)
            s.throwSway = -10, s.throwSwayBack = 0;
    }
    for (GWObjId object : {s.throwObjectA, s.throwObjectB})
        GWObjRotateY(object, s.throwSway);
    GWLightSetPos(s.throwLight, s.throwX, 20, s.throwZ + 2 * (-5 * ((float)p - 0.5f)));
    s.throwColourClock += dt;
    if (s.throwColourClock > 0.1f) {
        s.throwColourClock = 0;
        s.throwColourStep = (uint8_t)((s.throwColourStep + 1) % 5);
        const uint8_t *col = throwColours[s.throwColourStep];
        GWLightSetColour(s.throwLight, col[0], col[1], col[2], col[3]);
    }
    s.throwTrailClock += dt;
    if (s.throwTrailClock > 0.07f) {
        s.throwTrailClock = 0;
        EffectSpawnClump(s.throwX, s.throwY, s.throwZ);
    }
}

// Expected once a frame, after FrameTime is set. Flyers are shared and step first; then each
// player's icon flight, roulette, throw and delay.
void ItemUpdate(void)
{
    float dt = FrameTime;
    updateFlyers(dt);
    for (uint8_t p = 0; p < 2; p++) {
        ItemStateType &s = ItemState[p];
        GWSprId icon = iconRecord(p).iconSprite;
        if (s.heldItem > 13)
            GWSprSetAlpha(icon, 0);
        if (s.iconMoving) {
            s.moveProgress += dt;
            if (s.moveProgress <= 1) {
                GWSprSetPos(icon, s.moveFromX + (s.moveToX - s.moveFromX) * s.moveProgress,
                            s.moveFromY + (s.moveToY - s.moveFromY) * s.moveProgress);
                GWSprFade(ItemHandSprite, 255, 255, 255, 255, 255, 255, 255, 0, 0.5f);
            } else {
                s.iconMoving = 0;
                // Sets the exact corner, because the last step before it can stop short of the
                // end.
                GWSprSetPos(icon, s.moveToX, s.moveToY);
            }
            GWSprSetPos(ItemHandSprite, GWSprGetX(icon) + (p == 1 ? 0.03f : 0.0f), GWSprGetY(icon));
        }
        if (s.rouletteOn) {
            s.rouletteClock += dt;
            if (s.rouletteClock > s.rouletteInterval) {
                s.rouletteClock = 0;
                // Only a full turn of the thirteen steps counts, and by one
                // frame's time: left alone, the spin runs for minutes.
                if (s.rouletteStep >= 12) {
                    s.rouletteStep = 0;
                    s.rouletteElapsed += dt;
                } else {
                    s.rouletteStep = (uint8_t)(s.rouletteStep + 1);
                }
                // Once stopping, each step lengthens the interval by 0.04: from 0.1 it passes 0.4
                // at the eighth step, at 0.42, and the spin ends. The item is set below on that
                // same step, so the last one shown is the one kept.
                if (s.rouletteStop || s.rouletteElapsed > 3.0f) {
                    s.rouletteInterval += 0.04f;
                    if (s.rouletteInterval > 0.4f)
                        s.rouletteOn = 0, s.rouletteStop = 0;
                }
                s.heldItem = ItemRouletteSteps[s.rouletteStep];
                refreshIcon(p);
                SndCue(19, 0);
            }
        }
        if (s.throwOn)
            updateThrow(p, dt);
        ItemUseDelay[p] -= dt;
        // Clamped to exactly 0 because ItemUse compares the delay with 0; a negative rest would
        // block the player's items.
        if (ItemUseDelay[p] < 0)
            ItemUseDelay[p] = 0;
    }
}
