// The match's and the front end's textures and models, loaded by name into
// the engine library's tables and kept in named handles, and the court
// camera that the court loader and the court release replace. No loader
// tests a result: a failed load leaves its loader's failure value in the
// handle, for the handle's users to meet.
#pragma once

#include "gw2d.h"
#include "gwcore.h"

// ---- Textures ---------------------------------------------------------------------

extern GWTexId TexBlack, TexWhite, TexFeBox, TexFeRim, TexFeLock, TexFeVs, TexFeBall, TexWipe, TexSpecialBar,
    TexSpecialBarBall, TexTape[2], TexStar, TexEnergy, TexSnow[2], TexGoto, TexListBar;

// The maker's logo: its own white, the flash, two textures per letter
// (in loading order R002, Z001, O002, O001, Z002, V001, V002, R001) and the
// three word textures.
extern GWTexId TexLogoWhite, TexLogoFlash, TexLogoLetters[8], TexLogoWords[3];

// The pre-match title; the billboards' textures live in AdLayout.
extern GWTexId TexTitleLogo;

// ---- Models -----------------------------------------------------------------------

extern GWModelId MdlBallShadow, MdlBall[9];
// Per player: the character's IG model, the shadow, the indicator.
extern GWModelId MdlPlayerSet[2][3];
extern GWModelId MdlAimer, MdlShadow2, MdlGhost, MdlPowerUps[9], MdlPowerUps2[5], MdlItems[14], MdlFB[3],
    MdlPuff[8], MdlBFZ[2], MdlSpecialBurst[16], MdlSpecialRing[16], MdlFlashA[4], MdlFlashB[2], MdlBallSpark[4],
    MdlWhack, MdlBallHit, MdlSpots[2][4], MdlCourtSpin[12], MdlCourtPiece[10], MdlWeight;

// The court's models; MdlCourtWorld holds GWModelLoad's answer for the world.
extern GWModelId MdlNet[3], MdlCourtDeco[11], MdlBonusChar, MdlCourtCnn[12], MdlCourtWorld;
// The bonus character's animated clump, null when none was made.
extern RpClump *CourtBonusClump;

// The camera of the latest world: rendering, the overlay, the match camera
// and the front end (whose camera handle it is) use it. -1 until a court
// load or release makes one.
extern GWCamId CourtCamera;

// ---- Operations ---------------------------------------------------------------------

void AssetLoadTextures(void);
void AssetLoadLogoLetters(void);
void AssetFreeLogoLetters(void);
void AssetLoadMatchModels(void);
void AssetFreeMatchModels(void);
// "KZ-logo" and the textures of at most two of AdLayout's billboards.
void AssetLoadTitleLogo(void);
void AssetFreeTitleLogo(void);
// One step of the court in CourtParams a call: the part still to do, 0.8,
// 0.6, 0.4, 0.2 after steps 0 to 3 and 0 once the world and its camera
// are in place.
RwReal AssetLoadCourt(void);
// Releases the court's models, loads "models\blank.bsp" and makes its camera.
void AssetFreeCourt(void);
// Both players' models and face textures by their character ids; 1.
RwUInt32 AssetLoadCharacterModels(void);
void AssetFreeCharacterModels(void);

// The names AssetLoadMatchModels loads, in order (tests and tools).
RwInt32 AssetMatchModelCount(void);
const RwChar *AssetMatchModelName(RwInt32 index);
