// Allocation failures swept through a reader: the 1st, 2nd, ... allocation
// fails in turn until the read succeeds, and every failed read must leave
// an error, no block behind and its stream usable.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rwcore.h"
#include "streamtest.h"

namespace kztest {

// Replaces the current instance's memory table for its lifetime with one
// that fails the `failAt`th allocation from now on (malloc, realloc and
// calloc count; 0: none fails) and keeps the blocks it hands out that are
// not freed yet. Blocks may cross: it frees through the runtime allocator,
// as the default table does.
class LeakWatchingFailures {
public:
    explicit LeakWatchingFailures(long failAt);
    ~LeakWatchingFailures();
    LeakWatchingFailures(const LeakWatchingFailures &) = delete;
    LeakWatchingFailures &operator=(const LeakWatchingFailures &) = delete;

    // Blocks allocated through the table and not freed.
    long Outstanding() const;
    // TRUE once the failing allocation was asked for.
    bool Failed() const;

private:
    RwOsMemoryInterface saved_;
};

// Reads `bytes` through a stream of `kind` with `read` (stream -> object or
// null), failing each allocation in turn until a read succeeds; `destroy`
// releases what a read made. A first read, before any failure, lets the
// engine's pools and scratch buffers grow to what the read needs, so that
// any block a failed read leaves behind is a leak. Every failed read must
// leave an error set, no block outstanding, and the rest of the stream
// readable: what it still delivers is the end of `bytes`. Returns the
// number of failures swept.
template <typename Read, typename Destroy>
long SweepAllocationFailures(const std::string &bytes, StreamKind kind, Read read,
                             Destroy destroy) {
    {
        KindReader in(kind, bytes);
        auto *made = read(in.Stream());
        EXPECT_NE(made, nullptr) << "the bytes do not read without failures";
        if (made == nullptr) return 0;
        destroy(made);
    }
    RwError error;
    RwErrorGet(&error);
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails, " + StreamKindName(kind));
        KindReader in(kind, bytes);
        RwStream *stream = in.Stream();
        EXPECT_NE(stream, nullptr);
        if (stream == nullptr) return failAt;
        decltype(read(stream)) made;
        long outstanding = 0;
        bool failed = false;
        {
            LeakWatchingFailures watch(failAt);
            made = read(stream);
            outstanding = watch.Outstanding();
            failed = watch.Failed();
        }
        if (made != nullptr) {
            destroy(made);
            RwErrorGet(&error);
            return failAt - 1;
        }
        EXPECT_TRUE(failed) << "a read failed without a failed allocation";
        RwErrorGet(&error);
        EXPECT_NE(error.errorCode, E_RW_NOERROR);
        EXPECT_EQ(outstanding, 0);
        std::string rest;
        char buffer[4096];
        for (RwUInt32 got; (got = RwStreamRead(stream, buffer, sizeof buffer)) > 0;) {
            rest.append(buffer, got);
        }
        RwErrorGet(&error);
        EXPECT_TRUE(rest.size() <= bytes.size() &&
                    rest == bytes.substr(bytes.size() - rest.size()))
            << "the stream no longer delivers the file's own bytes";
        if (!failed || failAt > 100000) return failAt;
    }
}

}  // namespace kztest
