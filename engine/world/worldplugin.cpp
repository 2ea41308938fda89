// The world plugin's attach: its engine modules in the order they open.
#include "rpcollision.h"
#include "rppick.h"
#include "rpworldstream.h"
#include "worldobj.h"

namespace {

struct rpWorldModuleEntry {
    RwInt32 globalsSize;
    RwInt32 pluginID;
    RwEngineModuleFn open;
    RwEngineModuleFn close;
};

// Each module sizes its free lists when it opens, so the scene object
// modules come before the worlds whose sectors their objects are tied to.
const rpWorldModuleEntry worldPluginModules[] = {
    {rpMATERIALGLOBALSSIZE, rpMATERIALMODULEID, _rpMaterialOpen, _rpMaterialClose},
    {rpMESHGLOBALSSIZE, rpMESHMODULEID, _rpMeshOpen, _rpMeshClose},
    {rpGEOMETRYGLOBALSSIZE, rpGEOMETRYMODULEID, _rpGeometryOpen, _rpGeometryClose},
    {rpCLUMPGLOBALSSIZE, rpCLUMPMODULEID, _rpClumpOpen, _rpClumpClose},
    {rpLIGHTGLOBALSSIZE, rpLIGHTMODULEID, _rpLightOpen, _rpLightClose},
    {0, rpCOLLISIONMODULEID, _rpCollisionOpen, _rpCollisionClose},
    {0, rpPICKMODULEID, _rpPickOpen, _rpPickClose},
    {0, rpSECTORMODULEID, _rpSectorOpen, _rpSectorClose},
    {rpWORLDGLOBALSSIZE, rpWORLDMODULEID, _rpWorldOpen, _rpWorldClose},
    {0, rpBINWORLDMODULEID, _rpBinaryWorldOpen, _rpBinaryWorldClose},
};

}  // namespace

RwBool _rpWorldPluginAttachWith(RpWorldModuleRegisterFn registerModule) {
    RWAPIFUNCTION();
    // Every module is tried, so that one failure reports itself and the
    // rest still register.
    RwInt32 combined = 0;
    for (const rpWorldModuleEntry &m : worldPluginModules) {
        combined |= registerModule(m.globalsSize, m.pluginID, m.open, m.close);
    }
    if (combined < 0) return FALSE;
    return rpWorldObjRegisterExtensions();
}

RwBool RpWorldPluginAttach(void) {
    RWAPIFUNCTION();
    return _rpWorldPluginAttachWith(RwEngineRegisterPlugin);
}
