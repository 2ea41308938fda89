/*
 * Runs the engine core for tests without its normal lifecycle, and replaces its memory, file and
 * debug hooks with observable ones. CoreInit prepares the static template, TestEngine::Start moves
 * that state into a larger instance where the modules open, and Stop followed by CoreShutdown
 * undoes both. The hooks are plain functions without a user pointer, so they find their state
 * through file-level variables. Helpers that swap a hook save the old one and put it back on
 * destruction, so nested ones must end in reverse order.
 */
#include "coretest.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace kztest {

bool CoreInit(const RwOsMemoryInterface *memory) {
    const RwOsMemoryInterface counting = CountingMemory::Interface();
    if (memory == nullptr) {
        // Blocks left over from an earlier test would otherwise be charged to this one by
        // NothingOutstanding.
        CountingMemory::Forget();
        memory = &counting;
    }
    _rwEngineCurrent = &_rwEngineTemplate;
    // Clearing the template before the first open call keeps settings of an earlier session out of
    // this one.
    std::memset(&_rwEngineTemplate, 0, sizeof _rwEngineTemplate);
    if (!_rwStringOpen()) return false;
    if (!_rwDebugOpen()) return false;
    if (!_rwMemoryOpen(memory)) {
        _rwDebugClose();
        return false;
    }
    if (!_rwFileSystemOpen()) {
        _rwMemoryClose();
        _rwDebugClose();
        return false;
    }
    if (!_rwPluginRegistryOpen()) {
        _rwFileSystemClose();
        _rwMemoryClose();
        _rwDebugClose();
        return false;
    }
    return true;
}

void CoreShutdown() {
    _rwPluginRegistryClose();
    _rwFileSystemClose();
    _rwMemoryClose();
    _rwDebugClose();
    _rwStringClose();
    // Cleared last, so an instance stays current while the parts close. The MemoryFiles destructor
    // tests for this null before it touches the file table.
    _rwEngineCurrent = nullptr;
}

// ---- TestEngine ----------------------------------------------------------

TestEngine::TestEngine() {
    registry_ = rwPLUGINREGISTRYINIT(rwENGINEINSTANCEBASESIZE, 0);
}

TestEngine::~TestEngine() {
    if (Started()) Stop();
}

RwInt32 TestEngine::RegisterModule(RwInt32 size, RwInt32 pluginID, RwEngineModuleFn open,
                                   RwEngineModuleFn close) {
    return rwPluginRegistryAddPlugin(&registry_, size, pluginID, open, close, nullptr);
}

RwInt32 TestEngine::RegisterErrorModule() {
    return RegisterModule((RwInt32)sizeof(RwError), 0x40F, _rwErrorOpen, _rwErrorClose);
}

bool TestEngine::Start() {
    if (Started() || _rwEngineCurrent == nullptr) return false;
    // Allocated outside the memory table, so that allocation counts and
    // failures seen by a test are the engine's own.
    void *memory = std::calloc(1, (size_t)registry_.totalSize);
    // The block came from calloc, so whatever lies beyond the copied fixed part starts as zeros
    // when the modules open.
    if (memory == nullptr) return false;
    instance_ = (RwEngineInstance *)memory;
    *instance_ = *_rwEngineCurrent;
    // Made current before the modules open, so that their open functions already work on the new
    // instance, and counted before them because Release lowers the count on the failure path too.
    _rwEngineCurrent = instance_;
    engineInstancesOpened++;
    if (rwPluginRegistryInitObject(&registry_, instance_) == nullptr) {
        // The modules that opened have been closed again by the unwinding.
        Release();
        return false;
    }
    return true;
}

void TestEngine::Stop() {
    if (!Started()) return;
    rwPluginRegistryDeInitObject(&registry_, instance_);
    Release();
}

