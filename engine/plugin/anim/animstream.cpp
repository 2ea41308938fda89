// The frame's animation chunk: its tag and sequences inside the frame's
// extension chunk of a frame list.
#include <cmath>
#include <initializer_list>

#include "animmod.h"

namespace {

// Bytes of a stored sequence before its name, and after it before the
// keys: the name length; type, key count and interpolator count.
constexpr RwInt32 nameLengthBytes = 4;
constexpr RwInt32 countsBytes = 12;
constexpr RwInt32 interpolatorBytes = 12;
// The reader's name buffer, terminator included.
constexpr RwInt32 nameBufferSize = 64;

RwInt32 storedKeyBytes(RwInt32 type) {
    return type == rpANIMSEQUENCETRANSLATE ? 12 : type == rpANIMSEQUENCEROTATE ? 16 : 0;
}

const RpAnimFrameData *frameDataAt(const void *object, RwInt32 offset) {
    return (const RpAnimFrameData *)(static_cast<const void *>((const RwUInt8 *)object + offset));
}

RwStream *writeInt(RwStream *stream, RwInt32 value) {
    return RwStreamWriteInt(stream, &value, sizeof value);
}

// A body that does not hold what it claims.
void refuseBody() { RWERRORID(rpANIMPLUGINID, E_RW_READ); }

// Reads `count` 32-bit integers when that many bytes are left, lowering
// the count left; false (with the error raised) when not.
bool readInts(RwStream *stream, RwInt32 *ints, RwInt32 count, RwInt32 *bytesLeft) {
    const RwInt32 bytes = count * (RwInt32)sizeof(RwInt32);
    if (bytes > *bytesLeft) {
        refuseBody();
        return false;
    }
    *bytesLeft -= bytes;
    return RwStreamReadInt(stream, ints, (RwUInt32)bytes) != nullptr;
}

// Reads the keys and interpolators into the new sequence; false when a
// read fails or an interpolator is refused.
bool readSequenceBody(RwStream *stream, RpAnimSequence *sequence) {
    const RwInt32 keyBytes = sequence->numKeys * storedKeyBytes(sequence->type);
    if (keyBytes > 0 &&
        RwStreamReadReal(stream, (RwReal *)sequence->keys, (RwUInt32)keyBytes) == nullptr) {
        return false;
    }
    for (RwInt32 i = 0; i < sequence->numInterpolators; ++i) {
        RwInt32 keys[2];
        RwReal duration;
        if (RwStreamReadInt(stream, keys, sizeof keys) == nullptr ||
            RwStreamReadReal(stream, &duration, sizeof duration) == nullptr) {
            return false;
        }
        if (!(duration >= 0.0f) || !std::isfinite(duration) ||
            RpAnimSequenceSetInterpolator(sequence, i, keys[0], keys[1], duration) == nullptr) {
            refuseBody();
            return false;
        }
    }
    return true;
}

}  // namespace

RwInt32 _rpAnimSequenceSize(const RpAnimSequence *animSeq) {
    RWAPIFUNCTION();
    ANIMCHECKS(-1, animSeq == nullptr);
    const RwInt32 nameBytes = (RwInt32)RWSRCGLOBAL(stringInterface).rwstrlen(animSeq->name) + 1;
    return nameLengthBytes + countsBytes + nameBytes + animSeq->numKeys * storedKeyBytes(animSeq->type) +
           animSeq->numInterpolators * interpolatorBytes;
}

RwInt32 _rpAnimFrameSizeStream(const void *object, RwInt32 offset, RwInt32) {
    RWAPIFUNCTION();
    ANIMCHECKS(-1, object == nullptr);
    const RpFrameAnim *frameAnim = frameDataAt(object, offset)->frameAnim;
    if (frameAnim == nullptr) return 8;
    RwInt32 size = 20;
    for (const RpAnimSequenceLink *list :
         {frameAnim->translationSequences, frameAnim->rotationSequences}) {
        for (const RpAnimSequenceLink *link = list; link != nullptr; link = link->next) {
            size += _rpAnimSequenceSize(link->sequence);
        }
    }
    return size;
}

RwStream *_rpAnimSequenceWrite(const RpAnimSequence *animSeq, RwStream *stream,
                               RwInt32 *bytesWritten) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, animSeq == nullptr || stream == nullptr || bytesWritten == nullptr);
    const RwInt32 nameBytes = (RwInt32)RWSRCGLOBAL(stringInterface).rwstrlen(animSeq->name) + 1;
    const RwInt32 keyBytes = animSeq->numKeys * storedKeyBytes(animSeq->type);
    if (writeInt(stream, nameBytes) == nullptr ||
        RwStreamWrite(stream, animSeq->name, (RwUInt32)nameBytes) == nullptr ||
        writeInt(stream, animSeq->type) == nullptr || writeInt(stream, animSeq->numKeys) == nullptr ||
        writeInt(stream, animSeq->numInterpolators) == nullptr ||
        (keyBytes > 0 &&
         RwStreamWriteReal(stream, (const RwReal *)animSeq->keys, (RwUInt32)keyBytes) == nullptr)) {
        return nullptr;
    }
    for (RwInt32 i = 0; i < animSeq->numInterpolators; ++i) {
        const RpAnimInterpolator &interp = animSeq->interpolators[i];
        if (writeInt(stream, interp.startKey) == nullptr ||
            writeInt(stream, interp.endKey) == nullptr ||
            RwStreamWriteReal(stream, &interp.duration, sizeof interp.duration) == nullptr) {
            return nullptr;
        }
    }
    *bytesWritten = nameLengthBytes + nameBytes + countsBytes + keyBytes +
                    animSeq->numInterpolators * interpolatorBytes;
    return stream;
}

