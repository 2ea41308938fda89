// The crush, the confetti and the screen fade; see matchend.h.

#include "matchend.h"

#include <cmath>

#include "effects.h"
#include "match.h"
#include "matchlater.h"

// ---- Crush -------------------------------------------------------------------

CrushStateType Crush = {-1, 0, 400, 0, 0, 0};

// Without a weight (handle -1) this does nothing, so CrushReset and CrushUpdate can run before
// CrushCreate or after CrushDestroy.
static void placeWeight(void)
{
    if (Crush.handle == -1)
        return;
    GWObjSetX(Crush.handle, Crush.x);
    GWObjSetY(Crush.handle, Crush.y);
    GWObjSetZ(Crush.handle, Crush.z);
}

// Returns 1 with a weight resting at height 400, or 0 when no object could be made.
uint32_t CrushCreate(void)
{
    Crush.handle = GWObjCreate(MdlWeight);
    if (Crush.handle < 0) {
        // The other functions test for exactly -1, so every negative result is turned into that
        // one value.
        Crush.handle = -1;
        return 0;
    }
    Crush.x = 0, Crush.y = 400, Crush.z = 0;
    placeWeight();
    GWObjRotateX(Crush.handle, 0);
    GWObjRotateY(Crush.handle, 0);
    GWObjRotateZ(Crush.handle, 0);
    Crush.state = 0;
    return 1;
}

void CrushDestroy(void)
{
    if (Crush.handle != -1)
        GWObjDestroy(Crush.handle);
    Crush.handle = -1;
}

// Besides lifting the weight back to 400, this puts both models at height 0.3, because CrushUpdate
// leaves the victim's model sunk. State 0 makes CrushUpdate idle until the next CrushStart.
void CrushReset(void)
{
    Crush.state = 0;
    Crush.x = 0, Crush.y = 400, Crush.z = 0;
    PlayerSetHeight(0.3f, 0);
    PlayerSetHeight(0.3f, 1);
    placeWeight();
}

// The target is the player's x and z at this moment; the weight does not follow later movement. An
// index above 1 is dropped before it can reach the two player records.
void CrushStart(uint8_t player)
{
    if (player > 1)
        return;
    MatchCallLogAdd("CrushStart", 0, 0, 0, player, nullptr);
    SndCue(28, 0);
    Crush.state = 1;
    Crush.x = PlayerRecord[player].pos[0];
    Crush.y = 400;
    Crush.z = PlayerRecord[player].pos[2];
    Crush.victim = player;
}

// State 0 is idle, 1 falling and 2 landed. The frame of the landing still returns 0; calls after
// it return 1 until the state is changed again.
uint32_t CrushUpdate(void)
{
    // The first two columns are x and z offsets from the weight. The points run along three edges
    // of a 24 by 24 square; the edge at z -12 has only its corners. The last two columns go to
    // EffectSpawnMoving and point away from the centre.
    static const float debris[13][4] = {
        {-12, -12, -10, -5}, {-12, -6, -13, -2}, {-12, 0, -15, 0}, {-12, 6, -13, 2}, {-12, 12, -10, 5},
        {-6, 12, -5, 5},     {0, 12, -2, 10},    {6, 12, 5, 5},    {12, 12, 10, 5},  {12, 6, 13, 2},
        {12, 0, 15, 0},      {12, -6, 13, -2},   {12, -12, 10, -5}};
    if (Crush.state == 2)
        return 1;
    if (Crush.state != 1)
        return 0;
    // At this rate the drop from 400 to 0 takes 2 units of FrameTime.
    Crush.y -= 200 * FrameTime;
    float height = PlayerRecord[Crush.victim].overheadBox[0][3];
    // The top of the overhead box serves as the player's height. Once the weight is more than 2
    // below it, the model sinks with the weight: with a top of 12 and the weight at 4, the model
    // is set to 4 - 12 + 2 = -6.
    if (Crush.y < height - 2)
        PlayerSetHeight(Crush.y - height + 2, Crush.victim);
    else
        PlayerSetHeight(0.3f, Crush.victim);
    if (Crush.y <= 0) {
        SndCue(24, 0);
        Crush.y = 0;
        Crush.state = 2;
        MatchCamSetEffect(4);
        for (const auto &d : debris)
            EffectSpawnMoving(Crush.x + d[0], 1.0f, Crush.z + d[1], d[2], 0, d[3]);
    }
    // Placed after the clamp above, so the landed weight is drawn at 0 and not below the floor.
    placeWeight();
    return 0;
}

