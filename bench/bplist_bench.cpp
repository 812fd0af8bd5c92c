// Binary property-list reading: a typical Info.plist (~100 objects) and a
// 202,646-object file of the kinds real files hold (dictionaries, arrays,
// ASCII and UTF-16 strings, integers, reals, dates, data, Booleans, objects
// shared by many containers), read into the tree by BplistClass and by
// libplist's plist_from_bin, and read and rendered by BplistClass and by
// plist_from_bin + plist_to_xml. With libplist the two sides are registered
// alternately, round after round (A B A B), so that load on the machine
// falls on both alike; compare the pairs of one round.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "../tests/plist/BplistTestWriter.h"
#include "plist/BplistClass.h"

#ifdef BRISQUEL_HAVE_LIBPLIST
#include <plist/plist.h>
#endif

using namespace bptest;

namespace {

// The object count the large file must reach exactly; Large() pads the root dictionary until the
// trailer reports this number.
constexpr std::uint64_t kLargeObjects = 202646;

// Built on the first call, which happens inside a registered benchmark before its timed loop, and
// reused by every later benchmark and round.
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
        // Eight URL-type dictionaries, each with its own name string and a one-element scheme
        // array.
        std::vector<NodePtr> schemes;
        for (int i = 0; i < 8; ++i) schemes.push_back(Dict({{"CFBundleURLName", Str("scheme" + std::to_string(i))},
                                                            {"CFBundleURLSchemes", Array({Str("app" + std::to_string(i))})}}));
        e.emplace_back("CFBundleURLTypes", Array(schemes));
        return Write(Dict(e));
    }();
    return data;
}

// "Title é n" in big-endian UTF-16.
std::string Utf16Title(int i) {
    std::string be;
    // Each character becomes a zero high byte followed by the character. This is correct UTF-16
    // only because "Title " and the digits are ASCII. The U+00E9 code unit, 00 E9, goes last,
    // after the number.
    for (char c : "Title " + std::to_string(i)) be += std::string{'\0', c};
    be += std::string("\x00\xE9", 2);
    return be;
}

// Reads the object count from the 32-byte trailer, which ends with three 8-byte big-endian fields:
// the count, the top object and the offset-table offset. The count therefore sits at bytes size-24
// to size-17. data must be a whole bplist.
std::uint64_t ObjectCount(const std::string& data) {
    std::uint64_t n = 0;
    for (std::size_t i = data.size() - 24; i < data.size() - 16; ++i) n = n << 8 | static_cast<unsigned char>(data[i]);
    return n;
}

// A list of records of ten values each (nine of them objects of their own,
// the kind string and the Booleans shared), then as many extra root keys
// sharing one value as make the object count exact.
std::string LargeWith(int records, int extra) {
    // Records pick these by i % 8, so the same eight strings recur in every record's kind and
    // tags.
    static const char* kKinds[] = {"document", "picture", "movie", "sound", "archive", "folder", "link", "other"};
    std::vector<NodePtr> list;
    for (int i = 0; i < records; ++i) {
        std::string payload(16, '\0');
        // Byte b is byte b%4 of i xored with b, truncated to a char. For i = 1 the first eight
        // bytes are 01 01 02 03 05 05 06 07.
        for (int b = 0; b < 16; ++b) payload[static_cast<std::size_t>(b)] = static_cast<char>((i >> (b % 4 * 8)) ^ b);
        list.push_back(Dict({{"id", Str("record" + std::to_string(i))},
                             {"name", Str("com.example.item." + std::to_string(i))},
                             {"title", Utf16(Utf16Title(i))},
                             {"size", Int(100000 + i)},
                             {"ratio", Real(i * 0.37 + 0.001)},
                             {"modified", Date(600000000.0 + i * 3600.5)},
                             {"payload", Data(payload)},
                             {"enabled", Bool(i % 3 == 0)},
                             {"kind", Str(kKinds[i % 8])},
                             {"tags", Array({Str(kKinds[(i + 1) % 8]), Str(kKinds[(i + 2) % 8])})}}));
    }
    std::vector<std::pair<std::string, NodePtr>> e = {{"CFBundleName", Str("Catalog")}, {"records", Array(list)}};
    // Large() relies on each extra entry adding exactly one object, its key, to the count.
    for (int i = 0; i < extra; ++i) e.emplace_back("extra" + std::to_string(i), Bool(true));
    return Write(Dict(e));
}