RwStream *_rpAnimFrameWriteStream(RwStream *stream, RwInt32 binaryLength, const void *object,
                                  RwInt32 offset, RwInt32) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, stream == nullptr || object == nullptr);
    const RpAnimFrameData *data = frameDataAt(object, offset);
    const RpFrameAnim *frameAnim = data->frameAnim;
    if (writeInt(stream, data->tag) == nullptr ||
        writeInt(stream, frameAnim != nullptr ? 1 : 0) == nullptr) {
        return nullptr;
    }
    RwInt32 sizeTotal = 8;
    if (frameAnim == nullptr) {
        RWASSERT(binaryLength == sizeTotal);
        return stream;
    }
    if (writeInt(stream, data->updatePriority) == nullptr ||
        writeInt(stream, frameAnim->numTranslationSequences) == nullptr ||
        writeInt(stream, frameAnim->numRotationSequences) == nullptr) {
        return nullptr;
    }
    sizeTotal += 12;
    for (const RpAnimSequenceLink *list :
         {frameAnim->translationSequences, frameAnim->rotationSequences}) {
        for (const RpAnimSequenceLink *link = list; link != nullptr; link = link->next) {
            RwInt32 written = 0;
            if (_rpAnimSequenceWrite(link->sequence, stream, &written) == nullptr) return nullptr;
            sizeTotal += written;
        }
    }
    RWASSERT(sizeTotal == binaryLength);
    return stream;
}

RpAnimSequence *_rpAnimSequenceRead(RwStream *stream, RwInt32 *bytesLeft) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, stream == nullptr || bytesLeft == nullptr);
    RwInt32 nameBytes = 0;
    if (!readInts(stream, &nameBytes, 1, bytesLeft)) return nullptr;
    if (nameBytes < 1 || nameBytes >= nameBufferSize || nameBytes > *bytesLeft) {
        refuseBody();
        return nullptr;
    }
    RwChar name[nameBufferSize];
    if (RwStreamRead(stream, name, (RwUInt32)nameBytes) != (RwUInt32)nameBytes) return nullptr;
    *bytesLeft -= nameBytes;
    // The stored bytes end with a zero; one that comes earlier ends the name
    // there, and the bytes after it are not part of it.
    name[nameBytes] = 0;
    if (name[nameBytes - 1] != 0) {
        refuseBody();
        return nullptr;
    }
    RwInt32 counts[3];  // type, keys, interpolators
    if (!readInts(stream, counts, 3, bytesLeft)) return nullptr;
    const RwInt32 type = counts[0], numKeys = counts[1], numInterpolators = counts[2];
    const RwInt32 keySize = storedKeyBytes(type);
    // Counts are bounded by the bytes that must hold them before anything
    // is allocated for them.
    if (keySize == 0 || numKeys < 0 || numInterpolators < 0 || numKeys > *bytesLeft / keySize ||
        numInterpolators > (*bytesLeft - numKeys * keySize) / interpolatorBytes) {
        refuseBody();
        return nullptr;
    }
    RpAnimSequence *sequence = RpAnimSequenceCreate(name, type, numKeys, numInterpolators);
    if (sequence == nullptr) return nullptr;
    *bytesLeft -= numKeys * keySize + numInterpolators * interpolatorBytes;
    if (!readSequenceBody(stream, sequence)) {
        RpAnimSequenceDestroy(sequence);
        return nullptr;
    }
    return sequence;
}

RwStream *_rpAnimFrameReadStream(RwStream *stream, RwInt32 binaryLength, void *object,
                                 RwInt32 offset, RwInt32) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, stream == nullptr || object == nullptr);
    RpAnimFrameData *data = (RpAnimFrameData *)(static_cast<void *>((RwUInt8 *)object + offset));
    RwInt32 bytesLeft = binaryLength;
    RwInt32 head[2];  // tag, has-animation flag
    if (!readInts(stream, head, 2, &bytesLeft)) return nullptr;
    data->tag = head[0];
    if (head[1] != 0) {
        RwInt32 body[3];  // update priority, translation and rotation counts
        if (!readInts(stream, body, 3, &bytesLeft)) return nullptr;
        data->updatePriority = body[0];
        const RwInt32 numSequences[2] = {body[1], body[2]};
        // No stored sequence is shorter than its name's length, a one-byte
        // name and its three counts.
        const RwInt32 shortest = nameLengthBytes + 1 + countsBytes;
        if (numSequences[0] < 0 || numSequences[1] < 0 ||
            (RwInt64)numSequences[0] + numSequences[1] > bytesLeft / shortest) {
            refuseBody();
            return nullptr;
        }
        for (RwInt32 count : numSequences) {
            for (RwInt32 i = 0; i < count; ++i) {
                RpAnimSequence *sequence = _rpAnimSequenceRead(stream, &bytesLeft);
                if (sequence == nullptr) return nullptr;
                RwFrame *added = RpAnimFrameAddSequence((RwFrame *)object, sequence);
                RpAnimSequenceDestroy(sequence);
                if (added == nullptr) return nullptr;
            }
        }
    }
    // Bytes past what the body holds belong to it all the same.
    if (bytesLeft > 0 && RwStreamSkip(stream, (RwUInt32)bytesLeft) == nullptr) return nullptr;
    return stream;
}
