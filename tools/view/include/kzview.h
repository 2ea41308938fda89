// The sample-content viewer's scene: the court world and the player model
// read from a folder of sample content, an ambient and a directional light,
// the player standing on the court and a camera above one baseline looking
// down the court, with probe points whose screen position and colour
// follow from the lighting and material formulas and the texture bytes.
// Portable: the viewer program adds the window and the display driver.
#pragma once

#include <string>
#include <vector>

#include "rpworld.h"

// One point of the picture to check.
typedef struct KzViewProbe {
    std::string name;
    RwV3d world;        // in the world's stored coordinates
    RwReal x, y;        // projected screen position (pixels)
    RwRGBA expected;    // colour the picture should have there
    RwBool textured;    // the colour is a texture's base colour
} KzViewProbe;

typedef struct KzViewScene {
    RpWorld *world;
    RpClump *player;
    RwCamera *camera;
    RwRaster *frameBuffer;
    RwRaster *zBuffer;
    RpLight *ambient;      // null without lights
    RpLight *directional;  // null without lights
    std::vector<KzViewProbe> probes;
    std::vector<RpClump *> extras;  // the match scene's other models
} KzViewScene;

// Registers the BMP and PNG image formats (once per engine); FALSE when it
// cannot.
RwBool kzViewRegisterImageFormats(void);

// Reads court.bsp and player.dff from `folder` (the image path set to it,
// so that the textures are read from the folder too), places the player
// and a camera of `width` x `height` with a depth buffer and, when `lit`,
// the two lights; computes the probes. Needs the engine started with the
// world plugin. Null, nothing kept, when a file cannot be read or an
// object made; `error` then says what failed.
KzViewScene *kzViewSceneCreate(const RwChar *folder, RwBool lit, RwInt32 width, RwInt32 height,
                               std::string *error);

// The match as the game shows it, from a game folder: court `court`'s
// world (models/CnnCourt.bsp), characters 1 and 2 at either end with their
// shadows, the ball and its shadow, turned as the game turns them, seen
// from the match camera's place (0, 60, 85) tilted 35 degrees down, under
// a bright ambient light only. With a sequence name, both players are
// posed `poseTime` seconds into that sequence. Probes: the court surface,
// a line and each player's shirt. Null, nothing kept, on failure with
// `error` set.
KzViewScene *kzViewMatchSceneCreate(const RwChar *folder, RwInt32 court, const RwChar *pose,
                                    RwReal poseTime, RwInt32 width, RwInt32 height, std::string *error);

// A front-end screen as the front end's camera (at (0, 0, 80) looking down
// -z, view window 0.4) shows it in the front end's world
// (models/blank.bsp): 1 the title logo (the disc FE_BK002 at (0, 0, -30)
// and KZ_lgo01 at (-1, 0, -25)), 2 the title with its backdrop (FE_BK001
// at (0, 0, -70) tilted 5 degrees) and the first language's flag at
// (0, 0, -30), 3 the pre-match logo KZ_lgo02 at (0, 24, -20) over the
// backdrop. No probes. Null, nothing kept, on failure with `error` set.
KzViewScene *kzViewFrontSceneCreate(const RwChar *folder, RwInt32 screen, RwInt32 width, RwInt32 height,
                                    std::string *error);

// Every match model of a game folder (the models folder's files other
// than the courts', characters' and front end's) in rows on court 1, each
// turned as the game turns it, seen from above the near baseline. No
// probes. Null, nothing kept, on failure with `error` set.
KzViewScene *kzViewModelsSceneCreate(const RwChar *folder, RwInt32 width, RwInt32 height, std::string *error);

// Clears, renders the world (with the player in it) and ends the update;
// FALSE when the camera update cannot begin.
RwBool kzViewSceneRender(KzViewScene *scene);

void kzViewSceneDestroy(KzViewScene *scene);

// How far a screenshot may stray from a probe's colour, per channel: a
// texture's grain and filtering around its base colour, or the device's
// own arithmetic on a lit colour.
#define kzViewTexturedTolerance 12
#define kzViewLitTolerance 6

// The probes as the viewer prints them for the screenshot check, one a
// line: "probe: NAME X Y RED GREEN BLUE TOLERANCE" (X, Y in the client
// area).
std::string kzViewProbeLines(const KzViewScene *scene);
