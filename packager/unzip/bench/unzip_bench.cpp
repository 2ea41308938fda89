// Inflate and CRC-32 throughput of the engine against zlib and libdeflate in
// the same program, on archives that Debian's zip makes at levels 1, 6 and 9
// from files every build machine has: the tree's sources and the system's
// headers, this build's binaries and the system's programs. libdeflate is a
// yardstick here only.
//
// Benchmarks are named Kind/archive/coder; scripts/bench prints each
// coder's throughput against the engine's from these names.
#include <benchmark/benchmark.h>
#include <zlib.h>

#ifdef KZ_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "method_encoders.h"
#include "unzip_archive.h"
#include "unzip_methods.h"
#include "zip_builder.h"

namespace {

namespace fs = std::filesystem;

// One deflated member of an archive.
struct Member {
    // Points into the owning Archive's bytes, so that buffer must neither change nor move while
    // the member is in use.
    const uint8_t *packed;
    size_t packedSize;
    size_t size;
    // Taken from the central directory; inflateArchive checks each coder's output against it.
    uint32_t crc;
};

struct Archive {
    std::string name;  // e.g. "sources-zip6"
    Bytes bytes;
    std::vector<Member> members;
    size_t plainSize = 0;
    // Size of the biggest member, so that one output buffer can serve them all.
    size_t largest = 0;
};

// The deflated members, found through the central directory.
bool findMembers(Archive *a) {
    const Bytes &b = a->bytes;
    if (b.size() < 22) return false;
    // The end record is at least 22 bytes long and may be followed by a comment, so the search
    // runs backwards from the last place it could start.
    size_t end = b.size() - 22;
    while (end > 0 && UnzipGet32(&b[end]) != 0x06054b50u) --end;
    // The loop also stops at offset 0 without having tested it, hence the second look at the
    // signature.
    if (UnzipGet32(&b[end]) != 0x06054b50u) return false;
    size_t count = UnzipGet16(&b[end + 10]);
    size_t at = UnzipGet32(&b[end + 16]);
    for (size_t i = 0; i < count; ++i) {
        if (at + 46 > b.size() || UnzipGet32(&b[at]) != 0x02014b50u) return false;
        unsigned method = UnzipGet16(&b[at + 10]);
        // The sizes and CRC come from the central directory, since a local header may hold zeros
        // when the values follow the data.
        Member m{nullptr, UnzipGet32(&b[at + 20]), UnzipGet32(&b[at + 24]), UnzipGet32(&b[at + 16])};
        size_t local = UnzipGet32(&b[at + 42]);
        // Moves on before the method is tested, so members that are not deflated are stepped over
        // too. A 10-character name without extra field or comment advances 56 bytes.
        at += 46 + UnzipGet16(&b[at + 28]) + UnzipGet16(&b[at + 30]) + UnzipGet16(&b[at + 32]);
        if (method != 8) continue;
        if (local + 30 > b.size()) return false;
        // The lengths are read again from the local header because its extra field may differ from
        // the central one.
        size_t data = local + 30 + UnzipGet16(&b[local + 26]) + UnzipGet16(&b[local + 28]);
        if (data + m.packedSize > b.size()) return false;
        m.packed = &b[data];
        a->members.push_back(m);
        a->plainSize += m.size;
        a->largest = std::max(a->largest, m.size);
    }
    return !a->members.empty();
}

// Regular files under the roots, in order, skipping folders named in skip,
// until total bytes are reached; binariesOnly keeps executables and static
// libraries. Answers absolute names.
std::vector<std::string> pickFiles(std::initializer_list<fs::path> roots, std::initializer_list<const char *> skip,
                                   bool binariesOnly, uintmax_t total) {
    std::vector<std::string> picked;
    uintmax_t sum = 0;
    for (const fs::path &root : roots) {
        std::vector<std::string> names;
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            std::string leaf = it->path().filename().string();
            if (it->is_directory() &&
                std::find_if(skip.begin(), skip.end(), [&](const char *s) { return leaf == s; }) != skip.end()) {
                // Keeps the walk from entering the folder, so nothing beneath it is looked at.
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_symlink() || !it->is_regular_file() || leaf.find('\'') != std::string::npos) continue;
            if (binariesOnly) {
                bool exec = (it->status().permissions() & fs::perms::owner_exec) != fs::perms::none;
                if (!exec && it->path().extension() != ".a") continue;
            }
            names.push_back(fs::absolute(it->path()).string());
        }
        // Directory order is unspecified; sorting makes the same tree give the same choice of
        // files.
        std::sort(names.begin(), names.end());
        for (const std::string &n : names) {
            uintmax_t size = fs::file_size(n, ec);
            // A file that would overshoot is passed over without ending the search, so smaller
            // ones can still fill the rest. With total 100 and sum 90, a file of 20 is skipped and
            // a later one of 10 is taken. The sum runs on across the roots, so the first root has
            // first claim.
            if (ec || size == 0 || sum + size > total) continue;
            picked.push_back(n);
            sum += size;
        }
    }
    return picked;
}

