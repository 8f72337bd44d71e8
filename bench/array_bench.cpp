#include <benchmark/benchmark.h>

#include "znArray.h"

// Appending one element at a time: amortised constant below 65536 elements, then
// a reallocation every 65536.
static void BM_ArrayAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        znArray<int> a;
        for (int i = 0; i < n; ++i) a.Append(i);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayAppend)->Range(8, 1 << 18);

// Copies share the block: constant time regardless of size.
static void BM_ArrayShare(benchmark::State& state) {
    znArray<double> a(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        znArray<double> b = a;
        benchmark::DoNotOptimize(b.Data());
    }
}
BENCHMARK(BM_ArrayShare)->Range(8, 1 << 16);
