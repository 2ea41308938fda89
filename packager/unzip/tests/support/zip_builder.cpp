/*
 * Builds zip archives in memory and gives tests a temporary folder and plain file access to keep
 * them in. ZipBuild appends to one byte vector in archive order: local headers with their data,
 * the central directory, then the optional end record and the tail. Offsets are the vector's size
 * at the moment of writing, so bytes may only be added at the end. Values from the member and the
 * layout go out as given, even when they contradict the data.
 */
#include "zip_builder.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>

void ZipPut16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)((v >> 8) & 0xFF));
}

// Low half first: 0x04034B50 comes out as the bytes 50 4B 03 04.
void ZipPut32(std::vector<uint8_t> &out, uint32_t v) {
    ZipPut16(out, v & 0xFFFF);
    ZipPut16(out, v >> 16);
}

namespace {

// Fields that local and central headers share: flags to name length.
void putCommon(std::vector<uint8_t> &out, const ZipMember &m) {
    uint32_t crc = (uint32_t)crc32(0L, reinterpret_cast<const Bytef *>(m.data.data()), (uInt)m.data.size());
    ZipPut16(out, m.flags);
    ZipPut16(out, m.method);
    ZipPut16(out, m.time);
    ZipPut16(out, m.date);
    ZipPut32(out, crc);
    // Compressed and uncompressed size are equal because the data is copied in as it is, even when
    // method names a compression.
    ZipPut32(out, (uint32_t)m.data.size());
    ZipPut32(out, (uint32_t)m.data.size());
    ZipPut16(out, (unsigned)m.name.size());
}

void putText(std::vector<uint8_t> &out, const std::string &s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

std::vector<uint8_t> ZipBuild(const std::vector<ZipMember> &members, const ZipLayout &layout) {
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    for (const ZipMember &m : members) {
        offsets.push_back((uint32_t)out.size());
        ZipPut32(out, 0x04034B50);
        ZipPut16(out, 20);
        putCommon(out, m);
        // The local header states no extra field; m.extra and m.comment go into the central
        // directory only.
        ZipPut16(out, 0);
        putText(out, m.name);
        putText(out, m.data);
    }
    uint32_t dirStart = (uint32_t)out.size();
    for (size_t i = 0; i < members.size(); ++i) {
        const ZipMember &m = members[i];
        ZipPut32(out, 0x02014B50);
        ZipPut16(out, 20);
        ZipPut16(out, 20);
        putCommon(out, m);
        ZipPut16(out, (unsigned)m.extra.size());
        ZipPut16(out, (unsigned)m.comment.size());
        ZipPut16(out, m.diskStart);
        ZipPut16(out, 0);
        ZipPut32(out, m.externalAttr);
        ZipPut32(out, offsets[i]);
        putText(out, m.name);
        putText(out, m.extra);
        putText(out, m.comment);
    }
    // Must be taken before the end record is appended, or the record would count itself as
    // directory.
    uint32_t dirSize = (uint32_t)out.size() - dirStart;
    if (layout.endRecord) {
        int n = (int)members.size();
        ZipPut32(out, 0x06054B50);
        ZipPut16(out, (unsigned)layout.thisDisk);
        ZipPut16(out, (unsigned)layout.startDisk);
        // Only a negative value means the real count, so a test can state a false 0.
        ZipPut16(out, (unsigned)(layout.entriesHere >= 0 ? layout.entriesHere : n));
        ZipPut16(out, (unsigned)(layout.totalEntries >= 0 ? layout.totalEntries : n));
        ZipPut32(out, dirSize);
        ZipPut32(out, dirStart);
        ZipPut16(out, (unsigned)(layout.commentLength >= 0 ? layout.commentLength : (int)layout.comment.size()));
        putText(out, layout.comment);
    }
    putText(out, layout.tail);
    return out;
}

std::string ZipTestFolder() {
    static std::mt19937 rng(std::random_device{}());
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        std::filesystem::path p = base / ("tzunzip-" + std::to_string(rng()));
        // An existing folder answers false and another number is drawn; a real failure, such as a
        // missing parent, throws and so ends the loop.
        if (std::filesystem::create_directory(p)) return p.string();
    }
}

void ZipTestFolderRemove(const std::string &folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

bool ZipWriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

std::string ZipReadFile(const std::string &path) {
    std::string s;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

