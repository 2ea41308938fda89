// Decompression methods, Huffman tables, CRC-32 and the traditional
// decryption, against zlib where zlib has the method and against the
// test-only encoders where it has not.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "method_encoders.h"
#include "unzip_bits.h"
#include "unzip_methods.h"

namespace {

// Checks the decompression code from the bottom up. CRC, key and Huffman functions are called
// directly, while whole methods run through RunMethod, which takes the method number, its flags,
// the packed bytes, the expected size and the load size, plus in one test a limit on writes.
// Deflate is judged against what zlib makes of the same stream; implode, shrink and reduce have to
// give back the data their test encoder packed. Hand-made bit streams then check that each kind of
// damage gives the right error code. Data and random numbers come from fixed seeds, so a failing
// case can be repeated.
uint32_t ourCrc(const Bytes &b, size_t from = 0) {
    // The update works on the raw register, so the start value of all ones and the final
    // complement are supplied here. Empty input gives ~0xFFFFFFFF = 0, the same as crc32.
    return ~UnzipCrcUpdate(0xFFFFFFFFu, b.data() + from, b.size() - from);
}

TEST(UnzipCrc, EqualsZlibForEveryLengthAndAlignment) {
    Bytes data = RandomData(4096 + 64, 7);
    // The longest slice ends at 8 + 4096 = 4104, inside the 4160 bytes made above, so every offset
    // is valid for every length.
    for (size_t len : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 255u, 256u, 257u, 335u, 1000u, 4096u}) {
        for (size_t from = 0; from < 9; ++from) {
            Bytes part(data.begin() + from, data.begin() + from + len);
            EXPECT_EQ(ourCrc(part), crc32(0, part.data(), static_cast<uInt>(part.size())))
                << len << " at " << from;
        }
    }
    // Running update over pieces equals one pass.
    uint32_t crc = 0xFFFFFFFFu;
    // The register is carried from piece to piece without complementing it; that happens once,
    // after the last piece. 4160 bytes make exactly 320 pieces of 13, and the min guards the last
    // piece should the size change.
    for (size_t i = 0; i < data.size(); i += 13)
        crc = UnzipCrcUpdate(crc, data.data() + i, std::min<size_t>(13, data.size() - i));
    EXPECT_EQ(~crc, crc32(0, data.data(), static_cast<uInt>(data.size())));
}

TEST(UnzipCrypt, KeysDecryptWhatTheSameKeysEncrypt) {
    // Encrypting is the same key walk with the plain byte fed in after the
    // XOR; the well-known start keys must come out of an empty password.
    UnzipKeys k;
    UnzipInitKeys(&k, "");
    EXPECT_EQ(k.key[0], 0x12345678u);
    EXPECT_EQ(k.key[1], 0x23456789u);
    EXPECT_EQ(k.key[2], 0x34567890u);

    Bytes plain = TextData(300, 3);
    UnzipKeys enc;
    UnzipInitKeys(&enc, "secret");
    Bytes cipher = plain;
    // The plain byte is saved before it is overwritten because the keys must advance on plain
    // text. Feeding them the cipher byte would put the two sides out of step from the second byte
    // on.
    for (auto &b : cipher) {
        uint8_t p = b;
        b = static_cast<uint8_t>(p ^ UnzipDecryptByte(&enc));
        UnzipUpdateKeys(&enc, p);
    }
    // Without this check, a key stream of zeros would pass the round trip below.
    EXPECT_NE(cipher, plain);
    // Decryption needs fresh keys, since enc has already moved on by 300 bytes.
    UnzipKeys dec;
    UnzipInitKeys(&dec, "secret");
    UnzipDecryptBuffer(&dec, cipher.data(), cipher.size());
    EXPECT_EQ(cipher, plain);
}

// ---------------------------------------------------------------------------
// Huffman tables

