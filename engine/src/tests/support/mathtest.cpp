/*
 * Registers four modules with a test engine in a fixed order and collects the offsets it hands
 * back. It also prepares frame objects whose sync callback counts its calls and, when a log is
 * given, records the object there, so that a test can check how often and in what order objects
 * were synced.
 */
#include "mathtest.h"

#include <cstring>

namespace kztest {

namespace {
RwObjectHasFrame *countSync(RwObjectHasFrame *object) {
    // This cast relies on `header` being the first member of TestFrameObject, so that both share
    // one address.
    TestFrameObject *test = (TestFrameObject *)object;
    test->syncs++;
    if (test->log != nullptr) test->log->push_back(test);
    return object;
}
}  // namespace

MathModuleOffsets RegisterMathModules(TestEngine &engine) {
    MathModuleOffsets offsets;
    offsets.vector = engine.RegisterModule(rwVECTORGLOBALSSIZE, rwID_VECTORMODULE, _rwVectorOpen,
                                           _rwVectorClose);
    offsets.colour = engine.RegisterModule(rwCOLORGLOBALSSIZE, rwID_COLORMODULE, _rwColorOpen,
                                           _rwColorClose);
    offsets.matrix = engine.RegisterModule(rwMATRIXGLOBALSSIZE, rwID_MATRIXMODULE, _rwMatrixOpen,
                                           _rwMatrixClose);
    offsets.frame = engine.RegisterModule(rwFRAMEGLOBALSSIZE, rwID_FRAMEMODULE, _rwFrameOpen,
                                          _rwFrameClose);
    return offsets;
}

void InitTestFrameObject(TestFrameObject *object, std::vector<TestFrameObject *> *log) {
    std::memset(&object->header, 0, sizeof object->header);
    object->header.sync = countSync;
    object->syncs = 0;
    object->log = log;
}

RwUInt32 RealBits(RwReal value) {
    RwUInt32 bits;
    // Bits tell apart what == does not: 0.0f gives 0, -0.0f gives 0x80000000.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace kztest