void TestEngine::Release() {
    // Only the fixed part is copied back; module globals behind it are lost with the instance. The
    // template becomes current before the free, so _rwEngineCurrent does not point at released
    // memory.
    _rwEngineTemplate = *instance_;
    _rwEngineCurrent = &_rwEngineTemplate;
    engineInstancesOpened--;
    std::free(instance_);
    instance_ = nullptr;
}

// ---- CoreTest -------------------------------------------------------------

void CoreTest::SetUp() {
    ASSERT_EQ(engineInstancesOpened, 0) << "an earlier test left an engine instance open";
    ASSERT_TRUE(CoreInit());
    ASSERT_GE(engine_.RegisterErrorModule(), 0);
    // Has to come before Start, which allocates the instance from the registry's total size at
    // that moment.
    RegisterModules(engine_);
    ASSERT_TRUE(engine_.Start());
}

void CoreTest::TearDown() {
    engine_.Stop();
    CoreShutdown();
    // Checked last, because closing the modules and the core releases blocks that are still
    // legitimately held before then.
    EXPECT_TRUE(NothingOutstanding());
}

RwError CoreTest::TakeError() {
    RwError error;
    RwErrorGet(&error);
    return error;
}

// ---- DebugCapture ---------------------------------------------------------

namespace {
DebugCapture *activeCapture = nullptr;
}

DebugCapture::DebugCapture() {
    outer_ = activeCapture;
    // Set before the handler is installed, so that the banner sent by installing lands in this
    // capture, where it is cleared, and not in an outer one.
    activeCapture = this;
    previous_ = RwDebugSetHandler(Handler);
    messages_.clear();  // the banner of the new session
}

DebugCapture::~DebugCapture() {
    // This capture is still the active one here, so a banner sent while an outer capture's handler
    // is reinstalled does not end up among the outer messages.
    RwDebugSetHandler(previous_);
    activeCapture = outer_;
}

void DebugCapture::Handler(RwDebugType type, const RwChar *text) {
    if (activeCapture != nullptr) activeCapture->messages_.push_back({type, text ? text : ""});
}

size_t DebugCapture::Count(RwDebugType type) const {
    size_t n = 0;
    for (const CapturedMessage &m : messages_) n += m.type == type ? 1 : 0;
    return n;
}