TEST(UnzipHuffman, ClassifiesCodeSets) {
    // A code of length n fills 1/2^n of the code space, and the sum decides the class. {1, 2, 2}
    // gives 1/2 + 1/4 + 1/4 = 1 and is complete, {1, 2} stops at 3/4, and five codes of length 2
    // reach 5/4. A set with no codes at all counts as incomplete, and a length of 17, above the
    // limit of 16, is reported as oversubscribed.
    struct Case {
        std::vector<uint8_t> lens;
        int rc;
    } cases[] = {
        {{1, 1}, UNZIP_HUFF_OK},
        {{1, 2, 2}, UNZIP_HUFF_OK},
        {{1, 2}, UNZIP_HUFF_INCOMPLETE},
        {{1}, UNZIP_HUFF_INCOMPLETE},
        {{0, 0, 0}, UNZIP_HUFF_INCOMPLETE},
        {{1, 1, 1}, UNZIP_HUFF_OVERSUBSCRIBED},
        {{2, 2, 2, 2, 2}, UNZIP_HUFF_OVERSUBSCRIBED},
        {{17, 1}, UNZIP_HUFF_OVERSUBSCRIBED},
    };
    for (const Case &c : cases) {
        UnzipHuffTable *chain = nullptr;
        // Set anew for each case, because the builder receives it by pointer.
        unsigned bits = 9;
        EXPECT_EQ(UnzipBuildHuffman(c.lens.data(), static_cast<unsigned>(c.lens.size()),
                                    static_cast<unsigned>(c.lens.size()), nullptr, nullptr, &chain, &bits),
                  c.rc);
        // This leans on the numeric order of the result codes: OK and INCOMPLETE both leave a
        // table to be freed, the codes above them leave none.
        EXPECT_EQ(chain != nullptr, c.rc <= UNZIP_HUFF_INCOMPLETE);
        // Called for the refused sets too, so freeing must accept a null chain, and it must clear
        // the pointer in either case.
        UnzipFreeHuffman(&chain);
        EXPECT_EQ(chain, nullptr);
    }
}

TEST(UnzipHuffman, DecodesLongCodesThroughSubTables) {
    // Symbol s has length s + 1 and the canonical code of s ones and a zero;
    // the last two are sixteen bits long. With a 4-bit root every code past
    // four bits goes through a sub-table.
    std::vector<uint8_t> lens;
    // Lengths 1 to 16 plus a second 16 fill the code space exactly: 1/2 + 1/4 + ... + 1/65536 +
    // 1/65536 = 1. Without the extra one the set would be incomplete.
    for (uint8_t n = 1; n <= 16; ++n) lens.push_back(n);
    lens.push_back(16);
    UnzipHuffTable *chain = nullptr;
    unsigned bits = 4;
    // All symbols lie below the third argument and no value tables are passed, so each one must
    // come back as a literal holding its own number.
    ASSERT_EQ(UnzipBuildHuffman(lens.data(), static_cast<unsigned>(lens.size()),
                                static_cast<unsigned>(lens.size()), nullptr, nullptr, &chain, &bits),
              UNZIP_HUFF_OK);
    for (unsigned s = 0; s < lens.size(); ++s) {
        BitWriter w;
        // Codes are written bit by bit from the top, the order in which the decoder walks them.
        // Symbol 2 becomes 1, 1, 0; symbol 16 is sixteen ones, with no closing zero.
        for (unsigned k = 0; k < lens[s]; ++k) w.put(k < s ? 1 : 0, 1);
        // The byte after the code shows that the decoder took exactly the code's length: one bit
        // too many or too few would shift it.
        w.put(0x5A, 8);
        Bytes b = w.finish();
        // In the second round the whole input is complemented and the decoder is told so. Only
        // bitsDecode undoes this; bitsTake returns raw bits, so the marker 0x5A reads as 0xA5.
        for (bool invert : {false, true}) {
            Bytes input = b;
            if (invert)
                for (auto &x : input) x = static_cast<uint8_t>(~x);
            UnzipInput in;
            UnzipInputFromMemory(&in, input.data(), input.size());
            UnzipBits r;
            bitsInit(&r, &in);
            UnzipHuffEntry e = bitsDecode(&r, chain, invert);
            EXPECT_EQ(e.op, UNZIP_HUFF_LITERAL);
            EXPECT_EQ(e.value, s);
            EXPECT_EQ(bitsTake(&r, 8), invert ? 0xA5u : 0x5Au) << "symbol " << s;
        }
    }
    UnzipFreeHuffman(&chain);
}

