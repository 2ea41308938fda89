// Loading and release of the match's and the front end's textures and
// models, and the court camera.
#include <cstdio>
#include <cstring>

#include "assets.h"
#include "gamedata.h"
#include "gameutil.h"
#include "player.h"

// Keeps texture and model handles in globals, -1 standing for nothing loaded, and fills or empties
// them in groups. Tables pair the address of a handle with a file name; the logo textures and the
// match models are loaded and released from the same table. Names that depend on a court or
// character number are put together at load time. The court loads one step per call of
// AssetLoadCourt, which keeps its position between calls. Loading and freeing a court both end by
// replacing the court camera.
GWTexId TexBlack = -1, TexWhite = -1, TexFeBox = -1, TexFeRim = -1, TexFeLock = -1, TexFeVs = -1, TexFeBall = -1,
        TexWipe = -1, TexSpecialBar = -1, TexSpecialBarBall = -1, TexTape[2] = {-1, -1}, TexStar = -1,
        TexEnergy = -1, TexSnow[2] = {-1, -1}, TexGoto = -1, TexListBar = -1;
// Arrays without an initialiser start out as zeros, which would name the first slot, so
// handlesCleared sets them to -1 during static initialisation. A new array of handles has to be
// added there too.
GWTexId TexLogoWhite = -1, TexLogoFlash = -1, TexLogoLetters[8], TexLogoWords[3];
GWTexId TexTitleLogo = -1;

GWModelId MdlBallShadow = -1, MdlBall[9], MdlPlayerSet[2][3] = {{-1, -1, -1}, {-1, -1, -1}}, MdlAimer = -1,
          MdlShadow2 = -1, MdlGhost = -1, MdlPowerUps[9], MdlPowerUps2[5], MdlItems[14], MdlFB[3], MdlPuff[8],
          MdlBFZ[2], MdlSpecialBurst[16], MdlSpecialRing[16], MdlFlashA[4], MdlFlashB[2], MdlBallSpark[4],
          MdlWhack = -1, MdlBallHit = -1, MdlSpots[2][4], MdlCourtSpin[12], MdlCourtPiece[10], MdlWeight = -1;
GWModelId MdlNet[3] = {-1, -1, -1}, MdlCourtDeco[11], MdlBonusChar = -1, MdlCourtCnn[12], MdlCourtWorld = -1;
RpClump *CourtBonusClump = nullptr;
GWCamId CourtCamera = -1;

