// Hostile packages opened by the whole program: each package is built here,
// in a private scratch folder, and the program (started afresh, quitting once
// its window with the first preview has painted) opens it three times. Per
// package: the median time to the first paint, the peak resident memory the
// program reports, and whether both are within the package's target. The
// hostile entry is the package's only listed entry or named "Default.png", so
// it is the one previewed at opening.
//
//   build/bench/hostile_bench [--benchmark_filter=png]
//
// HOSTILE_BENCH_KEEP keeps the packages (their folder is printed at the end).
//
// A child holding more than 3 GB, or running past 30 s, is killed: that
// package misses its target without taking the machine down.
#include "ChildProcess.h"
#include "OverlapZip.h"
#include "PictureFixtures.h"
#include "RawZip.h"
#include "kit/UnZipMBS.h"
#include "package/PackageListing.h"
#include "platform/PrivateTemp.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kCapMB = 3072;
constexpr double kTimeoutSeconds = 30;

const std::string kApp = "Payload/A.app/";

// ------------------------------------------------------------------ contents

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Store metadata (XML) whose dict holds body after a genre.
std::string MetadataXml(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist><dict><key>genre</key><string>G</string>" + body + "</dict></plist>";
}

std::string NestedArrays(std::size_t depth) {
    return MetadataXml("<key>a</key>" + Repeat("<array>", depth) + Repeat("</array>", depth));
}

std::string Be(std::uint64_t v, int width) {
    std::string s;
    for (int i = width - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xff);
    return s;
}

// A binary plist: a dict {"a": [n one-byte references to one integer]}.
std::string ManyReferencesBplist(std::uint32_t n) {
    std::string s = "bplist00";
    std::vector<std::uint64_t> offsets;
    offsets.push_back(s.size());
    s += "\xD1\x01\x02";  // dict of one pair: key 1, value 2
    offsets.push_back(s.size());
    s += "\x51" "a";
    offsets.push_back(s.size());
    s += "\xAF\x12" + Be(n, 4);  // array, its count as a 4-byte integer
    s.append(n, '\x03');
    offsets.push_back(s.size());
    s += "\x10\x2A";  // the integer 42
    const std::uint64_t table = s.size();
    for (std::uint64_t o : offsets) s += Be(o, 4);
    s += std::string(6, '\0') + char(4) + char(1) + Be(offsets.size(), 8) + Be(0, 8) + Be(table, 8);
    return s;
}

// A PNG of zero samples (w x h, at depth bits, colour type 6 = RGBA unless
// given), deflated row by row so the raw rows are never held whole; as Apple's
// optimised form when cgbi is set.
std::string ZeroPng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, bool cgbi = false,
                    std::uint8_t colourType = 6) {
    const std::size_t channels = colourType == 6 ? 4 : colourType == 2 ? 3 : 1;
    const std::string row(1 + (std::size_t(w) * channels * depth + 7) / 8, '\0');
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, cgbi ? -15 : 15, 9, Z_DEFAULT_STRATEGY);
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    for (std::uint32_t y = 0; y <= h; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = y < h ? uInt(row.size()) : 0;
        const int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png("\x89PNG\r\n\x1A\n", 8);
    if (cgbi) png += fixtures::PngChunk("CgBI", Be(0x50002006, 4));
    png += fixtures::PngChunk("IHDR", Be(w, 4) + Be(h, 4) + char(depth) + char(colourType) + std::string(3, '\0'));
    return png + fixtures::PngChunk("IDAT", idat) + fixtures::PngChunk("IEND", "");
}

// ------------------------------------------------------------------ packages

struct Hostile {
    const char* name;
    double targetSeconds;
    double targetMB;
    std::string shown;  // the stored path of the entry previewed at opening
    std::function<bool(const std::filesystem::path&)> write;
};

// A package of one entry.
Hostile Only(const char* name, double seconds, double mb, std::string path, std::function<std::string()> data) {
    return {name, seconds, mb, path, [path, data](const std::filesystem::path& out) {
                return WriteRawZip(out, {RawDeflated(path, data())});
            }};
}

// The one exception to the 2 s / 500 MB targets: a picture as large as the
// picture cap allows, whose peak is the picture and its mask plus a few rows.
constexpr double kLargePictureSeconds = 3, kLargePictureMB = 1400;