// Zips files (absolute names) at level with Debian's zip.
bool zipFiles(const std::vector<std::string> &files, int level, const std::string &out) {
    std::string list = out + ".list";
    FILE *f = std::fopen(list.c_str(), "w");
    if (f == nullptr) return false;
    // Drops the leading slash, because zip is run from the root folder: "/usr/include/zlib.h" is
    // listed as "usr/include/zlib.h". For the same reason out must be an absolute path.
    for (const std::string &n : files) std::fprintf(f, "%s\n", n.c_str() + 1);
    std::fclose(f);
    std::string cmd = "cd / && zip -q -X -" + std::to_string(level) + " '" + out + "' -@ < '" + list + "'";
    int rc = std::system(cmd.c_str());
    fs::remove(list);
    return rc == 0;
}

// Built once, on the first call, and constant from then on, so the registered benchmarks can keep
// pointers to its elements.
const std::vector<Archive> &archives() {
    static const std::vector<Archive> all = [] {
        std::vector<Archive> made;
        std::string folder = ZipTestFolder();
        // The tree's sources and the system's headers; this build's
        // binaries and the system's programs.
        struct Set {
            const char *name;
            std::vector<std::string> files;
        } sets[] = {
            {"sources", pickFiles({KZ_TREE_DIR, "/usr/include"}, {".git", "build"}, false, uintmax_t{16} << 20)},
            {"binaries", pickFiles({KZ_BUILD_DIR, "/usr/bin"}, {"CMakeFiles"}, true, uintmax_t{24} << 20)},
        };
        for (const Set &s : sets) {
            const std::vector<std::string> &files = s.files;
            for (int level : {1, 6, 9}) {
                Archive a;
                a.name = std::string(s.name) + "-zip" + std::to_string(level);
                std::string path = folder + "/" + a.name + ".zip";
                if (files.empty() || !zipFiles(files, level, path)) {
                    std::fprintf(stderr, "could not zip %s\n", a.name.c_str());
                    continue;
                }
                std::string bytes = ZipReadFile(path);
                a.bytes.assign(bytes.begin(), bytes.end());
                // Must follow the assignment above, because the members found point into a.bytes.
                // The later move into the list relies on that buffer staying where it is.
                if (!findMembers(&a)) {
                    std::fprintf(stderr, "no deflated members in %s\n", a.name.c_str());
                    continue;
                }
                made.push_back(std::move(a));
            }
        }
        ZipTestFolderRemove(folder);
        return made;
    }();
    return all;
}

struct CopySink {
    uint8_t *dst;
    size_t pos;
    size_t cap;
};

int copyWrite(void *user, const uint8_t *data, size_t count) {
    auto *s = static_cast<CopySink *>(user);
    // pos never exceeds cap, so the subtraction cannot wrap, as pos + count could. With cap 10 and
    // pos 8, a count of 3 is refused and nothing is copied.
    if (count > s->cap - s->pos) return 1;
    std::memcpy(s->dst + s->pos, data, count);
    s->pos += count;
    return 0;
}

// Each decoder inflates one member into out (m.size bytes) and answers
// false when it fails or the size differs.
using Decode = bool (*)(const Member &m, uint8_t *out);

bool decodeOurs(const Member &m, uint8_t *out) {
    // The work area is kept between calls, so its allocation is not timed for each member; two
    // decodes must not run at once.
    static auto work = std::make_unique<UnzipMethodWork>();
    UnzipInput in;
    UnzipInputFromMemory(&in, m.packed, m.packedSize);
    CopySink cs{out, 0, m.size};
    UnzipSink sink{copyWrite, &cs};
    return UnzipInflate(&in, &sink, work.get()) == 0 && cs.pos == m.size;
}