// ---------------------------------------------------------------------------
// Inflate against zlib

struct DataCase {
    const char *name;
    Bytes data;
};

// Byte i occurs fib(i) times, in shuffled order: Huffman codes as long as
// deflate allows, which the decoder reaches through its sub-tables.
Bytes longCodeData() {
    Bytes d;
    uint32_t a = 1, b = 1;
    for (int sym = 0; sym < 24; ++sym) {
        // Multiples of 7 up to 161 give 24 different byte values. The counts 1, 1, 2, 3, 5 and so
        // on add up to 121,392 bytes.
        d.insert(d.end(), a, static_cast<uint8_t>(sym * 7));
        uint32_t next = a + b;
        a = b;
        b = next;
    }
    // A fixed seed gives the same order on every run. The shuffle matters because unshuffled runs
    // of equal bytes would be packed as matches and the literal counts would lose their shape.
    uint32_t s = 99;
    // Swaps from the end down, each time with a position in 0..i. The shift drops the low bits of
    // the generator, which repeat after short periods.
    for (size_t i = d.size() - 1; i > 0; --i) {
        s = s * 1103515245u + 12345u;
        std::swap(d[i], d[(s >> 8) % (i + 1)]);
    }
    return d;
}

// Runs body with each build of the inflate loop this processor has.
template <class Body>
void forEachInflateBuild(Body body) {
    for (int portable : {0, 1}) {
        // Adds the name of the loop to any failure reported inside body.
        SCOPED_TRACE(portable ? "portable loop" : "fastest loop");
        UnzipInflatePortableOnly(portable);
        body();
    }
    // The choice of loop outlives this call, so it is put back for the tests that follow. A failed
    // ASSERT in body returns only from the lambda, so this line is still reached.
    UnzipInflatePortableOnly(0);
}

std::vector<DataCase> inflateData() {
    // Random bytes in the middle of text make one stream whose parts compress very differently,
    // 90,000 bytes in all.
    Bytes mixed = TextData(70000, 5);
    Bytes noise = RandomData(20000, 6);
    mixed.insert(mixed.begin() + 30000, noise.begin(), noise.end());
    return {
        {"empty", {}},
        {"one byte", {42}},
        {"text", TextData(300000, 1)},
        {"random", RandomData(100000, 2)},
        {"runs", RunData(200000, 3)},
        {"zeros", Bytes(150000, 0)},
        {"mixed", mixed},
        {"long codes", longCodeData()},
    };
}

TEST(UnzipInflate, EqualsZlibAtEveryLevelAndStrategy) {
    forEachInflateBuild([] {
        for (const DataCase &d : inflateData()) {
            for (int level = 0; level <= 9; ++level) {
                for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
                    // Strategies are varied at level 6 only, which keeps it to 14 packed streams
                    // for each data set instead of 50.
                    if (level != 6 && strategy != Z_DEFAULT_STRATEGY) continue;
                    Bytes packed = ZlibDeflateRaw(d.data, level, strategy);
                    Bytes ref;
                    // zlib must accept its own stream first, so that a failure further down points
                    // at our decoder.
                    ASSERT_TRUE(ZlibInflateRaw(packed, &ref));
                    for (size_t chunk : {size_t{0}, size_t{1}, size_t{10240}}) {
                        // Loads of one byte are slow, so they are left out for data above 100,000
                        // bytes. "random" has exactly 100,000 and still runs.
                        if (chunk == 1 && d.data.size() > 100000) continue;
                        MethodRun r = RunMethod(8, 0, packed, d.data.size(), chunk);
                        ASSERT_EQ(r.rc, UNZIP_INFLATE_OK) << d.name << " level " << level << " strategy "
                                                          << strategy << " chunk " << chunk;
                        ASSERT_EQ(r.out, ref) << d.name << " level " << level << " strategy " << strategy;
                    }
                }
            }
        }
    });
}