const std::vector<Hostile>& Packages() {
    static const std::vector<Hostile> all = {
        Only("metadata_nested_arrays_1M", 0.5, 500, "iTunesMetadata.plist", [] { return NestedArrays(1000000); }),
        Only("metadata_empty_elements_10M", 0.5, 500, "iTunesMetadata.plist",
             [] { return MetadataXml(Repeat("<a/>", 10000000)); }),
        Only("metadata_empty_elements_50M", 0.5, 500, "iTunesMetadata.plist",
             [] { return MetadataXml(Repeat("<a/>", 50000000)); }),
        Only("bplist_16M_references_metadata", 2, 500, "iTunesMetadata.plist",
             [] { return ManyReferencesBplist(16000000); }),
        Only("bplist_16M_references_info", 2, 500, kApp + "Info.plist", [] { return ManyReferencesBplist(16000000); }),
        {"records_2000_sharing_1GiB", 2, 500, kApp + "bomb0.png",
         [](const auto& out) { return WriteOverlapZip(out, 1024, 2000); }},
        {"zip64_fields_small_entry", 2, 500, kApp + "Default.png",
         [](const auto& out) {
             return WriteRawZip(out, {RawDeflated(kApp + "Default.png", ZeroPng(64, 64, 8), true)});
         }},
        Only("mng_32768", 2, 500, kApp + "Default.png",
             [] { return fixtures::Mng(32768, 32768, fixtures::PngHeaderOnly(32768, 32768)); }),
        Only("bmp_rle_16384", 2, 500, kApp + "Default.png", [] {
            // Twelve moves of 255 rows down, then the end of the picture: 120 bytes.
            return fixtures::RleBmp(16384, 16384,
                                    Repeat(std::string("\x00\x02\x00\xff", 4), 12) + std::string("\x00\x01", 2));
        }),
        Only("png_zeros_16384_rgba8", kLargePictureSeconds, kLargePictureMB, kApp + "Default.png",
             [] { return ZeroPng(16384, 16384, 8); }),
        Only("png_zeros_16384_cgbi", kLargePictureSeconds, kLargePictureMB, kApp + "Default.png",
             [] { return ZeroPng(16384, 16384, 8, true); }),
        Only("png_zeros_16384_rgba16", kLargePictureSeconds, kLargePictureMB, kApp + "Default.png",
             [] { return ZeroPng(16384, 16384, 16); }),
        Only("text_200MB_one_line", 2, 500, kApp + "big.txt", [] { return std::string(200u << 20, 'x'); }),
        // Loopback only: whatever reads it must never reach another host.
        Only("caf_holding_sdp", 2, 500, kApp + "tap.caf", [] {
            return std::string("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=tap\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                               "m=audio 5004 RTP/AVP 0\r\n");
        }),
    };
    return all;
}

// ---------------------------------------------------------------- measuring

FolderItemPtr gFolder;

// The size of the entry when the program's ZIP reader finds it in the
// directory and lists it: a package the program could not read would paint
// as fast as any.
std::optional<std::uint64_t> ListedSize(const std::filesystem::path& package, const std::string& storedPath) {
    UnZipMBS zip(*FolderItem::At(package));
    for (zip.GoToFirstFile(); zip.Lasterror == 0; zip.GoToNextFile())
        if (zip.FileName() == storedPath && IsListedEntry(storedPath)) return zip.FileInfo()->UncompressedSize;
    return std::nullopt;
}

struct Result {
    std::string name;
    bool opened = false;
    std::string failure;
    double seconds = 0, peakMB = 0, packageKB = 0, entryKB = 0;
    double targetSeconds = 0, targetMB = 0;
    bool met() const { return opened && seconds < targetSeconds && peakMB < targetMB; }
};
std::vector<Result> gResults;

void BM_OpenHostile(benchmark::State& state, const Hostile* h) {
    const auto path = gFolder->Path() / (std::string(h->name) + ".ipa");
    Result r;
    r.name = h->name;
    r.targetSeconds = h->targetSeconds;
    r.targetMB = h->targetMB;
    if (!h->write(path)) return state.SkipWithError("could not write the package");
    const auto entrySize = ListedSize(path, h->shown);
    if (!entrySize) return state.SkipWithError("the package does not list its hostile entry");
    r.packageKB = std::filesystem::file_size(path) / 1024.0;
    r.entryKB = *entrySize / 1024.0;
    std::vector<double> seconds;
    r.opened = true;
    ChildOptions options;
    options.capMB = kCapMB;
    options.timeoutSeconds = kTimeoutSeconds;
    options.quiet = true;
    for (auto _ : state) {
        const ChildRun run = RunToFirstPaint(BRISQUEL_PROGRAM, path.string(), options);
        seconds.push_back(run.seconds);
        r.peakMB = std::max(r.peakMB, run.peakMB);
        state.SetIterationTime(run.seconds);
        if (!run.ok) {
            r.opened = false;
            r.failure = run.overCap ? "killed over the memory cap"
                        : run.timedOut ? "killed after the time limit"
                                       : "exited without its first paint";
            break;  // one failure settles it; no need to repeat a slow one
        }
    }
    std::error_code ec;
    if (!std::getenv("HOSTILE_BENCH_KEEP")) std::filesystem::remove(path, ec);
    r.seconds = Median(seconds);
    state.counters["peak_MB"] = r.peakMB;
    state.counters["median_s"] = r.seconds;
    state.counters["met"] = r.met();
    gResults.push_back(r);
    if (!r.opened) state.SkipWithError(r.failure.c_str());
}

void PrintTable() {
    if (gResults.empty()) return;
    std::printf("\n%-32s %10s %10s %9s %8s %9s %9s  %s\n", "package", "package_KB", "entry_KB", "median_s",
                "peak_MB", "target_s", "target_MB", "met");
    int met = 0;
    for (const Result& r : gResults) {
        met += r.met();
        std::printf("%-32s %10.1f %10.1f %9.3f %8.0f %9.1f %9.0f  %s%s%s\n", r.name.c_str(), r.packageKB,
                    r.entryKB, r.seconds, r.peakMB, r.targetSeconds, r.targetMB, r.met() ? "yes" : "NO",
                    r.opened ? "" : " - ", r.failure.c_str());
    }
    std::printf("%d of %zu packages within their targets\n", met, gResults.size());
}

}  // namespace

int main(int argc, char** argv) {
    gFolder = PrivateTemp::MakeUniqueFolder("hostile-bench");
    if (!gFolder) {
        std::fprintf(stderr, "no private scratch folder\n");
        return 1;
    }
    for (const Hostile& h : Packages())
        benchmark::RegisterBenchmark(h.name, BM_OpenHostile, &h)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    if (std::getenv("HOSTILE_BENCH_KEEP")) std::printf("packages kept in %s\n", gFolder->Path().c_str());
    else gFolder->DeleteTree();
    return 0;
}