const std::string& Large() {
    static const std::string data = [] {
        // 202646/9 is 22516, so 22506 records of nine new objects each stay below the target. The
        // gap left is then filled with extra keys.
        const int records = static_cast<int>(kLargeObjects / 9) - 10;
        // Written once without extras only to read its object count.
        const std::uint64_t base = ObjectCount(LargeWith(records, 0));
        return LargeWith(records, static_cast<int>(kLargeObjects - base));
    }();
    return data;
}

// Times only parsing into the tree. Reading LastIndex keeps that work from being optimised away.
// Bytes processed is iterations times the input size, so throughput is in input bytes.
void Read(benchmark::State& state, const std::string& data) {
    for (auto _ : state) {
        BplistClass b(data);
        benchmark::DoNotOptimize(b.mItem.LastIndex());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["objects"] = static_cast<double>(ObjectCount(data));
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

#ifdef BRISQUEL_HAVE_LIBPLIST
void LibplistRead(benchmark::State& state, const std::string& data) {
    for (auto _ : state) {
        plist_t p = nullptr;
        plist_from_bin(data.data(), static_cast<std::uint32_t>(data.size()), &p);
        benchmark::DoNotOptimize(p);
        // Parsing and freeing both fall inside the timed loop, as BplistClass is built and
        // destroyed in every iteration.
        plist_free(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void LibplistReadXml(benchmark::State& state, const std::string& data) {
    for (auto _ : state) {
        plist_t p = nullptr;
        plist_from_bin(data.data(), static_cast<std::uint32_t>(data.size()), &p);
        char* xml = nullptr;
        std::uint32_t length = 0;
        plist_to_xml(p, &xml, &length);
        benchmark::DoNotOptimize(xml);
        // The XML buffer and the tree are released in every iteration, so memory does not build up
        // across iterations.
        std::free(xml);
        plist_free(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
#endif

// data() is called when the benchmark runs, not when it is registered. A fixture is therefore
// built only if a selected benchmark needs it. Large benchmarks report in milliseconds.
void Register(const char* name, void (*fn)(benchmark::State&, const std::string&), const std::string& (*data)(),
              bool large) {
    auto* b = benchmark::RegisterBenchmark(name, [fn, data](benchmark::State& s) { fn(s, data()); });
    if (large) b->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
#ifdef BRISQUEL_HAVE_LIBPLIST
    // Benchmarks run in registration order, so each round runs ours and libplist's side by side
    // for each task. Each name appears three times in the output.
    for (int round = 0; round < 3; ++round) {
        Register("Bplist_Typical_Read", Read, Typical, false);
        Register("Libplist_Typical_FromBin", LibplistRead, Typical, false);
        Register("Bplist_Typical_ReadRender", ReadRender, Typical, false);
        Register("Libplist_Typical_FromBin_ToXml", LibplistReadXml, Typical, false);
    }
    for (int round = 0; round < 3; ++round) {
        Register("Bplist_Large_Read", Read, Large, true);
        Register("Libplist_Large_FromBin", LibplistRead, Large, true);
        Register("Bplist_Large_ReadRender", ReadRender, Large, true);
        Register("Libplist_Large_FromBin_ToXml", LibplistReadXml, Large, true);
    }
#else
    // Without libplist, each mode runs once per file.
    Register("Bplist_Typical_Read", Read, Typical, false);
    Register("Bplist_Typical_ReadRender", ReadRender, Typical, false);
    Register("Bplist_Large_Read", Read, Large, true);
    Register("Bplist_Large_ReadRender", ReadRender, Large, true);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
