// The leak-watching failing memory table of the allocation sweeps.
#include "sweeptest.h"

#include <cstdlib>
#include <set>

namespace kztest {
namespace {

// State shared by the four table functions. They get no context argument, so they reach it through
// the one global pointer below, and only one watch can be active at a time.
struct Watch {
    long calls = 0;
    long failAt = 0;
    bool failed = false;
    std::set<void *> live;
};
Watch *watch = nullptr;

bool failNow() {
    if (watch == nullptr) return false;
    // Calls count from 1: with failAt 3 the third allocation fails and the fourth succeeds again.
    // A failAt of 0 never matches.
    if (++watch->calls != watch->failAt) return false;
    watch->failed = true;
    return true;
}

void keep(void *block) {
    if (watch != nullptr && block != nullptr) watch->live.insert(block);
}

void forget(void *block) {
    // Erasing an unknown address does nothing, so blocks allocated before the watch began may be
    // freed here.
    if (watch != nullptr) watch->live.erase(block);
}

void *watchedMalloc(size_t size) {
    if (failNow()) return nullptr;
    void *block = std::malloc(size);
    keep(block);
    return block;
}

void watchedFree(void *block) {
    forget(block);
    std::free(block);
}

void *watchedRealloc(void *block, size_t size) {
    if (failNow()) return nullptr;
    // Forgotten first: once reallocated, the old address means nothing.
    const bool known = watch != nullptr && watch->live.erase(block) != 0;
    void *moved = std::realloc(block, size);
    // A failed realloc leaves the old block allocated, so it is tracked again if it was before.
    // With size 0 a null result may mean it was freed, so it stays forgotten.
    if (moved == nullptr && size != 0 && known) watch->live.insert(block);
    keep(moved);
    return moved;
}

void *watchedCalloc(size_t count, size_t size) {
    if (failNow()) return nullptr;
    void *block = std::calloc(count, size);
    keep(block);
    return block;
}

}  // namespace

LeakWatchingFailures::LeakWatchingFailures(long failAt) {
    watch = new Watch;
    watch->failAt = failAt;
    saved_ = RWSRCGLOBAL(memoryInterface);
    RWSRCGLOBAL(memoryInterface) =
        RwOsMemoryInterface{watchedMalloc, watchedFree, watchedRealloc, watchedCalloc};
}

LeakWatchingFailures::~LeakWatchingFailures() {
    // The saved table returns before the watch is deleted, so no allocation meets a dangling
    // pointer.
    RWSRCGLOBAL(memoryInterface) = saved_;
    delete watch;
    watch = nullptr;
}

long LeakWatchingFailures::Outstanding() const { return (long)watch->live.size(); }

bool LeakWatchingFailures::Failed() const { return watch->failed; }

}  // namespace kztest
