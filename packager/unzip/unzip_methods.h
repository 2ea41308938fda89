// Decompression methods, traditional decryption and CRC-32 of the unzip
// engine. Each method reads compressed bytes from an UnzipInput (bounded to
// the item's data by whoever fills it) and hands its output to an UnzipSink;
// nothing here touches files, the thread context or the user interface, so
// every method can be tested and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Input and output

// Compressed bytes of one item, one load at a time.
struct UnzipInput {
    const uint8_t *next;  // first unread byte of the current load
    const uint8_t *end;   // one past its last byte
    // Makes the next load current by setting next and end (end > next).
    // Answers 1, or 0 when the item's data has ended, cannot be read or the
    // work was cancelled; it is not called again after a 0.
    int (*refill)(UnzipInput *in);
    void *user;
    int ended;  // set once refill answered 0 (or when there is no refill)
};

// An input over one memory block that has no further loads.
void UnzipInputFromMemory(UnzipInput *in, const uint8_t *data, size_t size);

// Receiver of decompressed bytes, in order.
struct UnzipSink {
    // Takes count bytes; answers 0 to go on, non-zero to stop the method at
    // once (cancelled, no room, more data than the item may hold). The
    // method then answers 0: the sink knows why it stopped.
    int (*write)(void *user, const uint8_t *data, size_t count);
    void *user;
};

// The sliding output of the LZ methods. Output is decoded into window and
// handed to the sink in large pieces; the last UNZIP_HISTORY bytes are kept
// at the front for back-references. Back-references may never reach before
// the item's first byte, which is window[0] until the first slide.
enum {
    UNZIP_HISTORY = 32768,                // furthest back-reference of any method
    UNZIP_WINDOW_SIZE = 4 * UNZIP_HISTORY,
    UNZIP_WINDOW_SLACK = 64,              // room for word-wide copies past the end
    UNZIP_WINDOW_LIMIT = UNZIP_WINDOW_SIZE - 1024,  // flush before writing past here
};

// Room for inflate's decoding tables: a root of 2^11 literal/length or 2^8
// distance entries and sub-tables for the longer codes (of up to 15 bits).
// Every sub-table of a complete code holds at least two codes, so there are
// at most 144 (of 288 literal/length codes) of up to 2^4 entries, or 16 (of
// 32 distance codes) of up to 2^7.
enum {
    UNZIP_INFLATE_LIT_ENTRIES = 2048 + 144 * 16,
    UNZIP_INFLATE_DIST_ENTRIES = 256 + 16 * 128,
};

// Everything a method needs besides the Huffman tables it builds on the
// heap; lives in the caller's long-lived state so that no allocation
// happens per item.
struct UnzipMethodWork {
    uint8_t window[UNZIP_WINDOW_SIZE + UNZIP_WINDOW_SLACK];
    // shrink: per code its prefix code, last byte and state (0 free, 1 in use)
    uint16_t shrinkPrefix[8192];
    uint8_t shrinkSuffix[8192];
    uint8_t shrinkUsed[8192];
    uint8_t shrinkStack[8192];
    // reduce: follower sets, 256 of up to 63 bytes
    uint8_t followers[256][64];
    uint8_t followerCount[256];
    // inflate: the decoding tables of the current block
    uint32_t inflateLit[UNZIP_INFLATE_LIT_ENTRIES];
    uint32_t inflateDist[UNZIP_INFLATE_DIST_ENTRIES];
};

// ---------------------------------------------------------------------------
// Methods. Each answers 0 on success (the whole item produced, or the sink
// stopped it) and a non-zero code below otherwise.

enum {
    UNZIP_INFLATE_OK = 0,
    UNZIP_INFLATE_BAD_DATA = 1,   // bad stored length, distance, code or truncated data
    UNZIP_INFLATE_BAD_BLOCK = 2,  // block type 3 or an incomplete code set
    UNZIP_INFLATE_NO_MEMORY = 3,
};

enum {
    UNZIP_EXPLODE_OK = 0,
    UNZIP_EXPLODE_INCOMPLETE = 1,  // a tree that is not a complete code
    UNZIP_EXPLODE_BAD_DATA = 2,    // bad distance, code or truncated data
    UNZIP_EXPLODE_NO_MEMORY = 3,
    UNZIP_EXPLODE_BAD_TREE = 4,    // tree lengths do not add up to 256 or 64
};

enum {
    UNZIP_LZ_OK = 0,         // unshrink and unreduce
    UNZIP_LZ_BAD_DATA = 1,   // bad code, overflow, cycle, distance or truncated data
};

// Deflate (RFC 1951) until the last block.
int UnzipInflate(UnzipInput *in, UnzipSink *out, UnzipMethodWork *work);

