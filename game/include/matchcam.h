// The match camera: the game's camera (CourtCamera) placed once a frame in
// one of its views (play, winner close-up, loser close-up), the court's
// bonus view, and a short shake.
#pragma once

#include <cstdint>

#define MATCHCAM_PLAY 1
#define MATCHCAM_WINNER 2
#define MATCHCAM_LOSER 3
#define MATCHCAM_BONUS 1  // effect bits
#define MATCHCAM_SHAKE 4

typedef struct MatchCamState {
    uint32_t enabled;
    uint8_t mode;
    uint8_t target;     // the player of a close-up
    float t;            // 0..1 along the close-up path
    uint8_t alternate;  // toggled by every MatchCamSetMode; picks the path
    uint16_t effects;
    float shakeTimer;
    float x, y, z;
    float pitch, yaw, roll;  // degrees about X, Y, Z
} MatchCamState;

extern MatchCamState MatchCam;

// Declared with the match's later parts (matchlater.h): MatchCamInit,
// MatchCamUpdate, MatchCamSetMode, MatchCamSetEffect, MatchCamClearEffect.
void MatchCamInit(void);
void MatchCamUpdate(void);
void MatchCamSetMode(uint8_t mode, uint8_t player);
void MatchCamSetEffect(uint8_t bits);
void MatchCamClearEffect(uint8_t bits);
