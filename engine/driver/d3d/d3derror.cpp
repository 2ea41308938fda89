// The DirectX results the driver reports by name, and the report itself.
#include <cstdio>

#include "d3ddrv.h"

namespace {

// Turns a DirectX result into readable text and sends it to a replaceable writer. One static table
// pairs each known value with a name and a description, and a single linear search over it serves
// the name lookup, the description lookup and the report. The report returns the result it was
// given, so it can be wrapped around a call without changing what the caller tests. Output goes
// through one function pointer shared by the whole driver, which starts at the platform's writer
// and is kept non-null by its setter.
struct ResultName {
    // Held as a signed 32-bit number like the results themselves. The failure codes have the top
    // bit set and are therefore negative, which is why the table writes them as unsigned
    // hexadecimal and casts. None of the rows holds 0, the plain success value.
    RwInt32 value;
    // The symbol as DirectX spells it. It points to a string literal, so it stays valid for the
    // whole run and must not be freed or written to.
    const RwChar *name;
    // One line without a closing full stop or line break; the report adds the line break itself,
    // so a new row should not carry one.
    const RwChar *description;
};

// Every DirectDraw and Direct3D result of the interface generation the
// driver uses, with the values of the platform's headers (the four that
// DirectDraw shares with the common COM results among them). Later Direct3D
// results are reported as unknown.
const ResultName resultNames[] = {
    {(RwInt32)0x80004005U, "DDERR_GENERIC",
     "The call failed for a reason DirectX does not name"},
    {(RwInt32)0x80004001U, "DDERR_UNSUPPORTED",
     "The operation is not supported by this driver"},
    {(RwInt32)0x800401F0U, "DDERR_NOTINITIALIZED",
     "The object was used before it was initialised"},
    {(RwInt32)0x8007000EU, "DDERR_OUTOFMEMORY",
     "There is not enough memory to carry out the operation"},
    {(RwInt32)0x80070057U, "DDERR_INVALIDPARAMS",
     "One or more arguments of the call are not valid"},
    {(RwInt32)0x88760005U, "DDERR_ALREADYINITIALIZED",
     "The object has already been initialised"},
    {(RwInt32)0x8876000AU, "DDERR_CANNOTATTACHSURFACE",
     "The surface cannot be attached to the one asked for"},
    {(RwInt32)0x88760014U, "DDERR_CANNOTDETACHSURFACE",
     "The surface cannot be detached from the one asked for"},
    {(RwInt32)0x88760028U, "DDERR_CURRENTLYNOTAVAIL",
     "Support for this operation is not available at the moment"},
    {(RwInt32)0x88760037U, "DDERR_EXCEPTION",
     "An exception was raised while the operation ran"},
    {(RwInt32)0x8876005AU, "DDERR_HEIGHTALIGN",
     "The height of the rectangle is not aligned as the hardware needs"},
    {(RwInt32)0x8876005FU, "DDERR_INCOMPATIBLEPRIMARY",
     "The primary surface asked for does not match the one that exists"},
    {(RwInt32)0x88760064U, "DDERR_INVALIDCAPS",
     "The capability bits passed are not valid"},
    {(RwInt32)0x8876006EU, "DDERR_INVALIDCLIPLIST",
     "The clip list is not in a supported form"},
    {(RwInt32)0x88760078U, "DDERR_INVALIDMODE",
     "The display mode is not supported"},
    {(RwInt32)0x88760082U, "DDERR_INVALIDOBJECT",
     "The object passed is not a valid DirectDraw object"},
    {(RwInt32)0x88760091U, "DDERR_INVALIDPIXELFORMAT",
     "The pixel format is not valid"},
    {(RwInt32)0x88760096U, "DDERR_INVALIDRECT",
     "The rectangle is not valid"},
    {(RwInt32)0x887600A0U, "DDERR_LOCKEDSURFACES",
     "Surfaces are still locked, so the operation cannot proceed"},
    {(RwInt32)0x887600AAU, "DDERR_NO3D",
     "No 3D hardware or emulation is present"},
    {(RwInt32)0x887600B4U, "DDERR_NOALPHAHW",
     "No hardware support for alpha blending"},
    {(RwInt32)0x887600CDU, "DDERR_NOCLIPLIST",
     "There is no clip list to return"},
    {(RwInt32)0x887600D2U, "DDERR_NOCOLORCONVHW",
     "No hardware support for colour conversion"},
    {(RwInt32)0x887600D4U, "DDERR_NOCOOPERATIVELEVELSET",
     "The co-operative level has not been set"},
    {(RwInt32)0x887600D7U, "DDERR_NOCOLORKEY",
     "The surface has no colour key"},
    {(RwInt32)0x887600DCU, "DDERR_NOCOLORKEYHW",
     "No hardware support for colour keys"},
    {(RwInt32)0x887600DEU, "DDERR_NODIRECTDRAWSUPPORT",
     "The display driver does not support DirectDraw"},
    {(RwInt32)0x887600E1U, "DDERR_NOEXCLUSIVEMODE",
     "The operation needs exclusive mode, which is not held"},
    {(RwInt32)0x887600E6U, "DDERR_NOFLIPHW",
     "No hardware support for flipping"},
    {(RwInt32)0x887600F0U, "DDERR_NOGDI",
     "GDI is not present"},
    {(RwInt32)0x887600FAU, "DDERR_NOMIRRORHW",
     "No hardware support for mirroring"},
    {(RwInt32)0x887600FFU, "DDERR_NOTFOUND",
     "The item asked for was not found"},
    {(RwInt32)0x88760104U, "DDERR_NOOVERLAYHW",
     "No hardware support for overlays"},
    {(RwInt32)0x88760118U, "DDERR_NORASTEROPHW",
     "No hardware support for the raster operation"},
    {(RwInt32)0x88760122U, "DDERR_NOROTATIONHW",
     "No hardware support for rotation"},
    {(RwInt32)0x88760136U, "DDERR_NOSTRETCHHW",
     "No hardware support for stretching"},
    {(RwInt32)0x8876013CU, "DDERR_NOT4BITCOLOR",
     "The surface is not a 4-bit palettised surface"},
    {(RwInt32)0x8876013DU, "DDERR_NOT4BITCOLORINDEX",
     "The surface is not a 4-bit colour-index surface"},
    {(RwInt32)0x88760140U, "DDERR_NOT8BITCOLOR",
     "The surface is not an 8-bit palettised surface"},
    {(RwInt32)0x8876014AU, "DDERR_NOTEXTUREHW",
     "No hardware support for textures"},
    {(RwInt32)0x8876014FU, "DDERR_NOVSYNCHW",
     "No hardware support for waiting on the vertical blank"},
    {(RwInt32)0x88760154U, "DDERR_NOZBUFFERHW",
     "No hardware support for z-buffers"},
    {(RwInt32)0x8876015EU, "DDERR_NOZOVERLAYHW",
     "No hardware support for overlay depth ordering"},
    {(RwInt32)0x88760168U, "DDERR_OUTOFCAPS",
     "The hardware this operation needs is already in use"},
    {(RwInt32)0x8876017CU, "DDERR_OUTOFVIDEOMEMORY",
     "There is not enough video memory"},
    {(RwInt32)0x8876017EU, "DDERR_OVERLAYCANTCLIP",
     "The hardware cannot clip overlays"},
    {(RwInt32)0x88760180U, "DDERR_OVERLAYCOLORKEYONLYONEACTIVE",
     "Only one overlay colour key may be active at a time"},
    {(RwInt32)0x88760183U, "DDERR_PALETTEBUSY",
     "The palette is locked by another thread"},
    {(RwInt32)0x88760190U, "DDERR_COLORKEYNOTSET",
     "No source colour key has been set"},
    {(RwInt32)0x8876019AU, "DDERR_SURFACEALREADYATTACHED",
     "The surface is already attached"},
    {(RwInt32)0x887601A4U, "DDERR_SURFACEALREADYDEPENDENT",
     "The surface already depends on the other one"},
    {(RwInt32)0x887601AEU, "DDERR_SURFACEBUSY",
     "The surface is locked and cannot be used now"},
    {(RwInt32)0x887601B3U, "DDERR_CANTLOCKSURFACE",
     "The surface cannot be locked"},
    {(RwInt32)0x887601B8U, "DDERR_SURFACEISOBSCURED",
     "The surface is hidden behind another window"},
    {(RwInt32)0x887601C2U, "DDERR_SURFACELOST",
     "The surface's memory was lost and must be restored"},
    {(RwInt32)0x887601CCU, "DDERR_SURFACENOTATTACHED",
     "The surface is not attached"},
    {(RwInt32)0x887601D6U, "DDERR_TOOBIGHEIGHT",
     "The height asked for is too large"},
    {(RwInt32)0x887601E0U, "DDERR_TOOBIGSIZE",
     "The size asked for is too large"},
    {(RwInt32)0x887601EAU, "DDERR_TOOBIGWIDTH",
     "The width asked for is too large"},
    {(RwInt32)0x887601FEU, "DDERR_UNSUPPORTEDFORMAT",
     "The format is not supported"},
    {(RwInt32)0x88760208U, "DDERR_UNSUPPORTEDMASK",
     "The channel mask is not supported"},
    {(RwInt32)0x88760219U, "DDERR_VERTICALBLANKINPROGRESS",
     "The vertical blank is in progress"},
    {(RwInt32)0x8876021CU, "DDERR_WASSTILLDRAWING",
     "The previous blit to or from the surface has not finished"},
    {(RwInt32)0x88760230U, "DDERR_XALIGN",
     "The rectangle's horizontal position is not aligned as the hardware needs"},
    {(RwInt32)0x88760231U, "DDERR_INVALIDDIRECTDRAWGUID",
     "The GUID does not name a DirectDraw driver"},
    {(RwInt32)0x88760232U, "DDERR_DIRECTDRAWALREADYCREATED",
     "A DirectDraw object already exists for this driver"},
    {(RwInt32)0x88760233U, "DDERR_NODIRECTDRAWHW",
     "No DirectDraw hardware is present"},
    {(RwInt32)0x88760234U, "DDERR_PRIMARYSURFACEALREADYEXISTS",
     "This process has already created a primary surface"},
    {(RwInt32)0x88760235U, "DDERR_NOEMULATION",
     "Software emulation is not available"},
    {(RwInt32)0x88760236U, "DDERR_REGIONTOOSMALL",
     "The region passed is too small"},
    {(RwInt32)0x88760237U, "DDERR_CLIPPERISUSINGHWND",
     "The clipper already follows a window and takes no clip list"},
    {(RwInt32)0x88760238U, "DDERR_NOCLIPPERATTACHED",
     "No clipper is attached to the surface"},
    {(RwInt32)0x88760239U, "DDERR_NOHWND",
     "No window has been set for the co-operative level or the clipper"},
    {(RwInt32)0x8876023AU, "DDERR_HWNDSUBCLASSED",
     "The window has been subclassed by DirectDraw and cannot be released"},
    {(RwInt32)0x8876023BU, "DDERR_HWNDALREADYSET",
     "The window has already been set and cannot be changed now"},
    {(RwInt32)0x8876023CU, "DDERR_NOPALETTEATTACHED",
     "No palette is attached to the surface"},
    {(RwInt32)0x8876023DU, "DDERR_NOPALETTEHW",
     "No hardware support for palettes of this depth"},
    {(RwInt32)0x8876023EU, "DDERR_BLTFASTCANTCLIP",
     "A fast blit cannot be clipped while a clipper is attached"},
    {(RwInt32)0x8876023FU, "DDERR_NOBLTHW",
     "No blitter hardware is present"},
    {(RwInt32)0x88760240U, "DDERR_NODDROPSHW",
     "No hardware support for DirectDraw raster operations"},
    {(RwInt32)0x88760241U, "DDERR_OVERLAYNOTVISIBLE",
     "The overlay is hidden"},
    {(RwInt32)0x88760242U, "DDERR_NOOVERLAYDEST",
     "The overlay has no destination yet"},
    {(RwInt32)0x88760243U, "DDERR_INVALIDPOSITION",
     "The overlay position is not valid on its destination"},
    {(RwInt32)0x88760244U, "DDERR_NOTAOVERLAYSURFACE",
     "The surface is not an overlay surface"},
    {(RwInt32)0x88760245U, "DDERR_EXCLUSIVEMODEALREADYSET",
     "Another application already holds exclusive mode"},
    {(RwInt32)0x88760246U, "DDERR_NOTFLIPPABLE",
     "The surface cannot be flipped"},
    {(RwInt32)0x88760247U, "DDERR_CANTDUPLICATE",
     "Primary and 3D surfaces, and surfaces attached to them, cannot be duplicated"},
    {(RwInt32)0x88760248U, "DDERR_NOTLOCKED",
     "The surface was unlocked without being locked"},
    {(RwInt32)0x88760249U, "DDERR_CANTCREATEDC",
     "No device context can be created for the surface"},
    {(RwInt32)0x8876024AU, "DDERR_NODC",
     "The surface has no device context"},
    {(RwInt32)0x8876024BU, "DDERR_WRONGMODE",
     "The surface was created in another display mode and cannot be restored"},
    {(RwInt32)0x8876024CU, "DDERR_IMPLICITLYCREATED",
     "The surface was created along with another and cannot be restored alone"},
    {(RwInt32)0x8876024DU, "DDERR_NOTPALETTIZED",
     "The surface is not palettised"},
    {(RwInt32)0x8876024EU, "DDERR_UNSUPPORTEDMODE",
     "The display is in a mode that is not supported"},
    {(RwInt32)0x8876024FU, "DDERR_NOMIPMAPHW",
     "No hardware support for mip-maps"},
    {(RwInt32)0x88760250U, "DDERR_INVALIDSURFACETYPE",
     "The surface is of the wrong type for this operation"},
    {(RwInt32)0x88760258U, "DDERR_NOOPTIMIZEHW",
     "No hardware support for optimised surfaces"},
    {(RwInt32)0x88760259U, "DDERR_NOTLOADED",
     "The optimised surface has not been loaded yet"},
    {(RwInt32)0x8876026CU, "DDERR_DCALREADYCREATED",
     "A device context has already been handed out for the surface"},
    {(RwInt32)0x88760276U, "DDERR_NONONLOCALVIDMEM",
     "No non-local video memory is present"},
    {(RwInt32)0x88760280U, "DDERR_CANTPAGELOCK",
     "The surface cannot be page-locked"},
    {(RwInt32)0x88760294U, "DDERR_CANTPAGEUNLOCK",
     "The surface cannot be page-unlocked"},
    {(RwInt32)0x887602A8U, "DDERR_NOTPAGELOCKED",
     "The surface is not page-locked"},
    {(RwInt32)0x887602B2U, "DDERR_MOREDATA",
     "More data is available than the buffer can hold"},
    {(RwInt32)0x887602B7U, "DDERR_VIDEONOTACTIVE",
     "The video port is not active"},
    {(RwInt32)0x887602BBU, "DDERR_DEVICEDOESNTOWNSURFACE",
     "The surface belongs to another DirectDraw device"},
    {(RwInt32)0x887602BCU, "D3DERR_BADMAJORVERSION",
     "The Direct3D major version is not supported"},
    {(RwInt32)0x887602BDU, "D3DERR_BADMINORVERSION",
     "The Direct3D minor version is not supported"},
    {(RwInt32)0x887602C1U, "D3DERR_INVALID_DEVICE",
     "The Direct3D device asked for is not valid"},
    {(RwInt32)0x887602C6U, "D3DERR_EXECUTE_CREATE_FAILED",
     "An execute buffer could not be created"},
    {(RwInt32)0x887602C7U, "D3DERR_EXECUTE_DESTROY_FAILED",
     "An execute buffer could not be destroyed"},
    {(RwInt32)0x887602C8U, "D3DERR_EXECUTE_LOCK_FAILED",
     "An execute buffer could not be locked"},
    {(RwInt32)0x887602C9U, "D3DERR_EXECUTE_UNLOCK_FAILED",
     "An execute buffer could not be unlocked"},
    {(RwInt32)0x887602CAU, "D3DERR_EXECUTE_LOCKED",
     "The execute buffer is locked"},
    {(RwInt32)0x887602CBU, "D3DERR_EXECUTE_NOT_LOCKED",
     "The execute buffer is not locked"},
    {(RwInt32)0x887602CCU, "D3DERR_EXECUTE_FAILED",
     "The execute buffer's contents could not be executed"},
    {(RwInt32)0x887602CDU, "D3DERR_EXECUTE_CLIPPED_FAILED",
     "The execute buffer could not be executed with clipping"},
    {(RwInt32)0x887602D0U, "D3DERR_TEXTURE_NO_SUPPORT",
     "The device does not support textures"},
    {(RwInt32)0x887602D1U, "D3DERR_TEXTURE_CREATE_FAILED",
     "A texture could not be created"},
    {(RwInt32)0x887602D2U, "D3DERR_TEXTURE_DESTROY_FAILED",
     "A texture could not be destroyed"},
    {(RwInt32)0x887602D3U, "D3DERR_TEXTURE_LOCK_FAILED",
     "A texture could not be locked"},
    {(RwInt32)0x887602D4U, "D3DERR_TEXTURE_UNLOCK_FAILED",
     "A texture could not be unlocked"},
    {(RwInt32)0x887602D5U, "D3DERR_TEXTURE_LOAD_FAILED",
     "A texture could not be loaded"},
    {(RwInt32)0x887602D6U, "D3DERR_TEXTURE_SWAP_FAILED",
     "Two textures could not be swapped"},
    {(RwInt32)0x887602D7U, "D3DERR_TEXTURE_LOCKED",
     "The texture is locked"},
    {(RwInt32)0x887602D8U, "D3DERR_TEXTURE_NOT_LOCKED",
     "The texture is not locked"},
    {(RwInt32)0x887602D9U, "D3DERR_TEXTURE_GETSURF_FAILED",
     "The surface of a texture could not be obtained"},
    {(RwInt32)0x887602DAU, "D3DERR_MATRIX_CREATE_FAILED",
     "A matrix could not be created"},
    {(RwInt32)0x887602DBU, "D3DERR_MATRIX_DESTROY_FAILED",
     "A matrix could not be destroyed"},
    {(RwInt32)0x887602DCU, "D3DERR_MATRIX_SETDATA_FAILED",
     "A matrix's data could not be set"},
    {(RwInt32)0x887602DDU, "D3DERR_MATRIX_GETDATA_FAILED",
     "A matrix's data could not be read"},
    {(RwInt32)0x887602DEU, "D3DERR_SETVIEWPORTDATA_FAILED",
     "The viewport's data could not be set"},
    {(RwInt32)0x887602E4U, "D3DERR_MATERIAL_CREATE_FAILED",
     "A material could not be created"},
    {(RwInt32)0x887602E5U, "D3DERR_MATERIAL_DESTROY_FAILED",
     "A material could not be destroyed"},
    {(RwInt32)0x887602E6U, "D3DERR_MATERIAL_SETDATA_FAILED",
     "A material's data could not be set"},
    {(RwInt32)0x887602E7U, "D3DERR_MATERIAL_GETDATA_FAILED",
     "A material's data could not be read"},
    {(RwInt32)0x887602DFU, "D3DERR_INVALIDCURRENTVIEWPORT",
     "The current viewport is not valid"},
    {(RwInt32)0x887602E0U, "D3DERR_INVALIDPRIMITIVETYPE",
     "The primitive type is not valid"},
    {(RwInt32)0x887602E1U, "D3DERR_INVALIDVERTEXTYPE",
     "The vertex type is not valid"},
    {(RwInt32)0x887602E2U, "D3DERR_TEXTURE_BADSIZE",
     "The texture's size is not valid"},
    {(RwInt32)0x887602EEU, "D3DERR_LIGHT_SET_FAILED",
     "A light could not be set"},
    {(RwInt32)0x887602F8U, "D3DERR_SCENE_IN_SCENE",
     "A scene was begun inside another scene"},
    {(RwInt32)0x887602F9U, "D3DERR_SCENE_NOT_IN_SCENE",
     "The operation needs a scene, and none has begun"},
    {(RwInt32)0x887602FAU, "D3DERR_SCENE_BEGIN_FAILED",
     "The scene could not be begun"},
    {(RwInt32)0x887602FBU, "D3DERR_SCENE_END_FAILED",
     "The scene could not be ended"},
    {(RwInt32)0x88760302U, "D3DERR_INBEGIN",
     "The call is not allowed between Begin and End"},
    {(RwInt32)0x88760303U, "D3DERR_NOTINBEGIN",
     "The call is allowed only between Begin and End"},
    {(RwInt32)0x88760304U, "D3DERR_NOVIEWPORTS",
     "The device has no viewports"},
    {(RwInt32)0x88760305U, "D3DERR_VIEWPORTDATANOTSET",
     "The viewport's data has not been set"},
};

// Taken from the array, so adding or removing a row keeps the count, the bounds test and the
// search in step.
const RwInt32 resultCount = (RwInt32)(sizeof resultNames / sizeof resultNames[0]);

// Looks a result up by exact value and hands back the table's own row, or null for a value that is
// not listed. The callers here test for null before they touch the row.
const ResultName *findResult(RwInt32 result) {
    // The rows are not in numeric order: 0x80004005 stands before 0x80004001, and 0x887602E7
    // before 0x887602DF. A binary search would therefore miss entries unless the table were sorted
    // first. The walk costs little, as the report reaches it only for a non-zero result.
    for (const ResultName &entry : resultNames) {
        // The first match ends the search, so if two rows shared a value the later one would never
        // be reported.
        if (entry.value == result) return &entry;
    }
    return nullptr;
}

// Gives the platform's output call a function of the exact writer type, so that the same address
// can serve as the starting writer and as the one a null argument brings back.
void platformDebugOutput(const RwChar *text) { _rwOsDebugOutput(text); }

// The current writer, shared by the report and the plain text output. It is initialised with a
// constant address, so it is ready before any constructor of a static object runs. It must never
// be null, because the calls through it do not test it.
RwD3DDebugOutputFn debugOutput = platformDebugOutput;

}  // namespace

