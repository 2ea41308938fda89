// The processor state of a frame and the driver's matrix multiply.
//
// From a camera's begin update to its end update the x87 unit runs in
// single precision with rounding toward minus infinity. Nothing of the
// driver or the pipelines relies on it: every float-to-integer conversion
// is an explicit floor (or a named truncation), and the builds compute with
// SSE, so native, x86_64 and i686 results agree.
#pragma once

#include "rwcore.h"
#include "rwmatrix.h"

// Saves the x87 control word and loads it with single precision (bits 8
// and 9 clear) and rounding toward minus infinity (bits 10 and 11 = 01).
// Does not nest: a second set before a restore saves the set word.
void _rwD3DFPUSetSinglePrecision(void);

// Loads the control word the last set saved.
void _rwD3DFPUControlRestore(void);

// The x87 control word now in force (0 where there is no x87 unit).
RwUInt16 _rwD3DFPUControlWord(void);

// dst = a x b over the 12 values of the rows right, up, at and pos, in the
// operation order of the engine's default product, so the result is the
// same bit for bit; the flags are not written. dst must not be b.
void _rwD3DMatrixMultiplyAsm(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b);