bool DebugCapture::Contains(RwDebugType type, const std::string &part) const {
    for (const CapturedMessage &m : messages_) {
        if (m.type == type && m.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// ---- CountingMemory and FailingMemory ------------------------------------

namespace {

// The map is built on the first call, so it exists even if an allocation comes from another file's
// static initialiser.
std::unordered_map<void *, size_t> &outstandingBlocks() {
    static std::unordered_map<void *, size_t> blocks;
    return blocks;
}

long allocationCount = 0;
long failAllocationAt = 0;

// Failure happens once: after FailAt(2) the first allocation passes, the second fails and the
// third passes again, because the count has moved beyond the mark.
bool allocationFails() {
    ++allocationCount;
    return failAllocationAt != 0 && allocationCount == failAllocationAt;
}

void *keepBlock(void *memory, size_t size) {
    if (memory != nullptr) outstandingBlocks()[memory] = size;
    return memory;
}

void *countingMalloc(size_t size) {
    return allocationFails() ? nullptr : keepBlock(std::malloc(size), size);
}

void countingFree(void *memory) {
    outstandingBlocks().erase(memory);
    std::free(memory);
}

void *countingRealloc(void *memory, size_t size) {
    // A refused realloc leaves the old block allocated and still recorded, as the C function does
    // on failure.
    if (allocationFails()) return nullptr;
    void *moved = std::realloc(memory, size);
    // A zero size may free the block and answer null; otherwise null leaves
    // the old block in place.
    if (moved == nullptr && size != 0) return nullptr;
    // Erased before the new entry is added, since realloc may return the same address and erasing
    // afterwards would drop the fresh record.
    if (memory != nullptr) outstandingBlocks().erase(memory);
    return keepBlock(moved, size);
}

void *countingCalloc(size_t count, size_t size) {
    return allocationFails() ? nullptr : keepBlock(std::calloc(count, size), count * size);
}

}  // namespace

RwOsMemoryInterface CountingMemory::Interface() {
    return RwOsMemoryInterface{countingMalloc, countingFree, countingRealloc, countingCalloc};
}

long CountingMemory::Blocks() { return (long)outstandingBlocks().size(); }

size_t CountingMemory::Bytes() {
    size_t bytes = 0;
    for (const auto &block : outstandingBlocks()) bytes += block.second;
    return bytes;
}

void CountingMemory::Forget() { outstandingBlocks().clear(); }

void CountingMemory::Forget(void *block) { outstandingBlocks().erase(block); }

::testing::AssertionResult NothingOutstanding() {
    if (CountingMemory::Blocks() == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << CountingMemory::Blocks() << " blocks ("
                                         << CountingMemory::Bytes() << " bytes) not freed";
}

RwOsMemoryInterface FailingMemory::Interface() { return CountingMemory::Interface(); }

void FailingMemory::FailAt(long n) {
    allocationCount = 0;
    failAllocationAt = n;
}

long FailingMemory::Allocations() { return allocationCount; }

FailingMemoryScope::FailingMemoryScope(long failAt) {
    saved_ = RWSRCGLOBAL(memoryInterface);
    RWSRCGLOBAL(memoryInterface) = FailingMemory::Interface();
    FailingMemory::FailAt(failAt);
}

FailingMemoryScope::~FailingMemoryScope() {
    RWSRCGLOBAL(memoryInterface) = saved_;
    // Also cancels a failure that an enclosing scope was still waiting for, because all scopes
    // share one counter.
    FailingMemory::FailAt(0);
}

// ---- MemoryFiles ----------------------------------------------------------

namespace {
MemoryFiles *activeFiles = nullptr;
}

// An open file. The data pointer refers to a string inside files_, whose map nodes stay put when
// other files are added, so several handles can share one file.
struct MemoryFiles::Handle {
    std::string *data;
    size_t pos;
    bool canRead;
    bool canWrite;
    bool append;
    bool eof;
};

MemoryFiles::MemoryFiles() {
    outer_ = activeFiles;
    activeFiles = this;
    RwOsFileInterface *table = &RWSRCGLOBAL(fileInterface);
    saved_ = *table;
    table->rwfopen = Open;
    table->rwfclose = Close;
    table->rwfread = Read;
    table->rwfwrite = Write;
    table->rwfgets = Gets;
    table->rwfputs = Puts;
    table->rwfeof = Eof;
    table->rwfseek = Seek;
    table->rwfflush = Flush;
}

MemoryFiles::~MemoryFiles() {
    if (_rwEngineCurrent != nullptr) {
        // The log's handle is deleted below, so leaving it set would make later log output use
        // freed memory.
        if (handles_.count(RWSRCGLOBAL(logFile)) != 0) RWSRCGLOBAL(logFile) = nullptr;
        RWSRCGLOBAL(fileInterface) = saved_;
    }
    for (void *h : handles_) delete (Handle *)h;
    activeFiles = outer_;
}

std::string MemoryFiles::Get(const std::string &name) const {
    auto it = files_.find(name);
    return it == files_.end() ? std::string() : it->second;
}

void *MemoryFiles::Open(const RwChar *name, const RwChar *mode) {
    MemoryFiles *self = activeFiles;
    if (self == nullptr || name == nullptr || mode == nullptr || self->failOpens_) return nullptr;
    bool plus = std::strchr(mode, '+') != nullptr;
    auto it = self->files_.find(name);
    Handle h{nullptr, 0, false, false, false, false};
    // Only the first letter and a plus sign matter. Reading needs an existing file, "w" empties or
    // creates it, and "a" creates it if needed and starts at its end.
    switch (mode[0]) {
    case 'r':
        if (it == self->files_.end()) return nullptr;
        h = {&it->second, 0, true, plus, false, false};
        break;
    case 'w':
        self->files_[name].clear();
        h = {&self->files_[name], 0, plus, true, false, false};
        break;
    case 'a':
        h = {&self->files_[name], 0, plus, true, true, false};
        h.pos = h.data->size();
        break;
    default:
        return nullptr;
    }
    Handle *handle = new Handle(h);
    self->handles_.insert(handle);
    return handle;
}

int MemoryFiles::Close(void *file) {
    // Erasing from the set first means a handle that was already closed gives -1 instead of being
    // deleted twice.
    if (file == nullptr || activeFiles == nullptr || activeFiles->handles_.erase(file) == 0) return -1;
    delete (Handle *)file;
    return 0;
}

size_t MemoryFiles::Read(void *buffer, size_t size, size_t count, void *file) {
    Handle *h = (Handle *)file;
    if (h == nullptr || !h->canRead || size == 0) return 0;
    size_t available = h->pos < h->data->size() ? h->data->size() - h->pos : 0;
    // Only whole items are delivered: with 10 bytes left, a request for three items of 4 bytes
    // returns two, advances by 8 and sets the end flag.
    size_t items = std::min(count, available / size);
    std::memcpy(buffer, h->data->data() + h->pos, items * size);
    h->pos += items * size;
    if (items < count) h->eof = true;
    return items;
}

size_t MemoryFiles::Write(const void *buffer, size_t size, size_t count, void *file) {
    Handle *h = (Handle *)file;
    if (h == nullptr || !h->canWrite) return 0;
    MemoryFiles *self = activeFiles;
    // The countdown disarms itself at zero, so exactly one write fails. Puts goes through here and
    // counts as a write as well.
    if (self != nullptr && self->failWriteAt_ > 0 && --self->failWriteAt_ == 0) return 0;
    if (h->append) h->pos = h->data->size();
    size_t bytes = size * count;
    // Writing beyond the end fills the gap with zeros: two bytes at position 5 of a 3-byte file
    // make it 7 bytes long.
    if (h->data->size() < h->pos + bytes) h->data->resize(h->pos + bytes);
    std::memcpy(&(*h->data)[h->pos], buffer, bytes);
    h->pos += bytes;
    return count;
}

RwChar *MemoryFiles::Gets(RwChar *buffer, int size, void *file) {
    Handle *h = (Handle *)file;
    if (h == nullptr || !h->canRead || size <= 0) return nullptr;
    if (h->pos >= h->data->size()) {
        h->eof = true;
        return nullptr;
    }
    int n = 0;
    // One place is kept for the closing zero, and a newline is stored. With size 4, "hello\n"
    // comes back as "hel" and then "lo\n".
    while (n < size - 1 && h->pos < h->data->size()) {
        char c = (*h->data)[h->pos++];
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}

int MemoryFiles::Puts(const RwChar *text, void *file) {
    size_t length = std::strlen(text);
    return Write(text, 1, length, file) == length ? 0 : -1;
}

int MemoryFiles::Eof(void *file) {
    Handle *h = (Handle *)file;
    return h != nullptr && h->eof ? 1 : 0;
}

int MemoryFiles::Seek(void *file, long offset, int origin) {
    Handle *h = (Handle *)file;
    if (h == nullptr) return -1;
    long base = origin == SEEK_SET ? 0
                : origin == SEEK_CUR ? (long)h->pos
                : origin == SEEK_END ? (long)h->data->size()
                                     : -1;
    // An unknown origin gives a base of -1 and is refused, as is a target before the start. A
    // target past the end is accepted.
    if (base < 0 || base + offset < 0) return -1;
    h->pos = (size_t)(base + offset);
    h->eof = false;
    return 0;
}

int MemoryFiles::Flush(void *file) { return file != nullptr ? 0 : -1; }

}  // namespace kztest