float CrushGetHeight(void)
{
    return Crush.y;
}

// ---- Confetti ------------------------------------------------------------------

ConfettiPiece Confetti[CONFETTISLOTS];
// Two doubly linked lists share the Confetti array, with slot numbers as links and -1 as the end.
// ConfettiInit puts every slot on the free list. Slots are taken from the head and returned at the
// tail, so the one freed longest ago is reused first.
int32_t ConfettiLiveHead = -1, ConfettiLiveTail = -1, ConfettiFreeHead = -1, ConfettiFreeTail = -1;
uint8_t ConfettiMode;
// Set by ConfettiInit and cleared by ConfettiClear. It gates only the spawning; pieces already
// live are moved whatever its value.
uint32_t ConfettiReady;
uint32_t ConfettiSpawning;

static std::array<float, 256> makeStartX()
{
    static const float head[12] = {0.273f, 0.191f, 0.973f, 0.367f, 0.18f,  0.004f,
                                   0.27f,  0.469f, 0.137f, 0.133f, 0.887f, 0.621f};
    std::array<float, 256> table{};
    for (int i = 0; i < 256; i++) {
        if (i < 12) {
            table[i] = head[i];
        } else {
            // A fixed spread: steps of the golden ratio's fraction, inside
            // [0.004, 0.996].
            double f = std::fmod((double)i * 0.6180339887, 1.0);
            // Slot 12, for example, gives 12 * 0.6180339887 = 7.416, so f is 0.416 and the entry
            // 0.417.
            table[i] = (float)(0.004 + 0.992 * f);
        }
    }
    table[254] = 0.316f;
    table[255] = 0.906f;
    return table;
}

const std::array<float, 256> ConfettiStartX = makeStartX();

// Eight colours listed twice, first with alpha 255 and then with 127, so bit 3 of the index picks
// the half-transparent copy.
static const uint8_t confettiColours[16][4] = {
    {255, 0, 0, 255},   {255, 126, 0, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},
    {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 0, 255}, {127, 127, 255, 255},
    {255, 0, 0, 127},   {255, 126, 0, 127}, {0, 255, 0, 127},   {0, 0, 255, 127},
    {255, 0, 255, 127}, {0, 255, 255, 127}, {255, 255, 0, 127}, {127, 127, 255, 127}};

// Handles are overwritten with -1 without releasing their sprites, so ConfettiClear has to come
// first when pieces are still live.
void ConfettiInit(uint8_t mode)
{
    MatchCallLogAdd("ConfettiInit", 0, 0, 0, mode, nullptr);
    for (int32_t i = 0; i < CONFETTISLOTS; i++) {
        Confetti[i].inUse = 0;
        Confetti[i].handle = -1;
        Confetti[i].prev = i - 1;
        Confetti[i].next = i + 1 < CONFETTISLOTS ? i + 1 : -1;
    }
    ConfettiFreeHead = 0;
    ConfettiFreeTail = CONFETTISLOTS - 1;
    ConfettiLiveHead = ConfettiLiveTail = -1;
    ConfettiMode = mode;
    ConfettiReady = 1;
}

void ConfettiOn(void)
{
    ConfettiSpawning = 1;
}

// Stops new pieces only; those in the air go on falling in ConfettiUpdate until they pass the
// lower limit.
void ConfettiOff(void)
{
    ConfettiSpawning = 0;
}

