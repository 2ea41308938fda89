// The 2D overlay: the texture table, the sprite pool with its layer lists
// and free list, the fonts, and the two render passes that draw the layers
// and carry the sprites' animations forward.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gw2d.h"
#include "gwoverlay.h"

// Keeps the overlay's state in one record, gwOverlay, and draws it through the Rt2d toolkit.
// Sprites sit in a fixed array and are chained by index: a free record is on the free list, a used
// one on the list of its layer, and both lists share the same link fields. Creation takes a free
// record and fills it; a render pass then walks the layer lists, steps each sprite's animations
// and draws it with the one shared brush. GW2DInit has to run first, because creating, loading and
// rendering do nothing until it has set ready.
GWOverlayState gwOverlay;

namespace {

// Ends a list and marks an empty one; 0 could not serve, being the index of the first sprite.
const RwInt32 none = -1;
// Layers per pass: sprites created for pass 0 go to layers 0 to 6, those for pass 1 to layers 7 to
// 13.
const RwInt32 passLayers = 7;

RwCamera *overlayCamera(void) { return RsCurrentCamera; }

void *stateValue(intptr_t value) { return reinterpret_cast<void *>(value); }

// Advances an animation's progress by `elapsed` seconds. A rate that is not
// a positive finite number (0 seconds or less) finishes at once, so that
// no elapsed time, 0 included, turns the progress into NaN.
RwReal stepProgress(RwReal progress, RwReal rate, RwReal elapsed) {
    // 2.0 lies past the end, which stepFade needs in order to stop; stepHeld cuts it back to 1.0.
    // The negated test also catches a NaN rate.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return 2.0f;
    RwReal next = progress + elapsed * rate;
    if (!std::isfinite(next)) return 2.0f;
    return next;
}

RwUInt8 fadeComponent(RwUInt8 start, RwInt32 delta, RwReal progress) {
    RwReal value = (RwReal)start + (RwReal)delta * progress;
    // Written as a negation so that NaN gives 0 too and never reaches the integer cast, where it
    // would be undefined.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return (RwUInt8)(RwInt32)value;
}

void stepFade(GWSprFadeState &fade, RwReal elapsed) {
    fade.progress = stepProgress(fade.progress, fade.rate, elapsed);
    // A step that lands exactly on 1.0 shows the final colour but leaves the fade running until a
    // later step goes beyond it.
    if (fade.progress > 1.0f) {
        fade.progress = 1.0f;
        fade.running = 0;
    }
    // A fade never started this way may hold anything; keep it in 0..1.
    if (!(fade.progress >= 0.0f)) fade.progress = 0.0f;
    fade.current.red = fadeComponent(fade.start.red, fade.deltaRed, fade.progress);
    fade.current.green = fadeComponent(fade.start.green, fade.deltaGreen, fade.progress);
    fade.current.blue = fadeComponent(fade.start.blue, fade.deltaBlue, fade.progress);
    fade.current.alpha = fadeComponent(fade.start.alpha, fade.deltaAlpha, fade.progress);
}

// Progress of a move, resize or turn: held at 1.0 once reached.
RwReal stepHeld(RwReal progress, RwReal rate, RwReal elapsed) {
    RwReal next = stepProgress(progress, rate, elapsed);
    if (next > 1.0f) next = 1.0f;
    if (!(next >= 0.0f)) next = 0.0f;
    return next;
}

// Once one corner fades, all four are stepped and take their colours from the fade records, so the
// start, delta and progress of the idle corners count too. With no fade running the colours stay
// as they were set.
void applyColours(GWSprite &s, RwReal elapsed) {
    bool fading = false;
    for (const GWSprFadeState &fade : s.fade) fading = fading || fade.running != 0;
    if (fading) {
        for (int k = 0; k < 4; k++) {
            stepFade(s.fade[k], elapsed);
            s.colour[k] = s.fade[k].current;
        }
    }
    // All sprites share the brush, so the colours are set for every draw, fading or not.
    Rt2dBrushSetRGBA(gwOverlay.brush, &s.colour[3], &s.colour[2], &s.colour[1], &s.colour[0]);
}

// Works each value out afresh from its start, so the frame rate does not shift the end point: x
// from 10 with a delta of 40 is 30 half way and 50 at the end. The flags stay set at the end, and
// the final value is written over the field on every draw until something clears them.
void advanceShape(GWSprite &s, RwReal elapsed) {
    if (s.resizing) {
        s.resizeProgress = stepHeld(s.resizeProgress, s.resizeRate, elapsed);
        s.width = s.resizeFromWidth + s.resizeDeltaWidth * s.resizeProgress;
        s.height = s.resizeFromHeight + s.resizeDeltaHeight * s.resizeProgress;
    }
    if (s.moving) {
        s.moveProgress = stepHeld(s.moveProgress, s.moveRate, elapsed);
        s.x = s.moveFromX + s.moveDeltaX * s.moveProgress;
        s.y = s.moveFromY + s.moveDeltaY * s.moveProgress;
    }
    if (s.rotating) {
        s.rotateProgress = stepHeld(s.rotateProgress, s.rotateRate, elapsed);
        s.angle = s.rotateFrom + s.rotateDelta * s.rotateProgress;
    }
}

void drawRectangle(const GWSprite &s) {
    Rt2dCTMPush();
    Rt2dCTMTranslate(s.x, s.y);
    Rt2dPath *path = Rt2dPathCreate();
    // Anchor 1 centres the rectangle on x, y, so that it turns about its middle: 100 by 40 spans
    // -50..50 and -20..20. Otherwise x, y is a corner and the rectangle turns about that.
    if (s.anchor == 1) {
        Rt2dPathRect(path, -s.width / 2.0f, -s.height / 2.0f, s.width, s.height);
    } else {
        Rt2dPathRect(path, 0.0f, 0.0f, s.width, s.height);
    }
    Rt2dBrushSetTexture(gwOverlay.brush, GWTexGet(s.texture));
    Rt2dBrushSetWidth(gwOverlay.brush, 0.025f);
    Rt2dCTMRotate(s.angle);
    if (path != nullptr) Rt2dPathFill(path, gwOverlay.brush);
    // Takes the texture off the shared brush, so that it neither shows on a later draw nor stays
    // referenced after it is destroyed.
    Rt2dBrushSetTexture(gwOverlay.brush, nullptr);
    if (path != nullptr) Rt2dPathDestroy(path);
    Rt2dCTMPop();
}

// The position goes in through the anchor, not the matrix, and height is the font size. The
// sprite's angle has no effect on text.
void drawText(GWSprite &s) {
    Rt2dCTMPush();
    Rt2dCTMTranslate(0.0f, 0.0f);
    RwV2d anchor = {s.x, s.y};
    // A font index out of range or an empty slot leaves the text undrawn, though drawSprite still
    // counts the sprite.
    Rt2dFont *font = (s.font >= 0 && s.font < GWFONTMAX) ? gwOverlay.fonts[s.font] : nullptr;
    s.text[GWSPRTEXTSIZE - 1] = '\0';
    if (font != nullptr) Rt2dFontShow(font, s.text, s.height, &anchor, gwOverlay.brush);
    Rt2dCTMPop();
}

// Steps the animations before drawing, so the sprite shows its state at the end of the elapsed
// time. A second call in the same frame would move them on twice.
void drawSprite(GWSprite &s, RwReal elapsed) {
    Rt2dBrushSetUV(gwOverlay.brush, &s.uv[0], &s.uv[1], &s.uv[2], &s.uv[3]);
    applyColours(s, elapsed);
    advanceShape(s, elapsed);
    if (s.kind == 1) {
        drawRectangle(s);
    } else {
        drawText(s);
    }
    gwOverlay.drawnCount++;
}

// Joins the sprite's neighbours, or moves the layer's head or tail where it has none. Taking 5 out
// of 3, 5, 8 links 3 to 8 and leaves head and tail alone; the links inside 5 are left for
// GWSprFree to overwrite.
void unlinkFromLayer(GWSprite &s, GWSprId h) {
    RwInt32 &head = gwOverlay.layerHead[s.layer];
    RwInt32 &tail = gwOverlay.layerTail[s.layer];
    if (s.previous != none) {
        gwOverlay.sprites[s.previous].next = s.next;
    } else if (head == h) {
        head = s.next;
    }
    if (s.next != none) {
        gwOverlay.sprites[s.next].previous = s.previous;
    } else if (tail == h) {
        tail = s.previous;
    }
}

}  // namespace

