// The makers of the content table's rows, each in the file of the content
// it belongs to: (output folder, file path) -> TRUE when the file was
// written.
#pragma once

#include "kzcontent.h"

// Writes the clump (null when it could not be made) to `path` and destroys
// it; TRUE when the file was written.
RwBool kzWriteNewClumpFile(RpClump *clump, const RwChar *path);

RwBool kzMakeCourtImage(const RwChar *folder, const RwChar *path);
RwBool kzMakeSurroundImage(const RwChar *folder, const RwChar *path);
RwBool kzMakeCourtWorld(const RwChar *folder, const RwChar *path);
RwBool kzMakePlayerClump(const RwChar *folder, const RwChar *path);
RwBool kzMakeFlagClump(const RwChar *folder, const RwChar *path);
RwBool kzMakeSplashImage(const RwChar *folder, const RwChar *path);
RwBool kzMakeResultsImage(const RwChar *folder, const RwChar *path);
// "DataDecomp.bmp": the packager's picture while it unpacks the game's data.
RwBool kzMakeDataDecompImage(const RwChar *folder, const RwChar *path);
// "textures/CharN.bmp": the portrait of character N.
RwBool kzMakePortraitImage(const RwChar *folder, const RwChar *path);
RwBool kzMakeSkinnedPlayerClump(const RwChar *folder, const RwChar *path);
// "sfx/IGSFX003.WAV", "sfx/IGSFX021.WAV", "music/femain.mid": the ball's
// bounce, the racket's hit and the front end's tune.
RwBool kzMakeBounceSound(const RwChar *folder, const RwChar *path);
RwBool kzMakeRacketHitSound(const RwChar *folder, const RwChar *path);
RwBool kzMakeFrontEndTune(const RwChar *folder, const RwChar *path);
