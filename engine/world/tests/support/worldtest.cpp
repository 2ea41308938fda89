/*
 * Brings the engine up with a chosen list of world modules, leaving a gap between their
 * registration and the engine's opening in which a fixture can register plugins.
 */
#include "worldtest.h"

namespace kztest {

const WorldModule worldMaterialModule = {rpMATERIALGLOBALSSIZE, rpMATERIALMODULEID,
                                         _rpMaterialOpen, _rpMaterialClose};
const WorldModule worldMeshModule = {rpMESHGLOBALSSIZE, rpMESHMODULEID, _rpMeshOpen, _rpMeshClose};

RwTexture *ReadAnyTextureButMissing(const RwChar *name, const RwChar *) {
    return std::string(name) == "missing" ? nullptr : MakeTexture(name);
}

bool WorldEngine::Up(const std::vector<WorldModule> &modules, bool (*registerPlugins)(void *),
                     void *data) {
    if (!engine_.Init()) return false;
    for (const WorldModule &m : modules) {
        // A negative result means the registration was refused, and the start stops there.
        if (RwEngineRegisterPlugin(m.globalsSize, m.pluginID, m.open, m.close) < 0) return false;
    }
    if (registerPlugins != nullptr && !registerPlugins(data)) return false;
    return engine_.Open() && engine_.Start();
}

void WorldTest::SetUp() {
    // A lambda without captures converts to the plain function pointer Up takes, so the fixture
    // travels as the data pointer.
    ASSERT_TRUE(engine_.Up(
        Modules(), [](void *fixture) { return ((WorldTest *)fixture)->RegisterPlugins(); }, this));
}

RwError WorldTest::TakeError() {
    RwError error;
    RwErrorGet(&error);
    return error;
}

}  // namespace kztest
