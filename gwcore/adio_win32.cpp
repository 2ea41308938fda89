// The audio backend on DirectSound and DirectMusic through COM: the sound
// object with its primary buffer, WAV files read with the multimedia RIFF
// functions into static buffers played as duplicates, and MIDI files
// loaded as segments played as clones through a performance on the first
// output port.
#include <initguid.h>

#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <dsound.h>
#include <dmerror.h>
#include <dmusicc.h>
#include <dmusici.h>

#include <cstdlib>
#include <cstring>

#include "adiodx.h"
#include "gwcore.h"

namespace {

// The performance and segments are asked for as their second versions;
// every method used here is one of the first versions, whose declarations
// the headers carry, so the second versions are reached through those.
typedef IDirectMusicPerformance IDirectMusicPerformance2;
typedef IDirectMusicSegment IDirectMusicSegment2;

// The state of the most recent WAV load, kept until the next one.
struct WavReader {
    // One heap block of 18 bytes plus the extra format bytes; formatSize is that whole length, the
    // number dxWavFormat reports. Null with size 0 when the load found no usable format.
    WAVEFORMATEX *format;
    UINT formatSize;
    // Stays open after dxWavLoad returns, so that refillPrimary can read the samples again. Null
    // means there is no file to read or to close.
    HMMIO mmio;
    // Its cksize counts down as wavReadData consumes the chunk; wavFindData puts the full length
    // back.
    MMCKINFO data;
    MMCKINFO riff;
};

// The one state behind the whole backend, zero until the first init. dxSoundInit fills sound and
// primary and has dxMusicInit fill the music half, while each dxWavLoad replaces reader and block.
// Samples, voices, segments and clones are not listed here: they go to the caller as bare COM
// references, and the caller has to give them back through dxSoundStop or dxRelease. Nothing here
// is locked, so calls must not overlap.
struct DirectX {
    IDirectSound *sound;
    IDirectSoundBuffer *primary;
    IDirectMusic *music;
    IDirectMusicPerformance2 *performance;
    IDirectMusicPort *port;
    // Set once CoInitialize has succeeded, so that dxMusicClose balances it with exactly one
    // CoUninitialize, however far the rest of the init got.
    bool comStarted;
    WavReader *reader;
    BYTE *block;  // the last file's sample data
    DWORD blockSize;
};

DirectX dx;

// Clearing the pointer along with the reference makes a repeated close harmless, and lets the null
// checks elsewhere tell what is still held.
template <typename T>
void releaseVariable(T **variable) {
    if (*variable != nullptr) (*variable)->Release();
    *variable = nullptr;
}

HWND mainWindow(void) { return RsGlobal.ps != nullptr ? (HWND)RsGlobal.ps->window : nullptr; }

// ---- WAV files ---------------------------------------------------------------------

void readerFree(void) {
    if (dx.reader == nullptr) return;
    // The reader is allocated zeroed and a load can stop at any step, so the file and the format
    // may each still be null here.
    if (dx.reader->mmio != nullptr) mmioClose(dx.reader->mmio, 0);
    std::free(dx.reader->format);
    std::free(dx.reader);
    dx.reader = nullptr;
}

void blockFree(void) {
    std::free(dx.block);
    dx.block = nullptr;
    dx.blockSize = 0;
}

// Descends into the RIFF WAVE chunk and reads its "fmt " chunk into a new
// WAVEFORMATEX with its extra bytes: 1; 0 without a format; E_FAIL when the
// extra bytes are short.
HRESULT wavReadFormat(HMMIO mmio, MMCKINFO *riff, WAVEFORMATEX **format, UINT *formatSize) {
    *format = nullptr;
    *formatSize = 0;
    // With no parent and no search flag this takes whatever chunk comes first in the file, so its
    // id and form type have to be checked afterwards.
    if (mmioDescend(mmio, riff, nullptr, 0) != 0) return 0;
    if (riff->ckid != FOURCC_RIFF || riff->fccType != mmioFOURCC('W', 'A', 'V', 'E')) return 0;
    MMCKINFO fmt;
    std::memset(&fmt, 0, sizeof fmt);
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // MMIO_FINDCHUNK skips other chunks inside the RIFF chunk until the id set above turns up. A
    // chunk under 16 bytes cannot hold the fields common to all formats.
    if (mmioDescend(mmio, &fmt, riff, MMIO_FINDCHUNK) != 0 || fmt.cksize < 16) return 0;
    BYTE common[16];
    if (mmioRead(mmio, (HPSTR)common, sizeof common) != (LONG)sizeof common) return 0;
    // The file stores numbers low byte first: the bytes 02 00 give tag 2.
    const WORD tag = (WORD)(common[0] | common[1] << 8);
    WORD extra = 0;
    // A PCM chunk is taken to end after the 16 common bytes, so its count of extra bytes stays 0;
    // for other tags the count is read from the next two bytes.
    if (tag != WAVE_FORMAT_PCM) {
        BYTE size[2];
        if (mmioRead(mmio, (HPSTR)size, sizeof size) != (LONG)sizeof size) return 0;
        extra = (WORD)(size[0] | size[1] << 8);
    }
    // 18 is the 16 common bytes plus the two-byte extra count that closes a WAVEFORMATEX. PCM
    // gives 18 bytes, and a format with 32 extra bytes gives 50.
    BYTE *block = (BYTE *)std::malloc(18u + extra);
    if (block == nullptr) return 0;
    std::memcpy(block, common, sizeof common);
    // Written for PCM as well, where the file gave no count, so that no byte of the block is left
    // unset.
    block[16] = (BYTE)(extra & 0xFF);
    block[17] = (BYTE)(extra >> 8);
    // Short extra bytes are the one case reported as a failure code. The other early exits return
    // 0, which FAILED does not catch; dxWavLoad notices those by the null format.
    if (extra != 0 && mmioRead(mmio, (HPSTR)(block + 18), extra) != (LONG)extra) {
        std::free(block);
        return E_FAIL;
    }
    if (mmioAscend(mmio, &fmt, 0) != 0) {
        std::free(block);
        return 0;
    }
    *format = (WAVEFORMATEX *)block;
    *formatSize = 18u + extra;
    return 1;
}

HRESULT wavFindData(HMMIO mmio, MMCKINFO *data, const MMCKINFO *riff) {
    // The RIFF chunk's data begins with its four-byte form type, so the first inner chunk lies 4
    // bytes further on. With the RIFF header at offset 0, dwDataOffset is 8 and the search starts
    // at 12. Seeking there each time lets the function be called again after the data has been
    // read.
    if (mmioSeek(mmio, (LONG)(riff->dwDataOffset + 4), SEEK_SET) == -1) return E_FAIL;
    std::memset(data, 0, sizeof *data);
    data->ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(mmio, data, (MMCKINFO *)riff, MMIO_FINDCHUNK) != 0) return E_FAIL;
    return 0;
}

