// Core utilities: memory, debug printing, the error log and the world's
// polygon count.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gwcore.h"
#include "gwplatform.h"

// Wraps the C library's memory and print calls, appends lines to an error log and counts the
// polygons of GWWorld. The count is passed by address through RenderWare's ForAll callbacks, which
// add to it sector by sector and atomic by atomic.
void *GWMemAlloc(RwUInt32 size) { return std::malloc(size); }
void GWMemFree(void *memory) { std::free(memory); }
void GWMemSet(void *memory, RwInt32 value, RwUInt32 count) { std::memset(memory, value, count); }
void GWMemCopy(void *destination, const void *source, RwUInt32 count) {
    std::memmove(destination, source, count);
}

void GWDebugPrint(const RwChar *format, ...) {
    RwChar buffer[GWPRINTBUFFERSIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stdout);
}

void GWErrorLog(const RwChar *format, ...) {
    // The line with its "\n" fits the buffer: a longer text is cut before it.
    RwChar buffer[GWPRINTBUFFERSIZE];
    va_list args;
    va_start(args, format);
    // One byte is held back for the newline. With a buffer of 10, the text is cut to 8 characters,
    // "\n" goes to index 8 and the NUL to index 9.
    int length = std::vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    if (length < 0) return;
    // Measured anew because length is that of the uncut text and can exceed the buffer.
    size_t end = std::strlen(buffer);
    buffer[end] = '\n';
    buffer[end + 1] = '\0';
    FILE *log = RsPlatform()->fileOpen(".\\ERRORLOG.LOG", "a+");
    if (log == nullptr) return;
    std::fputs(buffer, log);
    std::fclose(log);
}

namespace {

RpWorldSector *countSectorPolygons(RpWorldSector *sector, void *data) {
    *(RwUInt32 *)data += RpWorldSectorGetNumPolygons(sector);
    // Returning the sector keeps the iteration going; NULL would end it early.
    return sector;
}

RpAtomic *countAtomicTriangles(RpAtomic *atomic, void *data) {
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    // An atomic without geometry adds nothing.
    RwInt32 triangles = geometry != nullptr ? RpGeometryGetNumTriangles(geometry) : 0;
    if (triangles > 0) *(RwUInt32 *)data += (RwUInt32)triangles;
    return atomic;
}

RpClump *countClumpTriangles(RpClump *clump, void *data) {
    RpClumpForAllAtomics(clump, countAtomicTriangles, data);
    return clump;
}

}  // namespace

RwUInt32 GWWorldCountPolygons(void) {
    RwUInt32 count = 0;
    if (GWWorld == nullptr) return 0;
    RpWorldForAllWorldSectors(GWWorld, countSectorPolygons, &count);
    // Clumps are counted apart from the sectors, whose totals hold only the world's static
    // geometry.
    RpWorldForAllClumps(GWWorld, countClumpTriangles, &count);
    return count;
}
