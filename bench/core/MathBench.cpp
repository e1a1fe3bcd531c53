// Math library and small-object pool throughput. The pool runs side by side with the general heap on the
// same allocation pattern (the game's items and event arguments), so the printed times compare directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/math/MathLib.h"
#include "core/math/SmallAlloc.h"

namespace {

// Churn like a running line: keep a window of live objects, free the oldest, allocate a new one.
template <class Alloc, class Free>
void Churn(benchmark::State& state, Alloc alloc, Free release) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> live(512, nullptr);
    size_t next = 0;
    for (auto _ : state) {
        release(live[next]);
        live[next] = alloc(size);
        benchmark::DoNotOptimize(live[next]);
        next = (next + 1) % live.size();
    }
    for (void* p : live)
        release(p);
}

void BM_SmallAllocChurn(benchmark::State& state) {
    th::SmallAllocInit();
    Churn(state, th::SmallAlloc, th::SmallFree);
    th::SmallAllocRelease();
}
BENCHMARK(BM_SmallAllocChurn)->Arg(16)->Arg(64)->Arg(120);

void BM_MallocChurn(benchmark::State& state) { Churn(state, std::malloc, std::free); }
BENCHMARK(BM_MallocChurn)->Arg(16)->Arg(64)->Arg(120);

void BM_Matrix4Inverse(benchmark::State& state) {
    th::Matrix4 m;
    m.At(3, 0) = 5;
    m.At(0, 1) = 0.5f;
    for (auto _ : state) {
        m = th::Matrix4Inverse(m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Matrix4Inverse);

void BM_BoxInFrustum(benchmark::State& state) {
    th::Matrix4 vp;
    th::Frustum f;
    th::FrustumFromMatrix(vp, 0, f);
    th::Aabb box{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(th::BoxInFrustum(f, box));
        box.minX += 1e-7f;
    }
}
BENCHMARK(BM_BoxInFrustum);

} // namespace
