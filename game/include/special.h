// The special meters at the two court ends and the special shots that a
// full meter fires when button 1 comes up.
#pragma once

#include <cstdint>

#include "gw2d.h"

typedef struct SpecialMeterType {
    GWSprId frameSprite, knobSprite, barSprite;
    float fill;        // 0..1
    float shownFill;   // the fill last drawn
    uint8_t emptyColour[4];
    uint8_t fillColour[3];
    float pulseClock;
} SpecialMeterType;

// Meter 0 at the positive-z end, meter 1 at the other.
extern SpecialMeterType SpecialMeters[2];
// 1 once the charging player's full sound has played.
extern uint32_t SpecialFullCue;

void SpecialCreate(void);
void SpecialFree(void);
void SpecialReset(void);
void SpecialUpdate(void);
void SpecialFill(uint8_t player);
void SpecialDrain(uint8_t player);
void SpecialFire(uint8_t player);
// The meter of the player's current end.
SpecialMeterType *SpecialMeterOf(uint8_t player);