// ---- Pool -------------------------------------------------------------------------

GWSprite *_gwSprLive(GWSprId sprite) {
    // Handles are plain indices: once a record is freed and taken again, the same number means the
    // new sprite.
    if (!gwOverlay.ready || sprite < 0 || sprite >= GWSPRMAX) return nullptr;
    GWSprite *s = &gwOverlay.sprites[sprite];
    return s->inUse ? s : nullptr;
}

const GWSprite *GWSprGet(GWSprId sprite) { return _gwSprLive(sprite); }

GWSprId GWSprLayerHead(GWSprLayer layer) {
    return layer < GWSPRLAYERS ? gwOverlay.layerHead[layer] : none;
}

// Chains all records in index order and empties the layers without unlinking anything, so sprites
// in use are simply dropped. Fields other than inUse and the links keep their old values.
void GWSprPoolReset(void) {
    for (RwInt32 i = 0; i < GWSPRMAX; i++) {
        GWSprite &s = gwOverlay.sprites[i];
        s.inUse = 0;
        s.previous = i - 1;
        s.next = i + 1 < GWSPRMAX ? i + 1 : none;
    }
    gwOverlay.freeHead = 0;
    gwOverlay.freeTail = GWSPRMAX - 1;
    for (RwInt32 l = 0; l < GWSPRLAYERS; l++) {
        gwOverlay.layerHead[l] = none;
        gwOverlay.layerTail[l] = none;
    }
}