namespace {

template <size_t N>
void none(GWModelId (&handles)[N]) {
    for (GWModelId &h : handles) h = -1;
}

// Every handle that no load has filled is -1, none the first slot.
const bool handlesCleared = [] {
    for (GWTexId &t : TexLogoLetters) t = -1;
    for (GWTexId &t : TexLogoWords) t = -1;
    none(MdlBall), none(MdlPowerUps), none(MdlPowerUps2), none(MdlItems), none(MdlFB), none(MdlPuff);
    none(MdlBFZ), none(MdlSpecialBurst), none(MdlSpecialRing), none(MdlFlashA), none(MdlFlashB);
    none(MdlBallSpark), none(MdlSpots[0]), none(MdlSpots[1]), none(MdlCourtSpin), none(MdlCourtPiece);
    none(MdlCourtDeco), none(MdlCourtCnn);
    return true;
}();

struct TextureEntry {
    GWTexId *handle;
    const RwChar *name;
};

const TextureEntry kTextures[] = {
    {&TexBlack, "black"},       {&TexWhite, "white"},         {&TexFeBox, "FE_BOX"},     {&TexFeRim, "FE_RIM"},
    {&TexFeLock, "FE_Lock"},    {&TexFeVs, "FE_VS"},          {&TexFeBall, "FE_Ball"},   {&TexWipe, "KZWipe24"},
    {&TexSpecialBar, "SPBAR"},  {&TexSpecialBarBall, "SPBARBAL"}, {&TexTape[0], "IG_TAPE1"}, {&TexTape[1], "IG_TAPE2"},
    {&TexStar, "IG_STAR"},      {&TexEnergy, "IG_NRG01"},     {&TexSnow[0], "IG_SNOW1"}, {&TexSnow[1], "IG_SNOW2"},
    {&TexGoto, "FE_GOTO"},      {&TexListBar, "FE_LBAR"},
};

// The file "white" is also in kTextures; the logo keeps a separate handle for it, so
// AssetFreeLogoLetters does not reset TexWhite.
const TextureEntry kLogoTextures[] = {
    {&TexLogoWhite, "white"},       {&TexLogoFlash, "FL001"},       {&TexLogoLetters[0], "R002"},
    {&TexLogoLetters[1], "Z001"},   {&TexLogoLetters[2], "O002"},   {&TexLogoLetters[3], "O001"},
    {&TexLogoLetters[4], "Z002"},   {&TexLogoLetters[5], "V001"},   {&TexLogoLetters[6], "V002"},
    {&TexLogoLetters[7], "R001"},   {&TexLogoWords[0], "LGWORD1"},  {&TexLogoWords[1], "LGWORD2"},
    {&TexLogoWords[2], "LGSIGN"},
};

// The match models in loading order: each handle with its file.
struct ModelEntry {
    GWModelId *handle;
    // A copy rather than a pointer, because addRun and the loops in buildMatchModelTable make
    // names in local buffers. It holds 31 characters and the terminator.
    RwChar name[32];
};

// The table takes 133 of the 160 places. addModel does not test the bound, so more than 27 further
// entries need a larger array.
ModelEntry matchModels[160];
RwInt32 matchModelCount = 0;

void addModel(GWModelId *handle, const RwChar *name) {
    ModelEntry &e = matchModels[matchModelCount++];
    e.handle = handle;
    std::snprintf(e.name, sizeof e.name, "%s", name);
}

// Models named by a prefix, a two-digit running number and a suffix.
void addRun(GWModelId *handles, RwInt32 first, RwInt32 last, const RwChar *prefix, const RwChar *suffix) {
    // Slots count from 0 whatever the first number is: the run 8 to 12 puts PU000008.dff in slot 0
    // and PU000012.dff in slot 4. `handles` must have last - first + 1 places.
    for (RwInt32 n = first; n <= last; n++) {
        RwChar name[32];
        std::snprintf(name, sizeof name, "%s%02d%s", prefix, (int)n, suffix);
        addModel(&handles[n - first], name);
    }
}

void buildMatchModelTable(void) {
    // The table is built once, by whichever public function needs it first. Without this test a
    // second call would append all entries again.
    if (matchModelCount != 0) return;
    addModel(&MdlBallShadow, "models\\IGSHAD01.dff");
    addRun(MdlBall, 1, 5, "models\\IGBALL", ".dff");
    addModel(&MdlBall[5], "models\\IGBALL10.dff");
    addModel(&MdlBall[6], "models\\IGBALL10.dff");
    addModel(&MdlBall[7], "models\\IGBALL11.dff");
    addModel(&MdlBall[8], "models\\IGBALL12.dff");
    // Slot 0 of each player's set is missing here because its file depends on the character;
    // AssetLoadCharacterModels fills it.
    addModel(&MdlPlayerSet[0][1], "models\\IGSHAD03.dff");
    addModel(&MdlPlayerSet[0][2], "models\\IGPLR01.dff");
    addModel(&MdlPlayerSet[1][1], "models\\IGSHAD03.dff");
    addModel(&MdlPlayerSet[1][2], "models\\IGPLR02.dff");
    addModel(&MdlAimer, "models\\IG_AIMER.dff");
    addModel(&MdlShadow2, "models\\IGSHAD02.dff");
    addModel(&MdlGhost, "models\\IG_GHOST.dff");
    addRun(MdlPowerUps, 1, 5, "models\\PU0000", ".dff");
    addModel(&MdlPowerUps[5], "models\\PU000005.dff");
    addModel(&MdlPowerUps[6], "models\\PU000006.dff");
    addModel(&MdlPowerUps[7], "models\\PU000007.dff");
    addModel(&MdlPowerUps[8], "models\\S008TW01.dff");
    addRun(MdlPowerUps2, 8, 12, "models\\PU0000", ".dff");
    // Maps slots to file numbers: slot 0 gets IG000013.dff, slot 4 gets IG000001.dff. Each number
    // from 1 to 14 occurs once, so a new order changes which slot holds a model, not which files
    // are loaded.
    static const int kItems[14] = {13, 11, 10, 7, 1, 3, 2, 8, 4, 5, 9, 12, 6, 14};
    for (int i = 0; i < 14; i++) {
        RwChar name[32];
        std::snprintf(name, sizeof name, "models\\IG0000%02d.dff", kItems[i]);
        addModel(&MdlItems[i], name);
    }
    addModel(&MdlFB[0], "models\\V001FB01.dff");
    addModel(&MdlFB[1], "models\\V001FB02.dff");
    addModel(&MdlFB[2], "models\\V001FB02.dff");
    addRun(MdlPuff, 1, 8, "models\\S007SM", ".dff");
    addModel(&MdlBFZ[0], "models\\IG_BFZ01.dff");
    addModel(&MdlBFZ[1], "models\\IG_BFZ02.dff");
    addRun(MdlSpecialBurst, 1, 14, "models\\S003MR", ".dff");
    // File 14 serves slots 13, 14 and 15, so 14 files fill the 16 slots.
    addModel(&MdlSpecialBurst[14], "models\\S003MR14.dff");
    addModel(&MdlSpecialBurst[15], "models\\S003MR14.dff");
    addRun(MdlSpecialRing, 1, 16, "models\\Z002RG", ".dff");
    addRun(MdlFlashA, 1, 4, "models\\S004FH", ".dff");
    addRun(MdlFlashB, 1, 2, "models\\S005FH", ".dff");
    addModel(&MdlBallSpark[0], "models\\IGBALL09.dff");
    addModel(&MdlBallSpark[1], "models\\IGBALL08.dff");
    addModel(&MdlBallSpark[2], "models\\IGBALL07.dff");
    addModel(&MdlBallSpark[3], "models\\IGBALL06.dff");
    addModel(&MdlWhack, "models\\S006WK01.dff");
    addModel(&MdlBallHit, "models\\IG_BLLHT.dff");
    static const char kSpotRows[2] = {'G', 'R'};
    for (int row = 0; row < 2; row++) {
        for (int i = 0; i < 4; i++) {
            RwChar name[32];
            // The file number falls as the slot rises: MdlSpots[0][0] is G_SPdG3.DFF and
            // MdlSpots[1][3] is G_SPdR0.DFF.
            std::snprintf(name, sizeof name, "models\\G_SPd%c%d.DFF", kSpotRows[row], 3 - i);
            addModel(&MdlSpots[row][i], name);
        }
    }
    addRun(MdlCourtSpin, 1, 12, "models\\S009PD", ".DFF");
    addRun(MdlCourtPiece, 1, 10, "models\\S010PZ", ".DFF");
    addModel(&MdlWeight, "models\\IG_WEGHT.DFF");
}

void loadTextures(const TextureEntry *entries, size_t count) {
    for (size_t i = 0; i < count; i++) *entries[i].handle = GWTexLoad(entries[i].name);
}

void destroyTexture(GWTexId *texture) {
    GWTexDestroy(*texture);
    *texture = -1;
}

// ---- Court ----------------------------------------------------------------------------

RwUInt8 courtStep = 0;
// Two bare characters without a terminator, so they are copied one by one and must not be used as
// a string.
RwChar courtDigits[2];
bool courtFits = false;

// A court model name from its template: the court's digits after the "C"
// and, for a running number, the number in the template's last one or two
// digits before the extension. -1 when the court number does not fit.
GWModelId loadCourtModel(const RwChar *pattern, RwInt32 running, RwInt32 runDigits) {
    if (!courtFits) return -1;
    RwChar name[32];
    std::snprintf(name, sizeof name, "%s", pattern);
    // The first capital C is the one before the court's digits, since the folder name has none;
    // this holds for C02Court.bsp as well. For court 12, the template models\C01_CD01.dff with
    // running number 11 and two digits becomes models\C12_CD11.dff.
    RwChar *c = std::strchr(name, 'C');
    c[1] = courtDigits[0];
    c[2] = courtDigits[1];
    if (runDigits > 0) DataPutDigits(std::strrchr(name, '.') - runDigits, (RwUInt32)running, runDigits);
    return GWModelLoad(name);
}

// Replaces CourtCamera by a new camera of the current world at (x, y, z),
// turned about X and Y; a camera that cannot be made leaves the previous
// one in place and selected.
void replaceCourtCamera(RwReal y, RwReal z, RwReal turnX) {
    GWCamId camera = GWCamCreate();
    if (camera < 0) return;
    GWCamAddToWorld(camera);
    // Selecting the new camera first means the old one is no longer selected when it is destroyed.
    // The comparison of ids keeps the new camera from being destroyed if CourtCamera already holds
    // the same number.
    GWCamSelect(camera);
    if (CourtCamera >= 0 && CourtCamera != camera) GWCamDestroy(CourtCamera);
    CourtCamera = camera;
    GWCamSelect(camera);
    GWCamCentre(camera);
    GWCamSetX(camera, 0.0f);
    GWCamSetY(camera, y);
    GWCamSetZ(camera, z);
    GWCamRotateX(camera, turnX);
    GWCamRotateY(camera, 180.0f);
    GWCamRotateZ(camera, 0.0f);
}

// ---- Characters -------------------------------------------------------------------------

GWModelId loadCharacterModel(const RwChar *digits, const RwChar *part) {
    RwChar name[40];
    std::snprintf(name, sizeof name, "models\\P%s%s.dff", digits, part);
    return GWModelLoad(name);
}

}  // namespace