// Inflate has a build of its decoding loop for processors with BMI2 and
// takes it where it can; on (non-zero) keeps it to the portable build, so
// that tests run both. Only while no item is being decoded.
void UnzipInflatePortableOnly(int on);

// Implode. flags is the general purpose flag word (bit 1: 8 KB dictionary,
// bit 2: literal tree); size the uncompressed size; compressedSize what
// remains of the item's data when the method starts.
int UnzipExplode(UnzipInput *in, UnzipSink *out, UnzipMethodWork *work, unsigned flags,
                 uint64_t size, uint64_t compressedSize);

// Reduce with compression factor 1 to 4 (methods 2 to 5) and shrink.
int UnzipUnreduce(UnzipInput *in, UnzipSink *out, UnzipMethodWork *work, int factor,
                  uint64_t size);
int UnzipUnshrink(UnzipInput *in, UnzipSink *out, UnzipMethodWork *work, uint64_t size);

// Stored: every input byte goes to the sink. Answers 0.
int UnzipCopyStored(UnzipInput *in, UnzipSink *out);

// ---------------------------------------------------------------------------
// Huffman decoding tables

// One table entry: what the bits just looked up decode to.
struct UnzipHuffEntry {
    uint16_t value;  // literal, base value, or the offset of a sub-table
    uint8_t bits;    // code length to drop (root bits for a sub-table link)
    uint8_t op;      // UNZIP_HUFF_* kind, with the extra-bit count in the low bits
};

enum {
    UNZIP_HUFF_EXTRA = 0x1F,    // mask: extra bits to read after a base value
    UNZIP_HUFF_LITERAL = 0x20,  // value is a symbol below the simple count
    UNZIP_HUFF_LINK = 0x40,     // value is a sub-table offset, low bits its index bits
    UNZIP_HUFF_END = 0x80,      // end of block
    UNZIP_HUFF_INVALID = 0xC0,  // no code, or a symbol the format forbids
    UNZIP_HUFF_KIND = 0xE0,     // mask of the kind bits
};

// Markers in the extra-bit table of UnzipBuildHuffman.
enum { UNZIP_EXTRA_END = 0xFE, UNZIP_EXTRA_INVALID = 0xFF };

// A built table: a root of 1 << rootBits entries followed by its sub-tables.
// Tables are chained through next so that one free releases them all.
struct UnzipHuffTable {
    UnzipHuffTable *next;
    unsigned rootBits;
    unsigned entries;         // root and sub-table entries in all
    UnzipHuffEntry entry[1];  // actually `entries` of them
};

enum {
    UNZIP_HUFF_OK = 0,
    UNZIP_HUFF_INCOMPLETE = 1,  // table built, but some bit patterns decode to nothing
    UNZIP_HUFF_OVERSUBSCRIBED = 2,
    UNZIP_HUFF_NO_MEMORY = 3,
};

// Builds the canonical (RFC 1951) decoding table of count code lengths (0 =
// unused, at most 16). Symbols below simpleCount decode as literals; symbol s
// above gives base[s - simpleCount] with extra[s - simpleCount] extra bits, or
// end of block / invalid for the UNZIP_EXTRA_* markers. *lookupBits is the
// root's index width asked for; it is lowered to the longest code when that is
// shorter. On 0 or 1 the table is pushed on *chain; on 2 or 3 nothing is
// allocated.
int UnzipBuildHuffman(const uint8_t *lengths, unsigned count, unsigned simpleCount,
                      const uint16_t *base, const uint8_t *extra, UnzipHuffTable **chain,
                      unsigned *lookupBits);

// Frees every table of the chain and sets *chain to null.
void UnzipFreeHuffman(UnzipHuffTable **chain);

// ---------------------------------------------------------------------------
// CRC-32 and traditional encryption

// Running CRC-32 (reflected, polynomial 0xEDB88320) over count bytes. The
// caller starts from 0xFFFFFFFF and complements the final value.
uint32_t UnzipCrcUpdate(uint32_t crc, const uint8_t *data, size_t count);

// The three keys of the traditional zip encryption.
struct UnzipKeys {
    uint32_t key[3];
};

// Sets the keys from a zero-terminated password.
void UnzipInitKeys(UnzipKeys *keys, const char *password);
// Feeds one plain byte into the keys.
void UnzipUpdateKeys(UnzipKeys *keys, uint8_t plain);
// The byte that the next cipher byte is XORed with.
uint8_t UnzipDecryptByte(const UnzipKeys *keys);
// Decrypts count bytes in place, feeding each plain byte into the keys.
void UnzipDecryptBuffer(UnzipKeys *keys, uint8_t *data, size_t count);