TEST(UnzipInflate, AgreesWithZlibOnDamagedAndRandomStreams) {
    // Random bytes and valid streams with flipped bits or cut short: we must
    // accept exactly what zlib accepts, with the same output.
    Bytes base = ZlibDeflateRaw(TextData(5000, 9), 9);
    Bytes fixedBase = ZlibDeflateRaw(TextData(800, 4), 9, Z_FIXED);
    uint32_t s = 12345;
    // A xorshift generator; its state must not be zero, or it would stay zero. The state runs on
    // through both builds, so the second one sees other streams than the first.
    auto rnd = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    int accepted = 0;
    forEachInflateBuild([&] {
        for (int i = 0; i < 6000; ++i) {
            Bytes in;
            // Four kinds of input take turns: pure noise, a stream with one to three bit flips, a
            // fixed-code stream with one flip, and a stream cut short.
            switch (i % 4) {
            case 0: in = RandomData(1 + rnd() % 300, rnd()); break;
            case 1:
                in = base;
                for (unsigned k = 0, n = 1 + rnd() % 3; k < n; ++k) in[rnd() % in.size()] ^= 1u << (rnd() % 8);
                break;
            case 2:
                in = fixedBase;
                in[rnd() % in.size()] ^= 1u << (rnd() % 8);
                break;
            // The new size is 0 to size - 1, so at least one byte is missing, and the input may be
            // empty.
            default: in = base; in.resize(rnd() % base.size()); break;
            }
            Bytes ref;
            bool zok = ZlibInflateRaw(in, &ref);
            // The true size is unknown here, so 0 is passed. Every third case comes in loads of 7
            // bytes; as 3 and 4 share no factor, each of the four kinds meets both load sizes.
            MethodRun r = RunMethod(8, 0, in, 0, i % 3 == 0 ? 7 : 0);
            // Only acceptance is compared; which error we give for a refused stream is left to the
            // next test.
            ASSERT_EQ(r.rc == UNZIP_INFLATE_OK, zok) << "case " << i << " rc " << r.rc;
            if (zok) {
                ASSERT_EQ(r.out, ref) << "case " << i;
                ++accepted;
            }
        }
    });
    // Makes sure that the output comparison above really ran, since a test in which both sides
    // refuse everything would prove little.
    EXPECT_GT(accepted, 20);
}

