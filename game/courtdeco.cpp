// Court 1's backdrop layers and flyby, court 3's snow.
#include "courtdeco.h"

#include <array>
#include <cmath>

#include "assets.h"
#include "gameutil.h"
#include "match.h"

BackdropLayer BackdropLayers[BACKDROPLAYERS] = {{0, 0, 0, 0, -1, -1}, {0, 0, 0, 0, -1, -1},
                                                 {0, 0, 0, 0, -1, -1}, {0, 0, 0, 0, -1, -1}};
float BackdropScroll;

float FlybyOffset = -0.25f;
uint32_t FlybyRight = 1;
uint32_t FlybyMoving;
float FlybyClock;
uint16_t FlybyDraw;
float FlybyTilt;
uint32_t FlybyTiltUp = 1;
GWSprId FlybySprite = -1;
GWTexId FlybyTexture = -1;
// Where the flyby sprite was last placed; a new backdrop starts it there.
static float flybyX, flybyY;

SnowParticle SnowParticles[SNOWSLOTS];
int32_t SnowFreeHead = -1, SnowFreeTail = -1, SnowLiveHead = -1, SnowLiveTail = -1;
uint32_t SnowReady;
uint32_t SnowEnabled;

float FxSpawnClock;
uint32_t FxRandom;
uint8_t FxXIndex;

namespace {

const float kPi = 3.14159265f;

struct LayerConstants {
    const char *texture;
    float rateX, rateY;
    float amplitudeX, amplitudeY;
    float baseY;
    float height;
    uint16_t repeats;
};

const LayerConstants kLayers[BACKDROPLAYERS] = {
    {"C001BK01", 0.1f, 0.12f, 0.01f, 0.007f, 1.0f, 0.15f, 6},
    {"C001BK02", 0.2f, 0.14f, 0.011f, 0.008f, 0.87f, 0.15f, 5},
    {"C001BK03", 0.3f, 0.12f, 0.012f, 0.009f, 0.78f, 0.15f, 4},
    {"C001BK04", 0.4f, 0.1f, 0.015f, 0.01f, 0.55f, 0.4f, 3},
};

const float kLayerWidth = 1.4f;
const float kFlybySize = 0.15f;
const float kFlybySpeed = 0.04f;
const float kFlybyStart = -0.25f;
const float kFlybyEnd = 1.0f;
const float kFlybyTiltLimit = 10.0f;
const float kFlybyTiltRate = 7.0f;

float parallaxDivisor(int layer) { return 500.0f - 60.0f * static_cast<float>(layer); }

float layerX(int i, float phaseX) {
    return std::sin(2.0f * kPi * phaseX) * kLayers[i].amplitudeX + PlayerRecord[0].pos[0] / parallaxDivisor(i) +
           0.5f;
}

// The given eight start positions, then a fixed spread over the rest of the
// range: steps of 97/255 of it, which visit every position once.
constexpr std::array<float, SNOWSTARTCOUNT> makeStartX() {
    std::array<float, SNOWSTARTCOUNT> t{};
    const float given[8] = {0.273f, 0.191f, 0.973f, 0.367f, 0.18f, 0.004f, 0.27f, 0.469f};
    for (int i = 0; i < 8; i++) t[i] = given[i];
    for (int i = 8; i < SNOWSTARTCOUNT; i++) t[i] = 0.004f + 0.992f * static_cast<float>((i * 97) % 256) / 255.0f;
    return t;
}

const RwRGBA kSnowColours[4] = {{255, 255, 255, 95}, {255, 255, 255, 159}, {255, 255, 255, 207}, {255, 255, 255, 255}};
const float kSnowInterval = 0.4f;
const float kSnowBottom = -1.0f;

// The shared generator of the snow and the confetti.
uint32_t nextFxRandom() {
    uint32_t previous = FxRandom;
    FxRandom = ((FxRandom >> 1) + static_cast<uint32_t>(UtilRand())) ^ 0x1FE67035u;
    if ((FxRandom & 0xFF) == (previous & 0xFF)) FxRandom = static_cast<uint32_t>(UtilRand());
    return FxRandom;
}

void spawnParticle(int32_t slot) {
    SnowParticle &p = SnowParticles[slot];
    uint32_t state = nextFxRandom();
    p.kind = state & 1;
    p.sprite = GWSprCreate(TexSnow[p.kind], 0.5f, 0.5f, 0.04f, 0.04f, 1, 3, 1);
    const RwRGBA &colour = kSnowColours[state & 3];
    GWSprSetCornerRGB(p.sprite, colour.red, colour.green, colour.blue, GWSPRCORNERALL);
    GWSprSetAlpha(p.sprite, colour.alpha);
    p.driftX = -0.01f;
    p.fallSpeed = static_cast<float>((state >> 16) & 255) / 128.0f * 0.1f + 0.1f;
    FxXIndex++;
    p.x = SnowStartX[FxXIndex];
    p.y = 1.1f;
    p.swayAmplitude = 0.04f;
    p.size = static_cast<float>(state & 7) / 256.0f + 0.03f;
    GWSprSetWidth(p.sprite, p.size);
    GWSprSetHeight(p.sprite, p.size);
    p.spinSpeed = static_cast<float>((state >> 8) & 255);
    p.spinClockwise = (state >> 8) & 1;
}

}  // namespace

