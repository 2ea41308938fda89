// The x87 control word of a frame and the driver's matrix multiply.
#include "d3dfpu.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
#define RWD3DX87 1
#else
#define RWD3DX87 0
#endif

// One slot shared by set and restore. It starts at 0, so a set must come before the first restore.
RwUInt16 savedControlWord = 0;

RwUInt16 readControlWord() {
    RwUInt16 word = 0;
#if RWD3DX87
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
#endif
    return word;
}

void loadControlWord(RwUInt16 word) {
#if RWD3DX87
    __asm__ __volatile__("fldcw %0" : : "m"(word));
#else
    (void)word;
#endif
}

// Precision control (bits 8, 9) and rounding control (bits 10, 11).
const RwUInt16 precisionAndRounding = 0x0F00;
const RwUInt16 roundDown = 0x0400;

}  // namespace

void _rwD3DFPUSetSinglePrecision(void) {
    const RwUInt16 word = readControlWord();
    savedControlWord = word;
    // The exception masks in the low bits are kept: 0x037F becomes 0x007F, then 0x047F.
    loadControlWord((RwUInt16)((word & ~precisionAndRounding) | roundDown));
}

void _rwD3DFPUControlRestore(void) { loadControlWord(savedControlWord); }

RwUInt16 _rwD3DFPUControlWord(void) { return readControlWord(); }

void _rwD3DMatrixMultiplyAsm(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b) {
    RWASSERT(dst != b);
    const RwV3d *rows[4] = {&a->right, &a->up, &a->at, &a->pos};
    RwV3d *out[4] = {&dst->right, &dst->up, &dst->at, &dst->pos};
    for (int i = 0; i < 4; ++i) {
        // The row is read into locals before anything is stored, so dst may be the same matrix as
        // a.
        const RwReal x = rows[i]->x, y = rows[i]->y, z = rows[i]->z;
        const RwReal outX = x * b->right.x + y * b->up.x + z * b->at.x;
        const RwReal outY = x * b->right.y + y * b->up.y + z * b->at.y;
        const RwReal outZ = x * b->right.z + y * b->up.z + z * b->at.z;
        out[i]->x = outX;
        out[i]->y = outY;
        out[i]->z = outZ;
    }
    // The translation of b belongs to the pos row alone, so it is added after the loop that treats
    // the four rows alike.
    dst->pos.x = dst->pos.x + b->pos.x;
    dst->pos.y = dst->pos.y + b->pos.y;
    dst->pos.z = dst->pos.z + b->pos.z;
}