// Reads up to `count` bytes of what remains of the data chunk through the
// file's own buffer.
HRESULT wavReadData(HMMIO mmio, UINT count, BYTE *block, MMCKINFO *data, UINT *read) {
    *read = 0;
    // A copy of the file's buffer state: the loop below takes bytes straight from pchNext, and the
    // file itself learns of it only through mmioSetInfo.
    MMIOINFO info;
    if (mmioGetInfo(mmio, &info, 0) != 0) return E_FAIL;
    // The request is cut to what the chunk has left, and that amount is taken off cksize before
    // anything is read. With 100 bytes left, a request for 300 becomes 100 and leaves 0.
    if (count > data->cksize) count = data->cksize;
    data->cksize -= count;
    HRESULT result = 0;
    for (UINT i = 0; i < count; i++) {
        if (info.pchNext == info.pchEndRead) {
            // mmioAdvance refills the buffer. If it succeeds but brings no new bytes, the file has
            // ended inside the chunk, which is a failure too; without that test the loop would
            // read past the buffer.
            if (mmioAdvance(mmio, &info, MMIO_READ) != 0 || info.pchNext == info.pchEndRead) {
                result = E_FAIL;
                break;
            }
        }
        block[i] = (BYTE)*info.pchNext++;
    }
    // Hands the advanced position back to the file, after a failed read as well. Without it the
    // next mmio call would work from the old position.
    if (mmioSetInfo(mmio, &info, 0) != 0) return E_FAIL;
    if (result == 0) *read = count;
    return result;
}

// The data block replaced by one of `size` bytes; false (and "Out of
// Memory!") when there is no memory.
bool blockRenew(DWORD size) {
    blockFree();
    // At least one byte is asked for, because malloc(0) may return null and that would look like a
    // lack of memory.
    dx.block = (BYTE *)std::malloc(size != 0 ? size : 1);
    if (dx.block == nullptr) {
        GWDebugPrint("Out of Memory!\n");
        return false;
    }
    dx.blockSize = size;
    return true;
}

