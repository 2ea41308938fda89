/*
 * Builds the scenes and sequences that animation tests run on, and measures the rotations that
 * come out. A sequence is created with its interpolators first and then given its keys. It belongs
 * to the caller until GiveToFrame passes it to a frame. Quaternion checks work in double and
 * ignore length, so they suit results that are not quite unit.
 */
#include "animtest.h"

#include <cmath>

namespace kztest {

// The animation plugin is not attempted when the world plugin fails to attach.
bool AnimTest::RegisterPlugins() { return RpWorldPluginAttach() && RpAnimPluginAttach(); }

RpQuat QuatOfRotation(const RwV3d &axis, RwReal degrees) {
    // Half the angle in radians, hence 360 and not 180: 90 degrees gives 0.785, and both sine and
    // cosine are then 0.707.
    const double half = (double)degrees * 3.14159265358979323846 / 360.0;
    const double s = std::sin(half);
    return RpQuat{(RwReal)(axis.x * s), (RwReal)(axis.y * s), (RwReal)(axis.z * s),
                  (RwReal)std::cos(half)};
}

namespace {

double length(const RpQuat &q) {
    return std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z + (double)q.w * q.w);
}

}  // namespace

// The vector length is never negative, so atan2 gives 0 to 180 degrees and doubling gives 0 to
// 360. A negative w means more than 180: (0, 0, 0.707, -0.707) reads as 270. A common scale
// cancels out.
double QuatAngle(const RpQuat &q) {
    const double vector = std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z);
    return 2.0 * std::atan2(vector, (double)q.w) * 180.0 / 3.14159265358979323846;
}

bool SameRotation(const RpQuat &a, const RpQuat &b, double tolerance) {
    const double la = length(a), lb = length(b);
    const double pa[4] = {a.x / la, a.y / la, a.z / la, a.w / la};
    const double pb[4] = {b.x / lb, b.y / lb, b.z / lb, b.w / lb};
    // Both signs are followed through all four components, so a mix of equal and opposite ones
    // fails. A zero quaternion divides to NaN, fails each comparison and matches nothing.
    bool same = true, opposite = true;
    for (int i = 0; i < 4; ++i) {
        same = same && std::fabs(pa[i] - pb[i]) <= tolerance;
        opposite = opposite && std::fabs(pa[i] + pb[i]) <= tolerance;
    }
    return same || opposite;
}

namespace {

RpAnimSequence *makeSequence(const char *name, RwInt32 type, RwInt32 numKeys,
                             const std::vector<Span> &spans) {
    RpAnimSequence *sequence = RpAnimSequenceCreate(name, type, numKeys, (RwInt32)spans.size());
    if (sequence == nullptr) return nullptr;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (RpAnimSequenceSetInterpolator(sequence, (RwInt32)i, spans[i].startKey, spans[i].endKey,
                                          spans[i].duration) == nullptr) {
            // A half-built sequence is released here, so a caller that gets null has nothing to
            // free.
            RpAnimSequenceDestroy(sequence);
            return nullptr;
        }
    }
    return sequence;
}

}  // namespace

RpAnimSequence *MakeTranslation(const char *name, const std::vector<RwV3d> &keys,
                                const std::vector<Span> &spans) {
    RpAnimSequence *sequence =
        makeSequence(name, rpANIMSEQUENCETRANSLATE, (RwInt32)keys.size(), spans);
    // A null sequence skips the loop and is returned as it is.
    for (size_t i = 0; sequence != nullptr && i < keys.size(); ++i) {
        RpAnimSequenceSetTranslateKey(sequence, (RwInt32)i, &keys[i]);
    }
    return sequence;
}

RpAnimSequence *MakeRotation(const char *name, const std::vector<RpQuat> &keys,
                             const std::vector<Span> &spans) {
    RpAnimSequence *sequence = makeSequence(name, rpANIMSEQUENCEROTATE, (RwInt32)keys.size(), spans);
    for (size_t i = 0; sequence != nullptr && i < keys.size(); ++i) {
        RpAnimSequenceSetRotateKey(sequence, (RwInt32)i, &keys[i]);
    }
    return sequence;
}

bool GiveToFrame(RwFrame *frame, RpAnimSequence *sequence) {
    if (sequence == nullptr) return false;
    const bool added = RpAnimFrameAddSequence(frame, sequence) != nullptr;
    // Runs after a failed add too, so the caller must not use or destroy the sequence afterwards,
    // whatever the result.
    RpAnimSequenceDestroy(sequence);
    return added;
}

RpClump *MakeFrameClump(RwInt32 numFrames, std::vector<RwFrame *> *frames) {
    frames->clear();
    RpClump *clump = RpClumpCreate();
    if (clump == nullptr) return nullptr;
    for (RwInt32 i = 0; i < numFrames; ++i) {
        RwFrame *frame = RwFrameCreate();
        if (frame == nullptr) {
            RpClumpDestroy(clump);
            return nullptr;
        }
        const RwV3d origin = {0, 0, 0};
        RwFrameTranslate(frame, &origin, rwCOMBINEOPREPLACE);
        if (i == 0) {
            RpClumpSetFrame(clump, frame);
        } else {
            // The parent's index is below i, so it is already in the vector: frames 1 and 2 hang
            // from 0, frames 3 and 4 from 1.
            RwFrameAddChild((*frames)[(size_t)(i - 1) / 2], frame);
        }
        frames->push_back(frame);
    }
    return clump;
}

RpQuat FrameRotation(RwFrame *frame) {
    RpQuat q{};
    // Reads the frame's own matrix, not its LTM, so turns of its parents do not show.
    RpAnimQuatConvertFromMatrix(&q, RwFrameGetMatrix(frame));
    return q;
}

std::vector<std::pair<std::string, bool>> ClumpSequences(RpClump *clump) {
    std::vector<std::pair<std::string, bool>> seen;
    RpAnimClumpForAllSequences(
        clump,
        [](RpAnimClumpSequence *sequence, RwBool running, void *data) {
            ((std::vector<std::pair<std::string, bool>> *)data)
                ->emplace_back(RpAnimClumpSequenceGetName(sequence), running != FALSE);
            // Returning the sequence keeps the walk going; null would end it early.
            return sequence;
        },
        &seen);
    return seen;
}

}  // namespace kztest