// Hand-made streams for the errors the engine must tell apart.
TEST(UnzipInflate, RefusesBadStreams) {
    // Each stream is a list of {value, bit width}, low bit first, beginning with the final-block
    // bit and the two-bit block type. Huffman codes travel top bit first, so they are written
    // reversed: 0000001 becomes 0x40 and 0x71 becomes 0x8E. In a stored block five filler bits
    // complete the first byte, and the second word must be the complement of the length, 0xFFFA
    // for 5.
    struct Case {
        const char *name;
        Bytes stream;
        int rc;
    } cases[] = {
        {"block type 3", BitFields({{1, 1}, {3, 2}}), UNZIP_INFLATE_BAD_BLOCK},
        {"stored length and complement disagree", BitFields({{1, 1}, {0, 2}, {0, 5}, {5, 16}, {0xFFF0, 16}}),
         UNZIP_INFLATE_BAD_DATA},
        {"stored block cut short", BitFields({{1, 1}, {0, 2}, {0, 5}, {5, 16}, {0xFFFA, 16}, {0x41, 8}}),
         UNZIP_INFLATE_BAD_DATA},
        // Fixed codes: length 3 (symbol 257 = 7 bits 0000001) at distance 1
        // before any output.
        {"reference before the first byte", BitFields({{1, 1}, {1, 2}, {0x40, 7}, {0, 5}, {0, 7}}),
         UNZIP_INFLATE_BAD_DATA},
        // Fixed codes: 'A' (0x71 in 8 bits, sent reversed) then distance
        // code 30, which does not exist.
        {"distance code 30", BitFields({{1, 1}, {1, 2}, {0x8E, 8}, {0x40, 7}, {0x0F, 5}}),
         UNZIP_INFLATE_BAD_DATA},
        {"no end of block", BitFields({{1, 1}, {1, 2}, {0x8E, 8}}), UNZIP_INFLATE_BAD_DATA},
        {"empty input", {}, UNZIP_INFLATE_BAD_DATA},
        // Dynamic block with 287 literal/length codes.
        {"too many length codes", BitFields({{1, 1}, {2, 2}, {30, 5}, {0, 5}, {0, 4}}), UNZIP_INFLATE_BAD_DATA},
        // Dynamic block whose code-length code has one 1-bit code: incomplete.
        {"incomplete code-length code", BitFields({{1, 1}, {2, 2}, {0, 5}, {0, 5}, {0, 4}, {1, 3}, {0, 9}}),
         UNZIP_INFLATE_BAD_BLOCK},
    };
    for (const Case &c : cases) {
        MethodRun r = RunMethod(8, 0, c.stream, 0);
        EXPECT_EQ(r.rc, c.rc) << c.name;
    }
}

TEST(UnzipInflate, StopsAtOnceWhenTheSinkAsks) {
    Bytes data = TextData(1000000, 8);
    Bytes packed = ZlibDeflateRaw(data, 6);
    // The last argument makes the sink ask for a stop at its first write.
    MethodRun r = RunMethod(8, 0, packed, data.size(), 0, 1);
    // A stop asked for by the sink is no error, so the result stays OK although most of the stream
    // was not decoded.
    EXPECT_EQ(r.rc, UNZIP_INFLATE_OK);
    EXPECT_EQ(r.writes, 1);
    EXPECT_LT(r.out.size(), data.size());
    // What was delivered before the stop must be an exact prefix of the data.
    EXPECT_TRUE(std::equal(r.out.begin(), r.out.end(), data.begin()));
}

// ---------------------------------------------------------------------------
// Implode, shrink, reduce round trips with the test encoders

std::vector<DataCase> lzData() {
    return {
        {"empty", {}},
        {"one byte", {7}},
        {"text", TextData(120000, 11)},
        {"random", RandomData(30000, 12)},
        {"runs", RunData(60000, 13)},
    };
}

TEST(UnzipExplode, RoundTripsEveryTreeAndDictionaryChoice) {
    for (const DataCase &d : lzData()) {
        // Bit value 2 selects the 8 KB dictionary and 4 adds a tree for literals, so these are the
        // four possible combinations.
        for (unsigned flags : {0u, 2u, 4u, 6u}) {
            Bytes packed = TestImplode(d.data, flags);
            for (size_t chunk : {size_t{0}, size_t{3}}) {
                MethodRun r = RunMethod(6, flags, packed, d.data.size(), chunk);
                ASSERT_EQ(r.rc, UNZIP_EXPLODE_OK) << d.name << " flags " << flags;
                ASSERT_EQ(r.out, d.data) << d.name << " flags " << flags;
            }
        }
    }
}

TEST(UnzipExplode, DictionaryFlagSelectsTheDistanceSplit) {
    // Data with repeats 5,000 bytes apart needs the 8 KB dictionary; the
    // same stream read as a 4 KB one decodes to something else.
    Bytes block = RandomData(5000, 21);
    // 5,000 lies between 4,096 and 8,192, so the second copy can be reached only with the larger
    // dictionary.
    Bytes data = block;
    data.insert(data.end(), block.begin(), block.end());
    Bytes packed = TestImplode(data, 2);
    EXPECT_EQ(RunMethod(6, 2, packed, data.size()).out, data);
    MethodRun wrong = RunMethod(6, 0, packed, data.size());
    // Either outcome will do: wrongly split distances may run into an error or may decode quietly
    // to other bytes.
    EXPECT_TRUE(wrong.rc != UNZIP_EXPLODE_OK || wrong.out != data);
}