// Copies the data block into the buffer from its start.
bool bufferFill(IDirectSoundBuffer *buffer, DWORD size) {
    void *first = nullptr, *second = nullptr;
    DWORD firstSize = 0, secondSize = 0;
    // The lock starts at offset 0, so a region no longer than the buffer does not wrap and lies
    // wholly in the first part. The second part is not written, but Unlock needs both back.
    if (FAILED(buffer->Lock(0, size, &first, &firstSize, &second, &secondSize, 0))) return false;
    std::memcpy(first, dx.block, firstSize < size ? firstSize : size);
    buffer->Unlock(first, firstSize, second, secondSize);
    return true;
}

// Opens the file, reads its format, creates a static buffer of the data chunk's size and copies
// the samples in through dx.block. The caller owns the returned buffer. The reader is left in dx
// even when the load fails, so dxWavFormat and refillPrimary answer for this file until the next
// load or close.
IDirectSoundBuffer *dxWavLoad(const RwChar *fileName) {
    readerFree();
    dx.reader = (WavReader *)std::calloc(1, sizeof(WavReader));
    if (dx.reader == nullptr || fileName == nullptr || dx.sound == nullptr) return nullptr;
    WavReader *reader = dx.reader;
    reader->mmio = mmioOpenA((LPSTR)fileName, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (reader->mmio == nullptr) return nullptr;
    const HRESULT format = wavReadFormat(reader->mmio, &reader->riff, &reader->format, &reader->formatSize);
    if (FAILED(format)) {
        mmioClose(reader->mmio, 0);
        // Cleared so that readerFree does not close the file a second time and refillPrimary sees
        // that there is nothing to read.
        reader->mmio = nullptr;
        return nullptr;
    }
    // Without a format or a data chunk no buffer can be made.
    IDirectSoundBuffer *buffer = nullptr;
    if (reader->format != nullptr && wavFindData(reader->mmio, &reader->data, &reader->riff) == 0) {
        DSBUFFERDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        // A control has to be asked for at creation, or the later volume, pan and frequency calls
        // on the buffer fail. Duplicates made in dxSoundPlay have the controls of the sample they
        // come from.
        desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                       DSBCAPS_GETCURRENTPOSITION2;
        desc.dwBufferBytes = reader->data.cksize;
        desc.lpwfxFormat = reader->format;
        if (FAILED(dx.sound->CreateSoundBuffer(&desc, &buffer, nullptr))) buffer = nullptr;
    }
    if (buffer == nullptr) {
        GWDebugPrint("FillBuffer failed Creating SoundBuffer\n");
        return nullptr;
    }
    // Taken before the read, since wavReadData lowers cksize as it goes.
    const DWORD size = reader->data.cksize;
    if (!blockRenew(size)) {
        buffer->Release();
        return nullptr;
    }
    // A data chunk shorter than it claims is refused: the buffer would
    // play whatever the block held before.
    UINT read = 0;
    if (wavReadData(reader->mmio, size, dx.block, &reader->data, &read) != 0 || read != size) {
        buffer->Release();
        return nullptr;
    }
    // Rewinds for refillPrimary. After reading a chunk of 1000 bytes cksize is 0 and the position
    // is at its end; descending again makes it 1000 at the first sample.
    wavFindData(reader->mmio, &reader->data, &reader->riff);
    if (!bufferFill(buffer, size)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// The last WAV file's data read again into the primary buffer.
RwInt32 refillPrimary(void) {
    WavReader *reader = dx.reader;
    if (reader == nullptr || reader->mmio == nullptr) return 0;
    // This is the full chunk length only because each complete read is followed by wavFindData,
    // here as in dxWavLoad.
    const DWORD size = reader->data.cksize;
    if (!blockRenew(size)) return 0;
    UINT read = 0;
    if (wavReadData(reader->mmio, size, dx.block, &reader->data, &read) != 0) return 0;
    wavFindData(reader->mmio, &reader->data, &reader->riff);
    return bufferFill(dx.primary, size) ? 1 : 0;
}

// A lost primary buffer is restored, a bounded number of times: while the
// sound device stays away the game goes on without the play.
RwInt32 restorePrimary(void) {
    // Without a primary buffer there is nothing to restore, so the play may go ahead.
    if (dx.primary == nullptr) return 1;
    DWORD status = 0;
    if (FAILED(dx.primary->GetStatus(&status))) return 0;
    if ((status & DSBSTATUS_BUFFERLOST) == 0) return 1;
    bool restored = false;
    // Each round tries twice with a 10 ms sleep between. If the buffer stays lost, the 20 rounds
    // hold the caller for at least 200 ms before the play is refused.
    for (int round = 0; round < ADIODX_RESTOREROUNDS && !restored; round++) {
        HRESULT result = dx.primary->Restore();
        if (result == DSERR_BUFFERLOST) {
            Sleep(10);
            result = dx.primary->Restore();
        }
        restored = result == DS_OK;
    }
    if (!restored) return 0;
    // The answer is not looked at: once the buffer itself is restored, the play goes on whether or
    // not it could be refilled.
    refillPrimary();
    return 1;
}

// ---- Sound ----------------------------------------------------------------------------

IDirectSoundBuffer *asBuffer(void *handle) { return (IDirectSoundBuffer *)handle; }
// Null both for a missing voice pointer and for a voice that holds no buffer, so the voice
// functions need a single check.
IDirectSoundBuffer *voiceBuffer(ADIOVoice *voice) {
    return voice != nullptr ? asBuffer(*voice) : nullptr;
}

RwInt32 dxMusicInit(IDirectSound *sound);
RwInt32 dxMusicClose(void);

// Brings up the device, the cooperative level, the primary buffer and its format, then the music
// half. Each failure undoes the earlier steps, so the backend is either wholly up or down. It must
// start from a closed backend, because the two pointers are cleared without a release.
RwInt32 dxSoundInit(void) {
    dx.sound = nullptr;
    dx.primary = nullptr;
    readerFree();
    blockFree();
    if (FAILED(DirectSoundCreate(nullptr, &dx.sound, nullptr))) {
        dx.sound = nullptr;
        GWDebugPrint("Failed Creating DirectSound Object\n");
        return 0;
    }
    // Priority level has to be set before SetFormat below, which DirectSound refuses at the normal
    // level.
    if (FAILED(dx.sound->SetCooperativeLevel(mainWindow(), DSSCL_PRIORITY))) {
        GWDebugPrint("Failed setting Co-op level\n");
        releaseVariable(&dx.sound);
        return 0;
    }
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // A primary buffer is described without a size or a format, so both stay zero here and the
    // format is set afterwards. The volume control is what dxSoundSetMasterVolume relies on.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    if (FAILED(dx.sound->CreateSoundBuffer(&desc, &dx.primary, nullptr))) {
        dx.primary = nullptr;
        GWDebugPrint("Failed creating Primary Buffer\n");
        releaseVariable(&dx.sound);
        return 0;
    }
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    // Two channels of 16 bits make 4 bytes per frame, and 22050 frames a second make 88200 bytes.
    // The fields must agree with each other or the format is refused.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 88200;
    if (FAILED(dx.primary->SetFormat(&format))) {
        GWDebugPrint("Cannot set Primary Buffer's Format\n");
        releaseVariable(&dx.primary);
        releaseVariable(&dx.sound);
        return 0;
    }
    // dxMusicInit leaves whatever it had created in dx when it fails, so dxMusicClose runs here
    // too, before the sound object that the performance was given is released.
    if (dxMusicInit(dx.sound) != 1) {
        dxMusicClose();
        releaseVariable(&dx.primary);
        releaseVariable(&dx.sound);
        return 0;
    }
    return 1;
}

// Closes the sound half only; the performance, the port and COM are left to dxMusicClose. Buffers
// still held by the caller are not released here.
RwInt32 dxSoundClose(void) {
    releaseVariable(&dx.primary);
    releaseVariable(&dx.sound);
    readerFree();
    blockFree();
    GWDebugPrint("Audio UnInitialised\n");
    return 1;
}

ADIOSample dxSampleLoad(const RwChar *fileName) { return (ADIOSample)dxWavLoad(fileName); }

// Each play gets its own duplicate, which shares the sample's memory but has its own position and
// settings, so one sample can sound several times at once. On success the voice owns the duplicate
// until dxSoundStop; on a failure after the first check the voice is null.
RwInt32 dxSoundPlay(ADIOSample sample, ADIOVoice *voice, RwInt32 loop, RwInt32) {
    if (voice == nullptr || sample == nullptr || dx.sound == nullptr) return 0;
    IDirectSoundBuffer *copy = nullptr;
    *voice = nullptr;
    if (FAILED(dx.sound->DuplicateSoundBuffer(asBuffer(sample), &copy)) || copy == nullptr) return 0;
    if (restorePrimary() != 1) {
        copy->Release();
        return 0;
    }
    // The second argument is the priority, which must be 0 for buffers made without voice
    // management.
    if (FAILED(copy->Play(0, 0, loop ? DSBPLAY_LOOPING : 0))) {
        GWDebugPrint("Failed Playing Sound\n");
        copy->Release();
        return 0;
    }
    *voice = (ADIOVoice)copy;
    return 1;
}

RwInt32 dxSoundStop(ADIOVoice *voice) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    if (buffer == nullptr) return 0;
    const HRESULT stopped = buffer->Stop();
    // Released even if Stop failed, and the voice is cleared, so a second stop finds nothing and
    // returns 0.
    buffer->Release();
    *voice = nullptr;
    return SUCCEEDED(stopped) ? 1 : 0;
}

// A voice that has run out returns 0 here but still holds its buffer until dxSoundStop is called.
RwInt32 dxSoundIsPlaying(ADIOVoice *voice) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    DWORD status = 0;
    if (buffer == nullptr || FAILED(buffer->GetStatus(&status))) return 0;
    return (status & DSBSTATUS_PLAYING) != 0 ? 1 : 0;
}