bool decodeZlib(const Member &m, uint8_t *out) {
    z_stream z{};
    // Negative window bits mean raw deflate with a 32 KB window, as ZIP members have no zlib
    // header. The state is set up and freed for every member, so that cost is part of the time
    // measured.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef *>(m.packed);
    z.avail_in = static_cast<uInt>(m.packedSize);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(m.size);
    bool ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == m.size;
    inflateEnd(&z);
    return ok;
}

#ifdef KZ_HAVE_LIBDEFLATE
bool decodeLibdeflate(const Member &m, uint8_t *out) {
    static libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    size_t got = 0;
    // When given a place for the output size, libdeflate reports success even for short output, so
    // the size has to be compared as well.
    return libdeflate_deflate_decompress(d, m.packed, m.packedSize, out, m.size, &got) == LIBDEFLATE_SUCCESS &&
           got == m.size;
}
#endif

void inflateArchive(benchmark::State &state, const Archive *a, Decode decode) {
    Bytes out(a->largest + 1);
    // One untimed pass checks size and CRC of every member, so a wrong coder gets an error instead
    // of a speed. The timed loop can then ignore the results.
    for (const Member &m : a->members)
        if (!decode(m, out.data()) || crc32(0, out.data(), static_cast<uInt>(m.size)) != m.crc) {
            state.SkipWithError("wrong output");
            return;
        }
    for (auto _ : state) {
        for (const Member &m : a->members) decode(m, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts plain bytes, not packed ones, so archives of different levels can be
    // compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a->plainSize));
}

// The plain bytes of every member of an archive, one after another.
const Bytes &plainOf(const Archive &a) {
    // Owns the buffers until the program ends, since the benchmarks keep pointers to them. Each is
    // allocated separately, so growth of the list moves none of them.
    static std::vector<std::unique_ptr<Bytes>> kept;
    auto *p = new Bytes(a.plainSize);
    size_t at = 0;
    for (const Member &m : a.members) {
        decodeZlib(m, p->data() + at);
        at += m.size;
    }
    kept.emplace_back(p);
    return *p;
}

using Crc = uint32_t (*)(const Bytes &data);

// UnzipCrcUpdate works on the bare register, so the starting ones and the final inversion are
// supplied here; zlib's crc32 does both itself.
uint32_t crcOurs(const Bytes &d) { return ~UnzipCrcUpdate(0xFFFFFFFFu, d.data(), d.size()); }
uint32_t crcZlib(const Bytes &d) { return static_cast<uint32_t>(crc32(0, d.data(), static_cast<uInt>(d.size()))); }
#ifdef KZ_HAVE_LIBDEFLATE
uint32_t crcLibdeflate(const Bytes &d) { return libdeflate_crc32(0, d.data(), d.size()); }
#endif

void crcBytes(benchmark::State &state, const Bytes *data, Crc crc) {
    // zlib is the reference, checked once before the timing starts.
    if (crc(*data) != crcZlib(*data)) {
        state.SkipWithError("wrong CRC");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(crc(*data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->size()));
}

struct Coder {
    const char *name;
    Decode decode;
    Crc crc;
};

// Must stand before kRegistered, whose initializer walks this table while the program is still
// starting up.
const Coder kCoders[] = {
    {"ours", decodeOurs, crcOurs},
    {"zlib", decodeZlib, crcZlib},
#ifdef KZ_HAVE_LIBDEFLATE
    {"libdeflate", decodeLibdeflate, crcLibdeflate},
#endif
};

// Registered at start-up, once the archives exist.
const int kRegistered = [] {
    for (const Archive &a : archives()) {
        for (const Coder &c : kCoders)
            benchmark::RegisterBenchmark(("Inflate/" + a.name + "/" + c.name).c_str(), inflateArchive, &a, c.decode)
                ->Unit(benchmark::kMillisecond);
        // CRC-32 runs over the plain bytes of each set once (level 6).
        if (a.name.find("-zip6") == std::string::npos) continue;
        // The levels differ only in packing and the plain bytes are the same, so one level is
        // enough for the CRC runs.
        const Bytes *plain = &plainOf(a);
        // Cuts the name at the first hyphen: "sources-zip6" becomes "sources".
        std::string set = a.name.substr(0, a.name.find('-'));
        for (const Coder &c : kCoders)
            benchmark::RegisterBenchmark(("Crc32/" + set + "/" + c.name).c_str(), crcBytes, plain, c.crc)
                ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
