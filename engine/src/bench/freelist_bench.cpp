// Free-list allocation and release against the runtime allocator, for the
// entry sizes of the engine's frequent objects.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "benchengine.h"

namespace {

void ensureCore() { kzbench::EnsureEngine(); }

// One allocation and its release at a time: a pop and a push.
void BM_FreeListAllocFree(benchmark::State &state) {
    ensureCore();
    RwFreeList *list = RwFreeListCreate((RwInt32)state.range(0), 64);
    for (auto _ : state) {
        void *entry = RwFreeListAlloc(list);
        benchmark::DoNotOptimize(entry);
        RwFreeListFree(list, entry);
    }
    RwFreeListDestroy(list);
}

void BM_MallocFree(benchmark::State &state) {
    const size_t size = (size_t)state.range(0);
    for (auto _ : state) {
        void *entry = std::malloc(size);
        benchmark::DoNotOptimize(entry);
        std::free(entry);
    }
}

// Bursts of 256 live entries, released in allocation order.
void BM_FreeListBurst(benchmark::State &state) {
    ensureCore();
    RwFreeList *list = RwFreeListCreate((RwInt32)state.range(0), 64);
    std::vector<void *> live(256);
    for (auto _ : state) {
        for (void *&p : live) p = RwFreeListAlloc(list);
        benchmark::DoNotOptimize(live.data());
        for (void *p : live) RwFreeListFree(list, p);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)live.size());
    RwFreeListDestroy(list);
}

void BM_MallocBurst(benchmark::State &state) {
    const size_t size = (size_t)state.range(0);
    std::vector<void *> live(256);
    for (auto _ : state) {
        for (void *&p : live) p = std::malloc(size);
        benchmark::DoNotOptimize(live.data());
        for (void *p : live) std::free(p);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)live.size());
}

BENCHMARK(BM_FreeListAllocFree)->Arg(52)->Arg(160);
BENCHMARK(BM_MallocFree)->Arg(52)->Arg(160);
BENCHMARK(BM_FreeListBurst)->Arg(52)->Arg(160);
BENCHMARK(BM_MallocBurst)->Arg(52)->Arg(160);

}  // namespace