// Moves the first free slot to the end of the live list and returns it, or -1 when all are in use.
// The piece's other fields keep their old values, so the caller must fill them in.
int32_t ConfettiAlloc(void)
{
    int32_t slot = ConfettiFreeHead;
    if (slot < 0)
        return -1;
    ConfettiPiece &c = Confetti[slot];
    ConfettiFreeHead = c.next;
    // Taking the last free slot must clear the tail too, or the next ConfettiFree would link its
    // slot behind a live one.
    if (ConfettiFreeHead >= 0)
        Confetti[ConfettiFreeHead].prev = -1;
    else
        ConfettiFreeTail = -1;
    c.inUse = 1;
    c.next = -1;
    c.prev = ConfettiLiveTail;
    if (ConfettiLiveTail >= 0)
        Confetti[ConfettiLiveTail].next = slot;
    else
        ConfettiLiveHead = slot;
    ConfettiLiveTail = slot;
    return slot;
}

// The inUse test makes a second free of the same slot harmless to the lists. The sprite is not
// touched here; callers release it first.
void ConfettiFree(int32_t slot)
{
    if (slot < 0 || slot >= CONFETTISLOTS || Confetti[slot].inUse != 1)
        return;
    ConfettiPiece &c = Confetti[slot];
    c.inUse = 0;
    if (c.prev >= 0)
        Confetti[c.prev].next = c.next;
    else
        ConfettiLiveHead = c.next;
    if (c.next >= 0)
        Confetti[c.next].prev = c.prev;
    else
        ConfettiLiveTail = c.prev;
    c.next = -1;
    c.prev = ConfettiFreeTail;
    if (ConfettiFreeTail >= 0)
        Confetti[ConfettiFreeTail].next = slot;
    else
        ConfettiFreeHead = slot;
    ConfettiFreeTail = slot;
}

uint32_t ConfettiNextRandom(void)
{
    uint32_t previous = FxRandom;
    double mixed = (double)(FrameTime * 10000.0f) + 368373248.0;
    // Converting a double outside the range of uint32_t is undefined in C++, so such a value, or a
    // NaN, becomes 0.
    uint32_t whole = mixed > 0 && mixed < 4294967296.0 ? (uint32_t)mixed : 0;
    FxRandom = (FxRandom >> 3) ^ whole;
    // A result equal to its input would repeat for as long as the frame time stayed the same; the
    // XOR breaks out of that.
    if (FxRandom == previous)
        FxRandom ^= 0xFEED1234u;
    return FxRandom;
}

// One random number supplies every varying trait, so traits sharing bits go together: the low four
// bits set both colour and width. The phases and the spin angle are not reset, so a reused slot
// carries on from its last piece.
static void makePiece(ConfettiPiece &c)
{
    uint32_t r = ConfettiNextRandom();
    c.texChoice = r & 1;
    if (ConfettiMode == 0) {
        c.handle = GWSprCreate(TexTape[c.texChoice], 0.5f, 0.5f, 0.04f, 0.04f, 1, 3, 1);
        const uint8_t *colour = confettiColours[r % 16];
        GWSprSetCornerRGB(c.handle, colour[0], colour[1], colour[2], 15);
        GWSprSetAlpha(c.handle, colour[3]);
        c.widthBase = (float)(r % 16) / 256 + 0.03f;
        c.heightBase = (float)((r >> 8) % 16) / 256 + 0.03f;
        c.widthAmp = 0.02f;
        c.heightAmp = 0.01f;
    } else {
        c.handle = GWSprCreate(TexStar, 0.5f, 0.5f, 0.04f, 0.04f, 1, 3, 1);
        GWSprSetCornerRGB(c.handle, 255, 255, 255, 15);
        GWSprSetAlpha(c.handle, 255);
        c.widthBase = (float)(r % 16) / 256 + 0.01f;
        c.heightBase = c.widthBase;
        c.widthAmp = c.heightAmp = 0;
    }
    c.drift = -0.01f;
    // Bits 16 to 23 give speeds from 0.3 up to 255 / 128 * 0.6 + 0.3, about 1.495.
    c.fallSpeed = (float)((r >> 16) % 256) / 128 * 0.6f + 0.3f;
    FxXIndex++;
    c.baseX = ConfettiStartX[FxXIndex];
    c.baseY = 1.1f;
    c.swayAmpX = 0.04f;
    c.swayAmpY = 0.02f;
    c.spinSpeed = (float)((r >> 8) % 256);
    c.spinDir = (r >> 8) & 1;
}

