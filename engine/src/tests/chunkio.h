// Stored reals and the fixture of the suites of the stored chunks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mathtest.h"
#include "streamtest.h"

namespace kztest {

// A stored 32-bit real.
inline std::string StoredReal(RwReal value) {
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return StoredWord(bits);
}

// Fixture: error, stream and the math and frame modules open.
class ChunkStreamTest : public CoreTest {
protected:
    void RegisterModules(TestEngine &engine) override {
        offsets_ = RegisterMathModules(engine);
        ASSERT_GE(engine.RegisterModule(rwSTREAMGLOBALSSIZE, rwID_STREAMMODULE,
                                        _rwStreamModuleOpen, _rwStreamModuleClose),
                  0);
    }
    MathModuleOffsets offsets_;
};

}  // namespace kztest