RwInt32 dxSoundSetVolume(ADIOVoice *voice, RwInt32 volume) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    if (buffer == nullptr) return 0;
    // ADIOVolumeToBackend turns the caller's volume into the hundredths of a decibel that
    // SetVolume expects; dxSoundGetVolume goes the other way.
    const HRESULT result = buffer->SetVolume(ADIOVolumeToBackend(volume));
    if (SUCCEEDED(result)) return 1;
    if (result == DSERR_CONTROLUNAVAIL) GWErrorLog("Control Unavailable");
    if (result == DSERR_PRIOLEVELNEEDED) GWErrorLog("Priority level needed");
    if (result == DSERR_GENERIC) GWErrorLog("Generic");
    if (result == DSERR_INVALIDPARAM) GWErrorLog("Invalid arg");
    return 0;
}

RwInt32 dxSoundGetVolume(ADIOVoice *voice, RwInt32 *volume) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    LONG hundredths = 0;
    if (buffer == nullptr || volume == nullptr || FAILED(buffer->GetVolume(&hundredths))) return 0;
    *volume = ADIOVolumeFromBackend((RwInt32)hundredths);
    return 1;
}

RwInt32 dxSoundSetPan(ADIOVoice *voice, RwInt32 pan) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    if (buffer == nullptr) return 0;
    return SUCCEEDED(buffer->SetPan(ADIOPanToBackend(pan))) ? 1 : 0;
}