// Moves the head of the free list to the tail of the layer, so that a layer's sprites are drawn in
// order of creation.
GWSprId GWSprAlloc(GWSprLayer layer) {
    if (layer > GWSPRLAYERS - 1) layer = GWSPRLAYERS - 1;
    GWSprId h = gwOverlay.freeHead;
    if (h == none) return none;
    GWSprite &s = gwOverlay.sprites[h];
    s.inUse = 1;
    s.layer = layer;
    // Has to read s.next before the next line clears it, while it still names the following free
    // record.
    gwOverlay.freeHead = s.next;
    s.next = none;
    if (gwOverlay.layerHead[layer] == none) {
        gwOverlay.layerHead[layer] = h;
        s.previous = none;
    } else {
        gwOverlay.sprites[gwOverlay.layerTail[layer]].next = h;
        s.previous = gwOverlay.layerTail[layer];
    }
    gwOverlay.layerTail[layer] = h;
    if (gwOverlay.freeHead != none) {
        gwOverlay.sprites[gwOverlay.freeHead].previous = none;
    } else {
        gwOverlay.freeTail = none;
    }
    return h;
}

// Ignores a record not in use, so a second free cannot link it twice. The record joins the tail of
// the free list while GWSprAlloc takes from the head, so the other free records are used before
// it.
void GWSprFree(GWSprId sprite) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    // Has to come before the layer and the links are overwritten, since it finds the list and the
    // neighbours through them.
    unlinkFromLayer(*s, sprite);
    s->inUse = 0;
    s->layer = 0;
    s->next = none;
    s->previous = gwOverlay.freeTail;
    if (gwOverlay.freeTail != none) {
        gwOverlay.sprites[gwOverlay.freeTail].next = sprite;
    } else {
        gwOverlay.freeHead = sprite;
    }
    gwOverlay.freeTail = sprite;
}

void GWSprRelease(GWSprId *sprite) {
    if (!gwOverlay.ready || sprite == nullptr) return;
    if (*sprite >= 0) GWSprFree(*sprite);
    *sprite = none;
}

void GWSprFreeAll(void) {
    for (GWSprId i = 0; i < GWSPRMAX; i++) GWSprFree(i);
}

// Covers the last pass only, because GW2DRenderPass starts again from 0.
RwUInt32 GWSprGetDrawnCount(void) { return gwOverlay.ready ? gwOverlay.drawnCount : 0; }

// ---- Creation ---------------------------------------------------------------------