// Spawns at most one piece a call and then moves all live ones. The clock keeps its remainder:
// 0.14 plus a frame of 0.03 makes 0.17, spawns, and leaves 0.02. With no free slot the clock is
// not reduced, so a piece follows once a slot is free.
void ConfettiUpdate(void)
{
    if (ConfettiReady == 1 && ConfettiSpawning == 1) {
        FxSpawnClock += FrameTime;
        if (FxSpawnClock > 0.15f) {
            int32_t slot = ConfettiAlloc();
            if (slot >= 0) {
                FxSpawnClock -= 0.15f;
                makePiece(Confetti[slot]);
            }
        }
    }
    int32_t slot = ConfettiLiveHead;
    while (slot >= 0) {
        // Read before the piece can be freed, because ConfettiFree sets next to -1 and the walk
        // would end there.
        int32_t next = Confetti[slot].next;
        ConfettiPiece &c = Confetti[slot];
        c.baseX += FrameTime * c.drift;
        c.swayPhase += 3.14159f * FrameTime;
        c.swayX = std::sin(c.swayPhase) * c.swayAmpX;
        c.baseY -= FrameTime * c.fallSpeed;
        c.swayY = std::sin(c.swayPhase) * c.swayAmpY;
        c.pulsePhase += 4 * FrameTime;
        GWSprSetPos(c.handle, c.baseX + c.swayX, c.baseY + c.swayY);
        // Width uses the sum of the two phases and height their difference, so they pulse out of
        // step. The amplitudes are smaller than the smallest base sizes, which keeps both
        // positive.
        GWSprSetWidth(c.handle, std::sin(c.pulsePhase + c.swayPhase) * c.widthAmp + c.widthBase);
        GWSprSetHeight(c.handle, std::sin(c.pulsePhase - c.swayPhase) * c.heightAmp + c.heightBase);
        if (c.spinDir == 1)
            c.spinAngle += FrameTime * c.spinSpeed;
        else
            c.spinAngle -= FrameTime * c.spinSpeed;
        GWSprSetRotation(c.handle, c.spinAngle);
        if (c.baseY < -1.0f) {
            GWSprRelease(&c.handle);
            ConfettiFree(slot);
        }
        slot = next;
    }
}

void ConfettiClear(void)
{
    for (int32_t i = 0; i < CONFETTISLOTS; i++) {
        if (Confetti[i].handle == -1)
            continue;
        GWSprRelease(&Confetti[i].handle);
        ConfettiFree(i);
    }
    for (ConfettiPiece &c : Confetti)
        c.inUse = 0;
    ConfettiReady = 0;
    ConfettiSpawning = 0;
}

// ---- Fade ----------------------------------------------------------------------

GWSprId FadeScreenSprite = -1;

// Command 0 must come first: it makes the black sprite and fades it in. Repeating it does nothing
// while the sprite exists, and the other commands do nothing without it.
void FadeScreen(uint8_t command)
{
    if (command == 0) {
        if (FadeScreenSprite != -1)
            return;
        FadeScreenSprite = GWSprCreate(TexBlack, -0.1f, -0.1f, 1.2f, 1.2f, 1, 3, 0);
        GWSprFade(FadeScreenSprite, 0, 0, 0, 0, 0, 0, 0, 255, 1.0f);
        return;
    }
    if (command > 4 || FadeScreenSprite == -1)
        return;
    // Start and end alpha for each command. The start is given outright and not read from the
    // sprite, so a command fits only after one that ended at that alpha, such as 4 after 3.
    static const uint8_t alphas[5][2] = {{0, 0}, {255, 0}, {0, 255}, {0, 100}, {100, 0}};
    GWSprFade(FadeScreenSprite, 0, 0, 0, alphas[command][0], 0, 0, 0, alphas[command][1], 0.25f);
}