void AssetLoadTextures(void) { loadTextures(kTextures, sizeof kTextures / sizeof kTextures[0]); }

void AssetLoadLogoLetters(void) { loadTextures(kLogoTextures, sizeof kLogoTextures / sizeof kLogoTextures[0]); }

void AssetFreeLogoLetters(void) {
    for (const TextureEntry &entry : kLogoTextures) destroyTexture(entry.handle);
}

void AssetLoadMatchModels(void) {
    buildMatchModelTable();
    for (RwInt32 i = 0; i < matchModelCount; i++) *matchModels[i].handle = GWModelLoad(matchModels[i].name);
}

void AssetFreeMatchModels(void) {
    buildMatchModelTable();
    for (RwInt32 i = 0; i < matchModelCount; i++) UtilDestroyClump(matchModels[i].handle);
}

RwInt32 AssetMatchModelCount(void) {
    buildMatchModelTable();
    return matchModelCount;
}

const RwChar *AssetMatchModelName(RwInt32 index) {
    buildMatchModelTable();
    // Valid indices are 0 to 132. The pointer leads into the table, which is not rebuilt, so it
    // stays usable after the call.
    return index >= 0 && index < matchModelCount ? matchModels[index].name : nullptr;
}

void AssetLoadTitleLogo(void) {
    TexTitleLogo = GWTexLoad("KZ-logo");
    // At most two billboards get a texture, however many the layout has. AssetFreeTitleLogo works
    // out the same count again, so billboardCount must not change between the two calls.
    RwInt32 count = AdLayout.billboardCount < 2 ? AdLayout.billboardCount : 2;
    for (RwInt32 i = 0; i < count; i++) {
        RwChar name[] = "BB0000";
        DataPutDigits(name + 2, AdLayout.billboards[i].picture, 4);
        AdLayout.billboards[i].texture = GWTexLoad(name);
    }
}