RwInt32 dxSoundGetPan(ADIOVoice *voice, RwInt32 *pan) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    LONG hundredths = 0;
    if (buffer == nullptr || pan == nullptr || FAILED(buffer->GetPan(&hundredths))) return 0;
    *pan = ADIOPanFromBackend((RwInt32)hundredths);
    return 1;
}

RwInt32 dxSoundSetFrequency(ADIOVoice *voice, RwUInt32 hertz) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    if (buffer == nullptr) return 0;
    // Held within 100 to 100000 Hz. This also keeps out 0, which DirectSound takes as a request
    // for the sample's original rate.
    if (hertz < 100) hertz = 100;
    if (hertz > 100000) hertz = 100000;
    return SUCCEEDED(buffer->SetFrequency(hertz)) ? 1 : 0;
}

RwInt32 dxSoundGetFrequency(ADIOVoice *voice, RwUInt32 *hertz) {
    IDirectSoundBuffer *buffer = voiceBuffer(voice);
    DWORD frequency = 0;
    if (buffer == nullptr || hertz == nullptr || FAILED(buffer->GetFrequency(&frequency))) return 0;
    *hertz = frequency;
    return 1;
}

// Only the first entry of `volumes` is read. It acts on the primary buffer, into which all voices
// are mixed.
RwInt32 dxSoundSetMasterVolume(const RwInt32 *volumes) {
    if (volumes == nullptr || dx.primary == nullptr) return 0;
    return SUCCEEDED(dx.primary->SetVolume(ADIOVolumeToBackend(volumes[0]))) ? 1 : 0;
}

