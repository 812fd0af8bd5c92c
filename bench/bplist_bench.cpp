// Binary property-list reading: a typical Info.plist (~100 objects) and a
// 200,000-object file, read (and rendered) by BplistClass, and read by
// libplist's plist_from_bin on the same bytes when it is available.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/plist/BplistTestWriter.h"
#include "plist/BplistClass.h"

#ifdef BRISQUEL_HAVE_LIBPLIST
#include <plist/plist.h>
#endif

using namespace bptest;

namespace {

const std::string& Typical() {
    static const std::string data = [] {
        std::vector<std::pair<std::string, NodePtr>> e;
        for (int i = 0; i < 30; ++i) e.emplace_back("CFBundleKey" + std::to_string(i), Str("com.example.value." + std::to_string(i)));
        e.emplace_back("UIDeviceFamily", Array({Int(1), Int(2)}));
        e.emplace_back("LSRequiresIPhoneOS", Bool(true));
        e.emplace_back("UISupportedInterfaceOrientations",
                       Array({Str("UIInterfaceOrientationPortrait"), Str("UIInterfaceOrientationLandscapeLeft"),
                              Str("UIInterfaceOrientationLandscapeRight")}));
        e.emplace_back("CFBundleIcons", Dict({{"CFBundlePrimaryIcon", Dict({{"CFBundleIconFiles", Array({Str("AppIcon60x60")})},
                                                                             {"CFBundleIconName", Str("AppIcon")}})}}));
        std::vector<NodePtr> schemes;
        for (int i = 0; i < 8; ++i) schemes.push_back(Dict({{"CFBundleURLName", Str("scheme" + std::to_string(i))},
                                                            {"CFBundleURLSchemes", Array({Str("app" + std::to_string(i))})}}));
        e.emplace_back("CFBundleURLTypes", Array(schemes));
        return Write(Dict(e));
    }();
    return data;
}

const std::string& Large() {
    static const std::string data = [] {
        std::vector<std::pair<std::string, NodePtr>> e;
        for (int i = 0; i < 50000; ++i)
            e.emplace_back("key" + std::to_string(i),
                           Dict({{"name", Str("name" + std::to_string(i))}, {"size", Int(100000 + i)}, {"flag", Bool(i % 2)}}));
        return Write(Dict(e));
    }();
    return data;
}

void Read(benchmark::State& state, const std::string& data) {
    for (auto _ : state) {
        BplistClass b(data);
        benchmark::DoNotOptimize(b.mItem.LastIndex());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void ReadRender(benchmark::State& state, const std::string& data) {
    for (auto _ : state) {
        BplistClass b(data);
        b.mNumbering = false;
        std::string text = b.GetText();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Bplist_Typical_Read(benchmark::State& s) { Read(s, Typical()); }
void BM_Bplist_Typical_ReadRender(benchmark::State& s) { ReadRender(s, Typical()); }
void BM_Bplist_Large_Read(benchmark::State& s) { Read(s, Large()); }
void BM_Bplist_Large_ReadRender(benchmark::State& s) { ReadRender(s, Large()); }
BENCHMARK(BM_Bplist_Typical_Read);
BENCHMARK(BM_Bplist_Typical_ReadRender);
BENCHMARK(BM_Bplist_Large_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bplist_Large_ReadRender)->Unit(benchmark::kMillisecond);

#ifdef BRISQUEL_HAVE_LIBPLIST
void LibplistRead(benchmark::State& state, const std::string& data) {
    for (auto _ : state) {
        plist_t p = nullptr;
        plist_from_bin(data.data(), static_cast<std::uint32_t>(data.size()), &p);
        benchmark::DoNotOptimize(p);
        plist_free(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
void BM_Libplist_Typical_FromBin(benchmark::State& s) { LibplistRead(s, Typical()); }
void BM_Libplist_Large_FromBin(benchmark::State& s) { LibplistRead(s, Large()); }
BENCHMARK(BM_Libplist_Typical_FromBin);
BENCHMARK(BM_Libplist_Large_FromBin)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