void AssetFreeTitleLogo(void) {
    destroyTexture(&TexTitleLogo);
    RwInt32 count = AdLayout.billboardCount < 2 ? AdLayout.billboardCount : 2;
    for (RwInt32 i = 0; i < count; i++) destroyTexture(&AdLayout.billboards[i].texture);
}

RwReal AssetLoadCourt(void) {
    // The caller repeats the call until it gets 0.0. The result is the share still to do: about
    // 0.8, 0.6, 0.4 and 0.2 after steps 0 to 3, then 0.0 from the last one.
    switch (courtStep) {
    case 0:
        // The court number is read in this step only, so a later change does not affect a load
        // under way. If it does not fit two digits, the steps still run but each court model
        // handle becomes -1.
        courtFits = DataPutDigits(courtDigits, CourtParams.courtNumber, 2) == TRUE;
        for (RwInt32 i = 0; i < 3; i++) MdlNet[i] = loadCourtModel("models\\C01NET01.dff", i + 1, 1);
        break;
    case 1:
        for (RwInt32 i = 0; i < 11; i++) MdlCourtDeco[i] = loadCourtModel("models\\C01_CD01.dff", i + 1, 2);
        break;
    case 2:
        MdlBonusChar = loadCourtModel("models\\C01BNS01.dff", 1, 1);
        CourtBonusClump = nullptr;
        // Only a loaded model has a clump to animate. Otherwise CourtBonusClump stays null and
        // AssetFreeCourt skips the removal.
        if (MdlBonusChar >= 0) CourtBonusClump = GWAnimClumpInit(GWModelGetClump(MdlBonusChar), "CABINBOY.DFF", 1);
        break;
    case 3:
        for (RwInt32 i = 0; i < 12; i++) MdlCourtCnn[i] = loadCourtModel("models\\C01cnn01.DFF", i + 1, 2);
        break;
    default:
        MdlCourtWorld = loadCourtModel("models\\C02Court.bsp", 0, 0);
        // Follows the loading of the world, because the new camera is added to the current world.
        replaceCourtCamera(60.0f, 85.0f, -35.0f);
        GW2DSetCamera();
        courtStep = 0;
        return 0.0f;
    }
    courtStep++;
    return 1.0f - 0.2f * (RwReal)courtStep;
}