// ---- Music ------------------------------------------------------------------------------

// Prints why CreatePort failed.
void printPortFailure(HRESULT result) {
    GWDebugPrint("Unable to create the requested DirectMusic port\n");
    if (result == DMUS_E_DSOUND_NOT_SET) {
        GWDebugPrint("DPort fail: DSound not set\n");
    } else if (result == E_INVALIDARG) {
        GWDebugPrint("DPort fail: Invalid arg.\n");
    } else if (result == E_NOINTERFACE) {
        GWDebugPrint("DPort fail: No interface\n");
    } else if (result == E_OUTOFMEMORY) {
        GWDebugPrint("DPort fail: Outta mem.\n");
    } else if (result == E_POINTER) {
        GWDebugPrint("DPort fail: Pointer\n");
    } else {
        GWDebugPrint("DPort fail: ??\n");
    }
}

// Makes the port of `caps` the music port: created, activated, added to
// the performance with channel block 0.
RwInt32 activatePort(DMUS_PORTCAPS *caps) {
    // The DirectX 7 layout is passed under the general type; dwSize tells CreatePort which one it
    // is.
    DMUS_PORTPARAMS7 params;
    std::memset(&params, 0, sizeof params);
    params.dwSize = sizeof params;
    // Only members flagged here are looked at. The effects flag is given along with a value of 0,
    // which asks for no effects rather than for the port's default.
    params.dwValidParams = DMUS_PORTPARAMS_CHANNELGROUPS | DMUS_PORTPARAMS_EFFECTS;
    // One channel group is 16 MIDI channels, and block 0 below maps the performance's channels 0
    // to 15 onto group 1 of this port.
    params.dwChannelGroups = 1;
    params.dwEffectFlags = 0;
    const HRESULT created = dx.music->CreatePort(caps->guidPort, (DMUS_PORTPARAMS *)&params, &dx.port, nullptr);
    if (FAILED(created)) {
        dx.port = nullptr;
        printPortFailure(created);
        return 0;
    }
    if (FAILED(dx.port->Activate(TRUE))) {
        if (dx.port->Activate(TRUE) == DSERR_NODRIVER) GWDebugPrint("No sound drivers\n");
        GWDebugPrint("Failed to activate the port\n");
        return 0;
    }
    GWDebugPrint("Port activated\n");
    if (FAILED(dx.performance->AddPort(dx.port))) {
        GWDebugPrint("Unable to add the requested port to the performance.\n");
        return 0;
    }
    // Without this assignment the performance has no route from its channels to the port, so
    // adding the port is not enough.
    if (FAILED(dx.performance->AssignPChannelBlock(0, dx.port, 1))) {
        GWDebugPrint("Unable to add the requested DirectMusic port to the performance.\n");
        return 0;
    }
    return 1;
}

// The first output port in enumeration order becomes the music port; the
// others are only printed.
RwInt32 openPort(void) {
    GWDebugPrint("GetPorts\n");
    bool activated = false;
    // The end of the list is found by EnumPort returning S_FALSE, so the loop has no bound of its
    // own. Input ports are passed over silently, and any other result or port class ends the
    // search with 0.
    for (DWORD index = 0;; index++) {
        GWDebugPrint("Rr[%d]\n", (int)index);
        DMUS_PORTCAPS *caps = (DMUS_PORTCAPS *)std::calloc(1, sizeof(DMUS_PORTCAPS));
        if (caps == nullptr) {
            GWDebugPrint("Failed to alloc Port Memory\n");
            return 0;
        }
        caps->dwSize = sizeof(DMUS_PORTCAPS);
        const HRESULT result = dx.music->EnumPort(index, caps);
        if (result == S_OK && caps->dwClass == DMUS_PC_OUTPUTCLASS) {
            // A description that cannot be converted or does not fit in 256 bytes is printed as an
            // empty string.
            char description[256];
            if (WideCharToMultiByte(CP_ACP, 0, caps->wszDescription, -1, description, sizeof description,
                                    nullptr, nullptr) == 0) {
                description[0] = '\0';
            }
            GWDebugPrint("Port: %s\n", description);
            if (!activated) {
                const RwInt32 done = activatePort(caps);
                if (done != 1) {
                    std::free(caps);
                    return 0;
                }
                activated = true;
            }
        } else if (result != S_FALSE && !(result == S_OK && caps->dwClass == DMUS_PC_INPUTCLASS)) {
            GWDebugPrint("Moo.\n");
            std::free(caps);
            return 0;
        }
        std::free(caps);
        // Reached with S_OK to go on to the next index, or with S_FALSE at the end of the list. A
        // machine with no output port therefore still gives 1.
        if (result != S_OK) break;
    }
    return 1;
}

