// Memory streams over test bytes, for the suites of the stored chunks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mathtest.h"
#include "streamtest.h"

namespace kztest {

// A read stream over a copy of `bytes`, which lives as long as the helper.
class MemoryReader {
public:
    explicit MemoryReader(const std::string &bytes)
        : bytes_(bytes), block_{(RwUInt8 *)bytes_.data(), (RwUInt32)bytes_.size()} {
        stream_ = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block_);
    }
    ~MemoryReader() {
        if (stream_ != nullptr) RwStreamClose(stream_, nullptr);
    }
    MemoryReader(const MemoryReader &) = delete;
    MemoryReader &operator=(const MemoryReader &) = delete;

    RwStream *Stream() const { return stream_; }
    // Bytes consumed so far.
    RwUInt32 Position() const { return stream_->variant.memory.position; }

private:
    std::string bytes_;
    RwMemoryBlock block_;
    RwStream *stream_ = nullptr;
};

// A write stream into memory; Bytes() closes it and returns what it holds.
class MemoryWriter {
public:
    MemoryWriter() { stream_ = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr); }
    ~MemoryWriter() { Bytes(); }
    MemoryWriter(const MemoryWriter &) = delete;
    MemoryWriter &operator=(const MemoryWriter &) = delete;

    RwStream *Stream() const { return stream_; }
    std::string Bytes() {
        if (stream_ == nullptr) return bytes_;
        RwMemoryBlock result = {nullptr, 0};
        RwStreamClose(stream_, &result);
        stream_ = nullptr;
        bytes_.assign((const char *)result.start, result.length);
        if (result.start != nullptr) RwFree(result.start);
        return bytes_;
    }

private:
    RwStream *stream_ = nullptr;
    std::string bytes_;
};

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
