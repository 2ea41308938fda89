// The portable WAV reader: a RIFF file held in memory, read the way the
// Windows multimedia RIFF functions read it (chunks found by descending
// from the current position, data offsets, padding to even sizes), so the
// recording backend accepts and refuses the files the Windows one does.
#pragma once

#include "rwcore.h"

// The "E_FAIL" answer of the readers.
#define ADIOWAV_EFAIL ((RwInt32)0x80004005u)

// An open file: its bytes and the read position, which may lie past the end.
typedef struct ADIOWavFile {
    const RwUInt8 *bytes;
    RwUInt32 size;
    RwUInt64 position;
} ADIOWavFile;

// A chunk found: its id and size, the file offset of its data and, for a
// "RIFF" chunk, its form type.
typedef struct ADIOWavChunk {
    RwUInt32 id;
    RwUInt32 size;
    RwUInt32 formType;
    RwUInt32 dataOffset;
} ADIOWavChunk;

// The four-character code of `text`, first character in the low byte.
RwUInt32 ADIOWavFourCC(const char *text);

// Descends into the "RIFF" chunk at the current position, then into its
// "fmt " chunk, and reads the wave format into a new block (*format, of
// *formatSize bytes, freed with GWMemFree): 18 bytes for PCM, 18 + its
// extra size otherwise. 1 done; 0 (no format) for a file that is not RIFF
// WAVE, without a "fmt " chunk of at least 16 bytes, or short; ADIOWAV_EFAIL
// when the extra bytes are short.
RwInt32 ADIOWavReadFormat(ADIOWavFile *file, ADIOWavChunk *riff, RwUInt8 **format,
                          RwUInt32 *formatSize);
// Goes back to just after the RIFF chunk's form type and descends into its
// "data" chunk: 0 done, ADIOWAV_EFAIL when there is none.
RwInt32 ADIOWavFindData(ADIOWavFile *file, ADIOWavChunk *data, const ADIOWavChunk *riff);
// Reads up to `count` bytes of the data chunk (cut to what remains of it,
// which shrinks by as much) into `block`, *read = the bytes taken: 0 done,
// ADIOWAV_EFAIL (with *read = 0) when the file ends before them.
RwInt32 ADIOWavReadData(ADIOWavFile *file, RwUInt32 count, RwUInt8 *block, ADIOWavChunk *data,
                        RwUInt32 *read);

// What a whole load finds, in the order the backend checks it.
typedef enum ADIOWavResult {
    ADIOWAV_OK,
    ADIOWAV_BADEXTRA,   // ReadFormat answered E_FAIL: the load gives null quietly
    ADIOWAV_NOBUFFER,   // no format, or a data size no sound buffer takes
    ADIOWAV_TRUNCATED   // the data chunk is shorter than it claims
} ADIOWavResult;

// The smallest and largest sound buffer in bytes.
#define ADIOWAV_MINBUFFER 4u
#define ADIOWAV_MAXBUFFER 0x0FFFFFFFu

typedef struct ADIOWavImage {
    RwUInt8 *format;      // the format read, or null; the caller frees it (GWMemFree)
    RwUInt32 formatSize;
    RwUInt32 dataOffset;  // where the sample data lies in the file
    RwUInt32 dataSize;
} ADIOWavImage;

// Reads a whole WAV file image: format, then the data chunk, whose size
// must suit a sound buffer and whose bytes must all be there.
ADIOWavResult ADIOWavParse(const RwUInt8 *bytes, RwUInt32 size, ADIOWavImage *image);