TEST(UnzipExplode, RefusesBadTreesAndData) {
    // Writes a packed tree: a byte holding the count less one, then the bytes themselves. In each,
    // the low four bits are the code length less one and the high four the repeat count less one,
    // so 0xF5 means sixteen codes of 6 bits and 0xE5 fifteen.
    auto tree = [](BitWriter &w, std::vector<uint8_t> bytes) {
        w.put(static_cast<uint32_t>(bytes.size() - 1), 8);
        for (uint8_t b : bytes) w.put(b, 8);
    };
    struct Case {
        const char *name;
        Bytes stream;
        int rc;
    };
    std::vector<Case> cases;
    {
        // Length tree of 65 lengths (4 x 16 + 1).
        BitWriter w;
        tree(w, {0xF5, 0xF5, 0xF5, 0xF5, 0x05});
        cases.push_back({"65 lengths", w.finish(), UNZIP_EXPLODE_BAD_TREE});
    }
    {
        // 63 lengths of 6 bits: a complete code needs 64.
        BitWriter w;
        tree(w, {0xF5, 0xF5, 0xF5, 0xE5});
        cases.push_back({"63 lengths", w.finish(), UNZIP_EXPLODE_BAD_TREE});
    }
    {
        // 64 lengths of 7 bits: an incomplete code.
        BitWriter w;
        tree(w, {0xF6, 0xF6, 0xF6, 0xF6});
        cases.push_back({"incomplete tree", w.finish(), UNZIP_EXPLODE_INCOMPLETE});
    }
    {
        // Complete 6-bit trees, then a match at distance 1 before any output.
        BitWriter w;
        tree(w, {0xF5, 0xF5, 0xF5, 0xF5});
        tree(w, {0xF5, 0xF5, 0xF5, 0xF5});
        // A 0 bit announces a match and a 1 bit a literal. The match goes on with the low distance
        // bits, six of them for the 4 KB dictionary.
        w.put(0, 1);
        w.put(0, 6);
        w.put(0x3F, 6);  // distance symbol 0 (complemented code)
        w.put(0x3F, 6);  // length symbol 0
        cases.push_back({"reference before the first byte", w.finish(), UNZIP_EXPLODE_BAD_DATA});
    }
    {
        BitWriter w;
        tree(w, {0xF5, 0xF5, 0xF5, 0xF5});
        tree(w, {0xF5, 0xF5, 0xF5, 0xF5});
        // With flags 0 there is no literal tree, so the literal is eight plain bits. The stream
        // then ends after one byte of the 100 asked for.
        w.put(1, 1);
        w.put('x', 8);
        cases.push_back({"data cut short", w.finish(), UNZIP_EXPLODE_BAD_DATA});
    }
    for (const Case &c : cases) EXPECT_EQ(RunMethod(6, 0, c.stream, 100).rc, c.rc) << c.name;
}

TEST(UnzipUnshrink, RoundTripsWithGrowthAndPartialClears) {
    for (const DataCase &d : lzData()) {
        // 8192 is the number of 13-bit codes, the widest size; 1000 makes the encoder clear long
        // before that.
        for (unsigned clearAt : {8192u, 1000u}) {
            Bytes packed = TestShrink(d.data, clearAt);
            for (size_t chunk : {size_t{0}, size_t{5}}) {
                MethodRun r = RunMethod(1, 0, packed, d.data.size(), chunk);
                ASSERT_EQ(r.rc, UNZIP_LZ_OK) << d.name << " clear at " << clearAt;
                ASSERT_EQ(r.out, d.data) << d.name << " clear at " << clearAt;
            }
        }
    }
}