const std::array<float, SNOWSTARTCOUNT> SnowStartX = makeStartX();

// ---- Backdrop ---------------------------------------------------------------------

void BackdropCreate(void) {
    const PlayerRecordType &p0 = PlayerRecord[0];
    BackdropScroll = 0;
    for (int i = 0; i < BACKDROPLAYERS; i++) {
        BackdropLayer &layer = BackdropLayers[i];
        const LayerConstants &k = kLayers[i];
        layer.texture = GWTexLoad(k.texture);
        layer.phaseX = 0;
        layer.phaseY = 0.5f;
        layer.x = k.amplitudeX + p0.pos[0] / parallaxDivisor(i) + 0.5f;
        layer.y = std::sin(kPi * k.baseY) * k.amplitudeY + (p0.pos[2] - 18.0f) / 350.0f + k.baseY;
        layer.sprite = GWSprCreate(layer.texture, layer.x, layer.y, kLayerWidth, k.height, 0,
                                   static_cast<RwUInt8>(6 - i), 1);
    }
    for (int i = 0; i < BACKDROPLAYERS; i++) GWSprSetTileU(BackdropLayers[i].sprite, kLayers[i].repeats);
    FlybyTexture = GWTexLoad("C001BK05");
    FlybyOffset = kFlybyStart;
    FlybySprite = GWSprCreate(FlybyTexture, flybyX, flybyY, kFlybySize, kFlybySize, 0, 4, 1);
    FlybyRight = 1;
    FlybyMoving = 1;
}

void BackdropFree(void) {
    for (BackdropLayer &layer : BackdropLayers) {
        if (layer.sprite != -1) GWSprRelease(&layer.sprite);
        if (layer.texture != -1) GWTexDestroy(layer.texture);
        layer.texture = -1;
    }
    if (FlybySprite != -1) GWSprRelease(&FlybySprite);
    if (FlybyTexture != -1) GWTexDestroy(FlybyTexture);
    FlybyTexture = -1;
}

void BackdropSetScroll(float offset) { BackdropScroll = offset; }

void BackdropUpdate(void) {
    const float dt = FrameTime;
    const PlayerRecordType &p0 = PlayerRecord[0];
    for (int i = 0; i < BACKDROPLAYERS; i++) {
        BackdropLayer &layer = BackdropLayers[i];
        const LayerConstants &k = kLayers[i];
        layer.phaseX += dt * k.rateX;
        layer.phaseY += dt * k.rateY;
        if (layer.phaseX > 1.0f) layer.phaseX -= 1.0f;
        if (layer.phaseY > 1.0f) layer.phaseY -= 1.0f;
        layer.x = layerX(i, layer.phaseX);
        layer.y = std::sin(2.0f * kPi * layer.phaseY) * k.amplitudeY + (p0.pos[2] - 18.0f) / 350.0f + k.baseY -
                  BackdropScroll;
        GWSprSetPos(layer.sprite, layer.x, layer.y);
    }

    FlybyClock += dt;
    if (FlybyClock > 1.0f) {
        FlybyDraw = static_cast<uint16_t>(FlybyDraw + UtilRand());
        if (FlybyDraw >= 1 && FlybyDraw <= 999) FlybyMoving = 1;
        FlybyClock = 0;
    }

    if (FlybyMoving) {
        if (FlybyRight) {
            FlybyOffset += kFlybySpeed * dt;
            if (FlybyOffset > kFlybyEnd) {
                GWSprFlipU(FlybySprite);
                FlybyRight = 0;
            }
        } else {
            FlybyOffset -= kFlybySpeed * dt;
            if (FlybyOffset < kFlybyStart) {
                GWSprFlipU(FlybySprite);
                FlybyRight = 1;
                FlybyMoving = 0;
            }
        }
    }
    flybyX = BackdropLayers[2].x + FlybyOffset;
    flybyY = BackdropLayers[2].y + 0.15f;
    GWSprSetPos(FlybySprite, flybyX, flybyY);

    if (FlybyTiltUp) {
        FlybyTilt += kFlybyTiltRate * dt;
        if (FlybyTilt > kFlybyTiltLimit) FlybyTiltUp = 0;
    } else {
        FlybyTilt -= kFlybyTiltRate * dt;
        if (FlybyTilt < -kFlybyTiltLimit) FlybyTiltUp = 1;
    }
    GWSprSetRotation(FlybySprite, FlybyTilt);
}