// The string belongs to the table. Zero has no row, so asking for the name of a success gives
// null, just as an unknown failure does; a caller that prints the name has to handle both.
const RwChar *_rwD3DErrorName(RwInt32 result) {
    const ResultName *entry = findResult(result);
    return entry != nullptr ? entry->name : nullptr;
}

// Does its own search, independent of the name lookup. Both use the same row, so for a given
// result either both return text or both return null.
const RwChar *_rwD3DErrorDescription(RwInt32 result) {
    const ResultName *entry = findResult(result);
    return entry != nullptr ? entry->description : nullptr;
}

// One more than the last valid index for _rwD3DErrorValue; a walk over the table runs from 0 up
// to, but not including, this number.
RwInt32 _rwD3DErrorCount(void) { return resultCount; }

// Goes from a position in the table to a result value, which can then be passed to the name and
// description lookups. The positions follow the order of the rows, so they change when a row is
// inserted and should not be stored.
RwInt32 _rwD3DErrorValue(RwInt32 index) {
    // An index below 0 or at the count and beyond gives 0. As no row holds 0, this cannot be
    // mistaken for an entry. The lower bound is tested first, so a negative index never reaches
    // the array.
    return index >= 0 && index < resultCount ? resultNames[index].value : 0;
}

// Meant to be used in pairs: keep the returned writer, install another, and pass the kept one back
// when done. Nested replacements unwind correctly if they are restored in reverse order.
RwD3DDebugOutputFn _rwD3DSetDebugOutput(RwD3DDebugOutputFn output) {
    // Read before the assignment below, which would otherwise lose the writer that the caller
    // needs for restoring.
    RwD3DDebugOutputFn previous = debugOutput;
    // Null selects the platform's writer instead of being stored. This keeps the pointer callable
    // at all times and lets a caller return to the default without having saved it.
    debugOutput = output != nullptr ? output : platformDebugOutput;
    // On the first call this is the platform's writer, a function that cannot be named outside
    // this source file; the returned pointer or a null argument is the way back to it.
    return previous;
}