TEST(UnzipUnshrink, RefusesBadCodesCyclesAndShortData) {
    // Code 256 introduces a control: 1 widens the codes by a bit, 2 asks for a partial clear.
    // Field widths follow each widening, so the second case goes 9, 10, 11, 12, 13 and fails on
    // the fifth request.
    struct Case {
        const char *name;
        Bytes stream;
    } cases[] = {
        {"unknown control", BitFields({{'a', 9}, {256, 9}, {3, 9}})},
        {"code size past 13", BitFields({{256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12},
                                     {1, 12}, {256, 13}, {1, 13}})},
        {"code not yet made", BitFields({{'a', 9}, {300, 9}})},
        {"first code not a byte", BitFields({{257, 9}})},
        // 'a' then 257 (the pending code: "aa" makes 257 = a+a). A partial
        // clear frees 257, the next code 'b' makes 257 = (257, 'b'): a cycle.
        {"cycle after a partial clear", BitFields({{'a', 9}, {257, 9}, {256, 9}, {2, 9}, {'b', 9}, {257, 9}})},
        {"data cut short", BitFields({{'a', 9}})},
    };
    // 50 bytes are asked for, more than any of these streams can give, so decoding cannot end
    // early with success.
    for (const Case &c : cases) EXPECT_EQ(RunMethod(1, 0, c.stream, 50).rc, UNZIP_LZ_BAD_DATA) << c.name;
}

TEST(UnzipUnreduce, RoundTripsEveryFactor) {
    for (const DataCase &d : lzData()) {
        for (int factor = 1; factor <= 4; ++factor) {
            Bytes packed = TestReduce(d.data, factor);
            for (size_t chunk : {size_t{0}, size_t{2}}) {
                // Factors 1 to 4 are methods 2 to 5.
                MethodRun r = RunMethod(1 + factor, 0, packed, d.data.size(), chunk);
                ASSERT_EQ(r.rc, UNZIP_LZ_OK) << d.name << " factor " << factor;
                ASSERT_EQ(r.out, d.data) << d.name << " factor " << factor;
            }
        }
    }
}

TEST(UnzipUnreduce, RefusesBadFollowerIndexDistanceAndShortData) {
    // Builds a reduce stream. The follower sets come first, from 255 down to 0, each with a 6-bit
    // count; all are empty but that of byte 0, which is used first because decoding starts with 0
    // as the previous byte.
    auto stream = [](uint8_t followersOfZero, std::initializer_list<std::pair<uint32_t, unsigned>> fields) {
        BitWriter w;
        for (int x = 255; x >= 1; --x) w.put(0, 6);
        w.put(followersOfZero, 6);
        for (unsigned i = 0; i < followersOfZero; ++i) w.put('a' + i, 8);
        for (auto f : fields) w.put(f.first, f.second);
        return w.finish();
    };
    // Three followers need a 2-bit index, so index 3 fits the field but not the set. In the second
    // case 144 marks a match; at factor 4 the byte 0x10 gives 1 as the high part of the distance,
    // hence 1 * 256 + 0 + 1 = 257 with nothing written yet.
    struct Case {
        const char *name;
        Bytes stream;
    } cases[] = {
        {"follower index past the set", stream(3, {{0, 1}, {3, 2}})},
        {"reference before the first byte", stream(0, {{144, 8}, {0x10, 8}, {0, 8}})},
        {"data cut short", stream(0, {{'x', 8}})},
    };
    for (const Case &c : cases) EXPECT_EQ(RunMethod(5, 0, c.stream, 50).rc, UNZIP_LZ_BAD_DATA) << c.name;
}

TEST(UnzipStored, CopiesEveryLoad) {
    Bytes data = RandomData(25000, 31);
    MethodRun r = RunMethod(0, 0, data, data.size(), 1000);
    EXPECT_EQ(r.out, data);
    // 25,000 bytes in loads of 1,000 must give one write for each load.
    EXPECT_EQ(r.writes, 25);
}

}  // namespace