// ---- Snow -------------------------------------------------------------------------------

void SnowInit(void) {
    for (int32_t i = 0; i < SNOWSLOTS; i++) {
        SnowParticle &p = SnowParticles[i];
        p.inUse = 0;
        p.sprite = -1;
        p.previous = i - 1;
        p.next = i + 1 < SNOWSLOTS ? i + 1 : -1;
    }
    SnowFreeHead = 0;
    SnowFreeTail = SNOWSLOTS - 1;
    SnowLiveHead = SnowLiveTail = -1;
    SnowReady = 1;
}

int32_t SnowAlloc(void) {
    int32_t slot = SnowFreeHead;
    if (slot < 0) return -1;
    SnowParticle &p = SnowParticles[slot];
    SnowFreeHead = p.next;
    if (SnowFreeHead >= 0)
        SnowParticles[SnowFreeHead].previous = -1;
    else
        SnowFreeTail = -1;
    p.inUse = 1;
    p.next = -1;
    p.previous = SnowLiveTail;
    if (SnowLiveTail >= 0)
        SnowParticles[SnowLiveTail].next = slot;
    else
        SnowLiveHead = slot;
    SnowLiveTail = slot;
    return slot;
}

void SnowRelease(int32_t slot) {
    if (slot < 0 || slot >= SNOWSLOTS || !SnowParticles[slot].inUse) return;
    SnowParticle &p = SnowParticles[slot];
    if (p.previous >= 0)
        SnowParticles[p.previous].next = p.next;
    else
        SnowLiveHead = p.next;
    if (p.next >= 0)
        SnowParticles[p.next].previous = p.previous;
    else
        SnowLiveTail = p.previous;
    p.inUse = 0;
    p.next = -1;
    p.previous = SnowFreeTail;
    if (SnowFreeTail >= 0)
        SnowParticles[SnowFreeTail].next = slot;
    else
        SnowFreeHead = slot;
    SnowFreeTail = slot;
}

void SnowFreeAll(void) {
    for (int32_t i = 0; i < SNOWSLOTS; i++) {
        SnowParticle &p = SnowParticles[i];
        if (p.sprite != -1) {
            GWSprRelease(&p.sprite);
            SnowRelease(i);
        }
        p.inUse = 0;
    }
    SnowReady = 0;
    SnowEnabled = 0;
}

void SnowEnable(void) { SnowEnabled = 1; }
void SnowDisable(void) { SnowEnabled = 0; }

void SnowUpdate(void) {
    const float dt = FrameTime;
    if (SnowReady && SnowEnabled) {
        FxSpawnClock += dt;
        if (FxSpawnClock > kSnowInterval) {
            int32_t slot = SnowAlloc();
            if (slot >= 0) {
                FxSpawnClock -= kSnowInterval;
                spawnParticle(slot);
            }
        }
    }
    for (int32_t slot = SnowLiveHead; slot >= 0;) {
        SnowParticle &p = SnowParticles[slot];
        int32_t next = p.next;
        p.x += dt * p.driftX;
        p.swayPhase += kPi * dt;
        p.sway = std::sin(p.swayPhase) * p.swayAmplitude;
        p.y -= dt * p.fallSpeed;
        GWSprSetPos(p.sprite, p.x + p.sway, p.y);
        p.rotation += p.spinClockwise ? dt * p.spinSpeed : -dt * p.spinSpeed;
        GWSprSetRotation(p.sprite, p.rotation);
        if (p.y < kSnowBottom) {
            GWSprRelease(&p.sprite);
            SnowRelease(slot);
        }
        slot = next;
    }
}