// Leaves partial results in dx on failure; the caller has to run dxMusicClose, as dxSoundInit
// does.
RwInt32 dxMusicInit(IDirectSound *sound) {
    if (sound == nullptr) return 0;
    // S_FALSE, meaning COM was already up on this thread, counts as success and still needs its
    // own CoUninitialize.
    if (FAILED(CoInitialize(nullptr))) return 0;
    dx.comStarted = true;
    if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                                IID_IDirectMusicPerformance2, (void **)&dx.performance))) {
        dx.performance = nullptr;
        GWErrorLog("Performance Object not created");
        return 0;
    }
    // dx.music is null on entry, so Init creates the DirectMusic object and hands it back. The
    // performance plays through the given sound object instead of making its own.
    if (FAILED(dx.performance->Init(&dx.music, sound, nullptr))) {
        GWErrorLog("Performance failed initialisation");
        return 0;
    }
    // The answer is ignored, so a machine without a usable port still gets its sound effects.
    openPort();
    return 1;
}

// Copes with any stage of init, as each part is checked before it is used. CloseDown comes before
// the performance is released, and CoUninitialize comes last because the releases still need COM.
RwInt32 dxMusicClose(void) {
    if (dx.performance != nullptr) {
        dx.performance->Stop(nullptr, nullptr, 0, 0);
        dx.performance->CloseDown();
    }
    releaseVariable(&dx.port);
    releaseVariable(&dx.performance);
    releaseVariable(&dx.music);
    if (dx.comStarted) CoUninitialize();
    dx.comStarted = false;
    return 1;
}

// A tune the loader could not give, or that the performance cannot take,
// is no tune: null, with the loader released on every path.
ADIOSegment dxMusicLoad(const RwChar *fileName) {
    IDirectMusicLoader *loader = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader,
                                (void **)&loader))) {
        GWDebugPrint("Loader Object not created\n");
        return nullptr;
    }
    GWDebugPrint("Loading MIDI file: %s\n", fileName != nullptr ? fileName : "");
    DMUS_OBJECTDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // The full path flag makes the loader take the name as it stands instead of searching its own
    // directory for it.
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME | DMUS_OBJ_FULLPATH;
    desc.guidClass = CLSID_DirectMusicSegment;
    IDirectMusicSegment2 *segment = nullptr;
    // The chain stops at the first failure, so a null name never reaches the conversion. A name
    // too long for wszFileName makes the conversion return 0 and fails the load.
    bool loaded = fileName != nullptr &&
                  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, fileName, -1, desc.wszFileName,
                                      DMUS_MAX_FILENAME) != 0 &&
                  SUCCEEDED(loader->GetObject(&desc, IID_IDirectMusicSegment2, (void **)&segment)) &&
                  segment != nullptr;
    // Marking the segment as a standard MIDI file must come before the download, which then picks
    // its instruments by that rule.
    loaded = loaded &&
             SUCCEEDED(segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, dx.performance)) &&
             SUCCEEDED(segment->SetParam(GUID_Download, 0xFFFFFFFF, 0, 0, dx.performance));
    loader->Release();
    if (!loaded) {
        if (segment != nullptr) segment->Release();
        return nullptr;
    }
    return (ADIOSegment)segment;
}

IDirectMusicSegment *asSegment(void *handle) { return (IDirectMusicSegment *)handle; }