void AssetFreeCourt(void) {
    for (GWModelId &net : MdlNet) UtilDestroyClump(&net);
    for (GWModelId &deco : MdlCourtDeco) UtilDestroyClump(&deco);
    // The animation is removed while its model still exists, since the clump was taken from
    // MdlBonusChar, which goes next.
    if (CourtBonusClump != nullptr) {
        GWAnimClumpRemove(CourtBonusClump);
        CourtBonusClump = nullptr;
    }
    UtilDestroyClump(&MdlBonusChar);
    for (GWModelId &piece : MdlCourtCnn) UtilDestroyClump(&piece);
    MdlCourtWorld = GWModelLoad("models\\blank.bsp");
    GWCamId before = CourtCamera;
    replaceCourtCamera(0.0f, 80.0f, 0.0f);
    // An unchanged handle is taken to mean that no new camera was made; the previous one then
    // keeps its view window.
    if (CourtCamera != before) GWCamSetViewWindow(CourtCamera, 0.4f);
    GW2DSetCamera();
}

RwUInt32 AssetLoadCharacterModels(void) {
    for (RwInt32 p = 0; p < 2; p++) {
        PlayerRecordType &player = PlayerRecord[p];
        RwChar digits[4] = "000";
        if (!DataPutDigits(digits, player.charId, 3)) {
            // No name fits an id of more than three digits: nothing loads.
            player.specialModel = -1;
            for (GWModelId &m : player.trailModels) m = -1;
            for (GWModelId &m : player.impactModels) m = -1;
            MdlPlayerSet[p][0] = -1;
            player.faceTexture = -1;
            continue;
        }
        player.specialModel = loadCharacterModel(digits, "SM01");
        for (RwInt32 i = 0; i < 8; i++) {
            RwChar part[16];
            // Files count from 1 and slots from 0: character 123 gets P123ST01.dff in slot 0 and
            // P123ST08.dff in slot 7.
            std::snprintf(part, sizeof part, "ST%02d", (int)(i + 1));
            player.trailModels[i] = loadCharacterModel(digits, part);
        }
        for (RwInt32 i = 0; i < 8; i++) {
            RwChar part[16];
            std::snprintf(part, sizeof part, "SE%02d", (int)(i + 1));
            player.impactModels[i] = loadCharacterModel(digits, part);
        }
        MdlPlayerSet[p][0] = loadCharacterModel(digits, "IG");
        RwChar face[] = "P000FECC";
        // Copies the three digits without their terminator, so the rest of the name survives:
        // character 123 gives P123FECC.
        std::memcpy(face + 1, digits, 3);
        player.faceTexture = GWTexLoad(face);
    }
    // The result is 1 even when an id did not fit or a load failed, so callers have to look at the
    // handles.
    return 1;
}

void AssetFreeCharacterModels(void) {
    for (RwInt32 p = 0; p < 2; p++) {
        PlayerRecordType &player = PlayerRecord[p];
        // Covers the handles that AssetLoadCharacterModels sets. Slots 1 and 2 of MdlPlayerSet are
        // left to AssetFreeMatchModels.
        UtilDestroyClump(&player.specialModel);
        for (GWModelId &m : player.trailModels) UtilDestroyClump(&m);
        for (GWModelId &m : player.impactModels) UtilDestroyClump(&m);
        UtilDestroyClump(&MdlPlayerSet[p][0]);
        destroyTexture(&player.faceTexture);
    }
}
