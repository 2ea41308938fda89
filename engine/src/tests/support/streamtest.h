// Test helpers for streams and chunks: a fixture with the stream module
// open, builders of stored chunk bytes, and read and write streams over
// test bytes in memory and in files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coretest.h"
#include "rwchunk.h"
#include "rwstream.h"

namespace kztest {

// CoreTest with the stream module registered and open.
class StreamTest : public CoreTest {
protected:
    void RegisterModules(TestEngine &engine) override {
        ASSERT_GE(engine.RegisterModule(rwSTREAMGLOBALSSIZE, rwID_STREAMMODULE,
                                        _rwStreamModuleOpen, _rwStreamModuleClose),
                  0);
    }
};

// A little-endian 32-bit word as stored bytes.
inline std::string StoredWord(RwUInt32 value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = (char)(RwUInt8)(value >> (8 * i));
    return bytes;
}

// A stored chunk header.
inline std::string ChunkHeader(RwUInt32 type, RwUInt32 length,
                               RwUInt32 version = rwLIBRARYCURRENTVERSION) {
    return StoredWord(type) + StoredWord(length) + StoredWord(version);
}

// A whole chunk: header with the body's length, then the body.
inline std::string Chunk(RwUInt32 type, const std::string &body,
                         RwUInt32 version = rwLIBRARYCURRENTVERSION) {
    return ChunkHeader(type, (RwUInt32)body.size(), version) + body;
}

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

// The two ways a reader meets stored bytes: a memory block, and a file
// opened by name through the current file table.
enum class StreamKind { memory, file };
inline const StreamKind kStreamKinds[] = {StreamKind::memory, StreamKind::file};
inline const char *StreamKindName(StreamKind kind) {
    return kind == StreamKind::memory ? "memory stream" : "file stream";
}

// A read stream of `kind` over a copy of `bytes`. The file kind writes the
// bytes to a file of its own through the current file table and removes it
// again when done. Stream() is null when the stream cannot be opened.
class KindReader {
public:
    KindReader(StreamKind kind, const std::string &bytes) : bytes_(bytes) {
        if (kind == StreamKind::memory) {
            block_ = {(RwUInt8 *)bytes_.data(), (RwUInt32)bytes_.size()};
            stream_ = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block_);
            return;
        }
        static int serial = 0;
        name_ = "kindreader" + std::to_string(++serial) + ".bin";
        RwOsFileInterface &files = RWSRCGLOBAL(fileInterface);
        void *file = files.rwfopen(name_.c_str(), "wb");
        if (file == nullptr) return;
        bool written = bytes_.empty() || files.rwfwrite(bytes_.data(), 1, bytes_.size(), file) ==
                                             bytes_.size();
        if (files.rwfclose(file) == 0 && written) {
            stream_ = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name_.c_str());
        }
    }
    ~KindReader() {
        if (stream_ != nullptr) RwStreamClose(stream_, nullptr);
        if (!name_.empty()) std::remove(name_.c_str());
    }
    KindReader(const KindReader &) = delete;
    KindReader &operator=(const KindReader &) = delete;

    RwStream *Stream() const { return stream_; }

private:
    std::string bytes_;
    std::string name_;
    RwMemoryBlock block_ = {nullptr, 0};
    RwStream *stream_ = nullptr;
};

// Watches the current file table's writes and seeks for its lifetime:
// keeps the size of every write and the offset of every seek. With
// `narrowSeeks` the seek's offset is 32 bits wide, as the runtime's is on
// Windows (offsets of 2^31 and more arrive negative), and after
// `maxSeeks` seeks it fails them all, so that a search that seeks back for
// ever ends its test instead of hanging it.
class FileTrace {
public:
    explicit FileTrace(bool narrowSeeks, size_t maxSeeks = 64)
        : narrowSeeks_(narrowSeeks), maxSeeks_(maxSeeks) {
        active = this;
        saved_ = RWSRCGLOBAL(fileInterface);
        RWSRCGLOBAL(fileInterface).rwfseek = Seek;
        RWSRCGLOBAL(fileInterface).rwfwrite = Write;
    }
    ~FileTrace() {
        RWSRCGLOBAL(fileInterface) = saved_;
        active = nullptr;
    }
    FileTrace(const FileTrace &) = delete;
    FileTrace &operator=(const FileTrace &) = delete;

    std::vector<size_t> writes;  // bytes of each write
    std::vector<long> seeks;     // offsets as the seek received them

private:
    static int Seek(void *file, long offset, int origin) {
        if (active->narrowSeeks_) offset = (long)(int32_t)(uint32_t)(unsigned long)offset;
        active->seeks.push_back(offset);
        if (active->seeks.size() > active->maxSeeks_) return -1;
        return active->saved_.rwfseek(file, offset, origin);
    }
    static size_t Write(const void *buffer, size_t size, size_t count, void *file) {
        active->writes.push_back(size * count);
        return active->saved_.rwfwrite(buffer, size, count, file);
    }
    static inline FileTrace *active = nullptr;
    RwOsFileInterface saved_;
    bool narrowSeeks_;
    size_t maxSeeks_;
};

}  // namespace kztest