namespace {

// The layer a creator's pass and layer arguments give.
GWSprLayer creationLayer(RwUInt8 pass, RwUInt8 layer) {
    // A layer above 6 counts as 6, so pass 1 with layer 9 gives 6 + 7 = 13.
    if (layer > passLayers - 1) layer = passLayers - 1;
    return pass == 1 ? (GWSprLayer)(layer + passLayers) : layer;
}

// Takes a record for a creator and gives it what every new sprite has:
// white corners, no animation, no angle, its position. Null when the pool
// is empty.
GWSprite *createRecord(RwUInt8 pass, RwUInt8 layer, RwReal x, RwReal y, GWSprId *handle) {
    *handle = GWSprAlloc(creationLayer(pass, layer));
    if (*handle < 0) return nullptr;
    GWSprite &s = gwOverlay.sprites[*handle];
    // The record may have served before; an animation flag left set would carry the new sprite
    // along the old one's path.
    s.moving = 0;
    s.resizing = 0;
    s.rotating = 0;
    for (RwRGBA &c : s.colour) c = {255, 255, 255, 255};
    for (GWSprFadeState &fade : s.fade) fade.running = 0;
    s.x = x;
    s.y = y;
    s.angle = 0.0f;
    return &s;
}

}  // namespace

GWSprId GWSprCreate(GWTexId texture, RwReal x, RwReal y, RwReal width, RwReal height,
                    RwUInt8 pass, RwUInt8 layer, RwUInt8 anchor) {
    if (!gwOverlay.ready) return 0;
    GWSprId h;
    GWSprite *record = createRecord(pass, layer, x, y, &h);
    if (record == nullptr) return h;
    GWSprite &s = *record;
    s.kind = 1;
    s.uv[0] = {0.0f, 1.0f};
    s.uv[1] = {1.0f, 1.0f};
    s.uv[2] = {1.0f, 0.0f};
    s.uv[3] = {0.0f, 0.0f};
    s.width = width;
    s.height = height;
    s.texture = texture;
    s.anchor = anchor > 1 ? 0 : anchor;
    return h;
}

GWSprId GWSprCreateText(RwInt32 font, RwReal x, RwReal y, RwReal height, const RwChar *text,
                        RwUInt8 pass, RwUInt8 layer) {
    if (!gwOverlay.ready) return 0;
    GWSprId h;
    GWSprite *record = createRecord(pass, layer, x, y, &h);
    if (record == nullptr) return h;
    GWSprite &s = *record;
    s.kind = 0;
    s.anchor = 0;
    s.height = height;
    s.width = 0.0f;
    s.texture = none;
    s.font = font;
    // Cuts a text that is too long and still ends it; the "%s" keeps percent signs in the text
    // from being read as formats.
    std::snprintf(s.text, sizeof s.text, "%s", text != nullptr ? text : "");
    return h;
}

// ---- Textures and fonts ---------------------------------------------------------------

RwTexture *GWTexGet(GWTexId texture) {
    if (texture < 0 || texture >= GWTEXMAX) return nullptr;
    return gwOverlay.textures[texture];
}

// Reads the texture into the first empty slot and returns its index. The result is -2 for a null
// name or a failed read, which leaves the slot empty, and -1 when the table is full.
GWTexId GWTexLoad(const RwChar *name) {
    if (!gwOverlay.ready) return 0;
    for (GWTexId i = 0; i < GWTEXMAX; i++) {
        if (gwOverlay.textures[i] != nullptr) continue;
        if (name == nullptr) return -2;
        gwOverlay.textures[i] = RwTextureRead(name, nullptr);
        return gwOverlay.textures[i] != nullptr ? i : -2;
    }
    return none;
}

RwInt32 GWTexDestroy(GWTexId texture) {
    if (!gwOverlay.ready) return 0;
    RwTexture *t = GWTexGet(texture);
    if (t == nullptr) return 0;
    // Sprites that still hold this handle are drawn without a texture until the slot is loaded
    // again.
    gwOverlay.textures[texture] = nullptr;
    return RwTextureDestroy(t);
}

void GWTexDestroyAll(void) {
    if (!gwOverlay.ready) return;
    for (GWTexId i = 0; i < GWTEXMAX; i++) GWTexDestroy(i);
}

void GW2DFontsDestroy(void) {
    if (!gwOverlay.ready) return;
    for (Rt2dFont *&font : gwOverlay.fonts) {
        if (font != nullptr) Rt2dFontDestroy(font);
        font = nullptr;
    }
}