// Plays a clone, so that the loaded segment stays unchanged and each play can have its own repeat
// count. The clone is the instance handle, and the caller must release it with dxRelease.
RwInt32 dxMusicPlay(ADIOSegment segment, ADIOMidiHandle *instance, RwInt32 loop) {
    if (segment == nullptr || instance == nullptr || dx.performance == nullptr) return 0;
    *instance = nullptr;
    IDirectMusicSegment *clone = nullptr;
    if (FAILED(((IDirectMusicSegment2 *)segment)->Clone(0, 0, &clone)) || clone == nullptr) return 0;
    // Repeats are counted on top of the first pass, so a looped tune is played 1000 times rather
    // than without end.
    if (loop && clone->SetRepeats(999) != 0) {
        clone->Release();
        return 0;
    }
    IDirectMusicSegmentState *state = nullptr;
    if (FAILED(dx.performance->PlaySegment(clone, 0, 0, &state))) {
        clone->Release();
        return 0;
    }
    // The state object is not used, since stopping and asking are done by the clone; its reference
    // has to be dropped here.
    if (state != nullptr) state->Release();
    *instance = (ADIOMidiHandle)clone;
    // Holds the calling thread for about 50 ms without sleeping. The unsigned subtraction stays
    // right when the tick count wraps around.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 50) {
    }
    return 1;
}

// Stops the clone but neither releases it nor clears the handle, unlike dxSoundStop; dxRelease
// does the rest.
RwInt32 dxMusicStop(ADIOMidiHandle *instance) {
    if (instance == nullptr || *instance == nullptr || dx.performance == nullptr) return 0;
    return SUCCEEDED(dx.performance->Stop(asSegment(*instance), nullptr, 0, 0)) ? 1 : 0;
}

RwInt32 dxMusicIsPlaying(ADIOMidiHandle *instance) {
    if (instance == nullptr || *instance == nullptr || dx.performance == nullptr) return 0;
    const HRESULT result = dx.performance->IsPlaying(asSegment(*instance), nullptr);
    if (result == S_OK) return 1;
    if (result == S_FALSE || result == E_POINTER || result == DMUS_E_NO_MASTER_CLOCK) return 0;
    return 1;
}

// One function serves samples, segments and instances, because every COM interface begins with the
// methods of IUnknown. The caller's handle is not cleared, so it must not be used again.
RwInt32 dxRelease(void *object) {
    if (object == nullptr) return 0;
    ((IUnknown *)object)->Release();
    return 1;
}

RwUInt32 dxWavFormat(RwUInt8 *format, RwUInt32 capacity) {
    if (dx.reader == nullptr || dx.reader->format == nullptr) return 0;
    const RwUInt32 size = dx.reader->formatSize;
    // Copied only if it fits whole. The size is returned either way, so a caller can ask with a
    // null buffer first and come back with enough room.
    if (format != nullptr && size <= capacity) std::memcpy(format, dx.reader->format, size);
    return size;
}

// Filled by position, so the order must be that of ADIOBackendInterface. Several entries share a
// signature, dxSoundStop and dxSoundIsPlaying for example, and the compiler would not notice them
// swapped.
const ADIOBackendInterface directXBackend = {
    dxSoundInit,        dxSoundClose,         dxMusicClose,      dxSampleLoad,
    dxSoundPlay,        dxSoundStop,          dxSoundIsPlaying,  dxSoundSetVolume,
    dxSoundGetVolume,   dxSoundSetPan,        dxSoundGetPan,     dxSoundSetFrequency,
    dxSoundGetFrequency, dxSoundSetMasterVolume, dxMusicLoad,    dxMusicPlay,
    dxMusicStop,        dxMusicIsPlaying,     dxRelease,         dxWavFormat,
};

}  // namespace

const ADIOBackendInterface *ADIODirectXBackend(void) { return &directXBackend; }

// Only pointers change hands and no reference is added or released, so a second call with the same
// variables puts everything back.
void _adioDirectXSwapSound(IDirectSound **sound, IDirectSoundBuffer **primary) {
    IDirectSound *keptSound = dx.sound;
    IDirectSoundBuffer *keptPrimary = dx.primary;
    dx.sound = *sound;
    dx.primary = *primary;
    *sound = keptSound;
    *primary = keptPrimary;
}

// The performance is not exchanged: a port that opens is added to the backend's own performance,
// which must exist by then.
RwInt32 _adioDirectXOpenPort(IDirectMusic *music) {
    IDirectMusic *keptMusic = dx.music;
    IDirectMusicPort *keptPort = dx.port;
    dx.music = music;
    dx.port = nullptr;
    const RwInt32 answer = openPort();
    // Drops the port that openPort made before the kept one is put back, which would otherwise
    // overwrite the only pointer to it.
    releaseVariable(&dx.port);
    dx.music = keptMusic;
    dx.port = keptPort;
    return answer;
}