// Passes the text on unchanged, with no position and no line break added. The pointer is read at
// each call, so a replaced writer takes effect from the next text onwards.
void _rwD3DDebugOutput(const RwChar *text) { debugOutput(text); }

RwInt32 _rwRePrintErrorDDD3D(RwInt32 result, const RwChar *file, RwInt32 line) {
    // Only zero is silent. The test is not for negative values, so a non-zero success code such as
    // S_FALSE, which is 1, is also reported and ends up as an unknown code.
    if (result == 0) return result;
    // Source paths can be long: the position is cut to fit, never overrun.
    RwChar position[256];
    // At most 255 characters and the terminating zero are written. The cut falls at the end, so a
    // path of 300 characters loses its line number as well as its tail. A null file name becomes
    // an empty one, giving for example "(40):". The cast makes the argument match %d whatever type
    // RwInt32 is built on.
    std::snprintf(position, sizeof position, "%s(%d):", file != nullptr ? file : "", (int)line);
    // The position goes out before the search, so known and unknown results both begin with it.
    // The text lies in a buffer on the stack, so a writer that wants to keep it must copy it
    // before returning.
    debugOutput(position);
    const ResultName *entry = findResult(result);
    if (entry == nullptr) {
        // This text carries its own line break, so an unknown result makes two calls to the writer
        // in all. The numeric value is not printed; the caller still receives it as the return
        // value.
        debugOutput("Unknown error code\n");
        return result;
    }
    // A known result makes five calls in all: position, name, separator, description and line
    // break. A writer that collects messages has to join the pieces and can take the line break as
    // the end of one report.
    debugOutput(entry->name);
    debugOutput(": ");
    debugOutput(entry->description);
    debugOutput("\n");
    // The same value comes back on all three paths, so a caller can compare the whole expression
    // with zero exactly as it would the DirectX call itself.
    return result;
}
