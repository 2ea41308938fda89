// Internals of the free lists shown to the tests.
#pragma once

#include "rwmem.h"

// Orders two free-stack slots by the addresses they hold: negative, zero or
// positive like a qsort comparison. Compares rather than subtracts, since a
// difference of two addresses does not fit the result on 64-bit targets.
int _rwFreeListPurgeSort(const void *a, const void *b);
