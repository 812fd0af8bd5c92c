// Decoding iPhone-optimised PNGs with our reader against a plain libpng decode
// of the same pixels stored as a standard PNG, in process. The whole-process
// comparison (time and peak memory) is cgbi/cgbi_process.cpp.
#include "kit/PNGReaderMBS.h"
#include "kit/PngDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

// The fixtures are written with libpng: without it there is nothing to run.
#ifdef BRISQUEL_HAVE_LIBPNG
#include "CgbiFixture.h"

namespace {

using cgbifix::Filter;

// Args: side, filter (0 none, 1 sub, 2 mixed), IDAT chunk size.
const cgbifix::Files& FilesFor(const benchmark::State& state) {
    static std::map<std::tuple<int64_t, int64_t, int64_t>, cgbifix::Files> cache;
    const auto key = std::make_tuple(state.range(0), state.range(1), state.range(2));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, cgbifix::Make(int(state.range(0)), Filter(state.range(1)), size_t(state.range(2))))
                 .first;
    return it->second;
}

void BM_CgbiReader(benchmark::State& state) {
    const cgbifix::Files& f = FilesFor(state);
    for (auto _ : state) {
        PNGReaderMBS r;
        if (!r.OpenSpecialData(f.cgbi) || !r.ApplyOptions(0.0) || !r.ReadPicture()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(r.Pict);
    }
    state.counters["file_kb"] = double(f.cgbi.size()) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void BM_CgbiDecode(benchmark::State& state) {
    const cgbifix::Files& f = FilesFor(state);
    for (auto _ : state) {
        PngImage img = PngDecoder::Decode(f.cgbi);
        if (img.error != PngError::None) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.pixels.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void BM_StandardDecodeOurs(benchmark::State& state) {
    const cgbifix::Files& f = FilesFor(state);
    for (auto _ : state) {
        PngImage img = PngDecoder::Decode(f.standard);
        if (img.error != PngError::None) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.pixels.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void BM_StandardDecodeLibpng(benchmark::State& state) {
    const cgbifix::Files& f = FilesFor(state);
    for (auto _ : state) {
        // A new image each time, as our reader makes a new picture each time.
        std::unique_ptr<uint8_t[]> out;
        if (!cgbifix::DecodeWithLibpng(f.standard, out)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["file_kb"] = double(f.standard.size()) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

// Every side with the filters none, sub and mixed, IDAT chunks of 8 and 64 KB.
void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side", "filter", "chunk"})->Unit(benchmark::kMillisecond);
    for (int64_t side : {1024, 4096})
        for (int64_t filter : {0, 1, 2})
            for (int64_t chunk : {8192, 65536}) b->Args({side, filter, chunk});
}

BENCHMARK(BM_StandardDecodeLibpng)->Apply(Shapes);

}  // namespace

BENCHMARK(BM_CgbiReader)->Apply(Shapes);
BENCHMARK(BM_CgbiDecode)->Apply(Shapes);
BENCHMARK(BM_StandardDecodeOurs)->Apply(Shapes);
#endif

BENCHMARK_MAIN();