// ---- Open, close and drawing ----------------------------------------------------------

void GW2DInit(void) {
    Rt2dOpen(overlayCamera());
    gwOverlay.toolkitOpen = 1;
    Rt2dDeviceSetFlat(0.4f);
    gwOverlay.brush = Rt2dBrushCreate();
    GWSprPoolReset();
    gwOverlay.pendingMs[0] = gwOverlay.pendingMs[1] = 0;
    RwChar separator = RsPathGetSeparator();
    RwChar path[32];
    std::snprintf(path, sizeof path, ".%ctextures%c", separator, separator);
    RwImageSetPath(path);
    std::snprintf(path, sizeof path, ".%cfonts%c", separator, separator);
    Rt2dFontSetPath(path);
    // Set last, so that the entry points that test it stay idle until the pool, the brush and the
    // paths are in place.
    gwOverlay.ready = 1;
}

// Empties the tables but leaves ready set and the toolkit open, so new sprites and textures can
// follow without another GW2DInit.
void GW2DShutdown(void) {
    GWConDestroy();
    GWSprFreeAll();
    GWTexDestroyAll();
    GW2DFontsDestroy();
}

void GW2DClose(void) {
    Rt2dClose();
    gwOverlay.toolkitOpen = 0;
}

void GW2DSetCamera(void) { Rt2dDeviceSetCamera(overlayCamera()); }

void GW2DRender(RwUInt8 pass) {
    if (!gwOverlay.ready) return;
    // Without depth tests or writes, drawing order alone decides what covers what. Afterwards both
    // are switched on, whatever they were before.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, stateValue(0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, stateValue(0));
    GW2DRenderPass(pass);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, stateValue(1));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, stateValue(1));
}

void GW2DRenderPass(RwUInt8 pass) {
    if (!gwOverlay.ready) return;
    // The animations move by the last frame's time and by that of the
    // turns since this pass last drew, so that they keep to the game's
    // time on a display that leaves many turns undrawn.
    const int p = pass == 1 ? 1 : 0;
    const RwInt32 frameMs = (RwInt32)GWTimeGetFrameMs();
    // With a 16 ms frame and 32 ms pending, the sprites step by 48 ms, or 0.048 s. The limit at 0
    // keeps a negative pending time from running them backwards.
    const RwInt32 ms = std::max(0, frameMs + gwOverlay.pendingMs[p]);
    // While ahead is set, the time just used is kept as a debt: after a 16 ms frame pending is
    // -16, and a 16 ms GW2DFrameUndrawn brings it back to 0 instead of counting that time twice.
    gwOverlay.pendingMs[p] = gwOverlay.ahead ? -frameMs : 0;
    const RwReal elapsed = (RwReal)ms / 1000.0f;
    // The overlay is laid out for a view window of 1.0; setting it also
    // brings the current camera's latest moves into the view.
    GWCamId camera = GWCamGetCurrent();
    RwReal viewWindow = GWCamGetViewWindow();
    GWCamSetViewWindow(camera, 1.0f);
    gwOverlay.drawnCount = 0;
    RwInt32 first = pass == 1 ? passLayers : 0;
    for (RwInt32 layer = first + passLayers - 1; layer > first; layer--) {
        // The link is read after the sprite is drawn, so drawing must not take a sprite off its
        // list.
        for (GWSprId h = gwOverlay.layerHead[layer]; h != none; h = gwOverlay.sprites[h].next) {
            drawSprite(gwOverlay.sprites[h], elapsed);
        }
    }
    // RsRender draws the world between the two passes, so the camera's own view window has to be
    // back by then.
    GWCamSetViewWindow(camera, viewWindow);
}

void GW2DSetAhead(RwBool ahead) { gwOverlay.ahead = ahead ? 1 : 0; }

void GW2DFrameUndrawn(void) {
    for (RwInt32 &pending : gwOverlay.pendingMs) pending += (RwInt32)GWTimeGetFrameMs();
}

void _gw2DReset(void) {
    if (gwOverlay.ready) GW2DShutdown();
    if (gwOverlay.toolkitOpen) GW2DClose();
    // Clears the flags too, so it has to follow the two steps that depend on them.
    std::memset(&gwOverlay, 0, sizeof gwOverlay);
    _gwCursorReset();
}
