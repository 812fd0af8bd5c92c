// Opening a large generated package, whole processes against whole processes,
// alternating in every round: the program (`brisquel package`, started afresh,
// quitting once its window with the first preview has painted), Python's
// zipfile reading the same listed entries into memory, and `unzip -p` with 15
// patterns matching the listed kinds. Each round runs the three in a rotating
// order; the ratios are those of the medians. The program and Python report
// their own peak resident memory.
//
// A second case opens hostile packages (2,000 directory records pointing at
// one deflated GiB, or 200 MiB, of zeros) with the program alone.
//
// The package (about 400 MB, 13,000 entries, 8,000 listed) is built once and
// kept in the user's private scratch root under a fixed name; delete it to rebuild.
#include "ChildProcess.h"
#include "OverlapZip.h"
#include "kit/UnZipMBS.h"
#include "package/PackageListing.h"
#include "platform/PrivateTemp.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* kCacheName = "mainwindow-bench-v3";

std::filesystem::path gPackage;
std::vector<std::filesystem::path> gHostile;
std::uint64_t gListedBytes = 0;
std::uint64_t gListedCount = 0;
std::uint64_t gEntryCount = 0;

// The listed kinds as unzip patterns ("*" spans "/"; -C ignores case).
const std::vector<std::string> kUnzipPatterns = {
    "*.png", "*.jpg", "*.tif", "*.txt", "*.caf", "*.wav", "*.aif", "*.avi", "*.m4a", "*.m4v",
    "*.mp3", "*.mp4", "iTunesArtwork", "iTunesMetadata.plist", "*/Info.plist"};

// The entry filter in Python; prints the bytes held and the peak memory while
// it holds them, and ends there (as the program does once it has painted).
const char* const kZipfileScript = R"(
import os, sys, zipfile
EXT = {'.png', '.jpg', '.tif', '.txt', '.caf', '.wav', '.aif', '.avi', '.m4a', '.m4v', '.mp3', '.mp4'}
def listed(path):
    last = path.rsplit('/', 1)[-1]
    dot = last.rfind('.')
    if dot >= 0 and last[dot:].lower() in EXT:
        return True
    p = path.lower()
    return p == 'itunesartwork' or last.lower() == 'info.plist' or p == 'itunesmetadata.plist'
with zipfile.ZipFile(sys.argv[1]) as z:
    held = [z.read(i) for i in z.infolist() if listed(i.filename)]
    peak = next(l.split()[1] for l in open('/proc/self/status') if l.startswith('VmHWM:'))
    print(sum(map(len, held)), 'peak_kB', peak, flush=True)
    os._exit(0)
)";

// ---------------------------------------------------------------- the package

std::string Encode(const QImage& img, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, quality);
    return out.toStdString();
}

// A picture with a smooth part and a noisy part; the noisy share sets how well
// it compresses, so the pool covers small icons to large incompressible art.
QImage MakeImage(std::mt19937_64& rng, int w, int h, double noise, bool alpha) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int noisyRows = int(h * noise);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (y < noisyRows) {
                const auto r = rng();
                line[x] = qRgba(int(r & 255), int((r >> 8) & 255), int((r >> 16) & 255),
                                alpha ? int((r >> 24) & 255) : 255);
            } else {
                line[x] = qRgba((x * 255) / std::max(1, w - 1), (y * 255) / std::max(1, h - 1), 128, 255);
            }
        }
    }
    return img;
}

// Text-like bytes (deflate about 3:1), or noise.
void FillData(std::mt19937_64& rng, std::string& s, std::size_t size, bool text) {
    static const char* const words[] = {"<key>", "CFBundle", "Identifier", "</key>", "<string>", "com.example",
                                        "Version", "1.0", "</string>", "\n\t", "UIDevice", "Family", "true",
                                        "_objc_msgSend", "__TEXT", "NSObject", "\x00\x00\x01", "\xff\xfe"};
    s.clear();
    s.reserve(size + 16);
    if (text) {
        while (s.size() < size) {
            s += words[rng() % std::size(words)];
            if (rng() % 4 == 0) s += std::to_string(rng() % 100000);
        }
    } else {
        while (s.size() < size) {
            const std::uint64_t x = rng();
            s.append(reinterpret_cast<const char*>(&x), sizeof x);
        }
    }
    s.resize(size);
}

class PackageWriter {
public:
    explicit PackageWriter(const std::filesystem::path& p) : mZip(zipOpen64(p.c_str(), APPEND_STATUS_CREATE)) {}
    ~PackageWriter() {
        if (mZip) zipClose(mZip, nullptr);
    }
    bool ok() const { return mZip && mOk; }

    // Writes one entry from a generator called for successive chunks, so a
    // large entry never sits in memory whole.
    template <class Gen>
    void Add(const std::string& name, bool deflate, std::size_t size, Gen&& gen) {
        if (!ok()) return;
        zip_fileinfo zi{};
        zi.dosDate = 0x58A46000u + unsigned(mCount % 4000);
        const int level = deflate ? 6 : 0;
        mOk = zipOpenNewFileInZip64(mZip, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                    deflate ? Z_DEFLATED : 0, level, 0) == ZIP_OK;
        std::string chunk;
        std::size_t done = 0;
        while (mOk && done < size) {
            const std::size_t n = std::min<std::size_t>(size - done, 1 << 20);
            gen(chunk, n);
            mOk = zipWriteInFileInZip(mZip, chunk.data(), unsigned(chunk.size())) == ZIP_OK;
            done += n;
        }
        mOk = mOk && zipCloseFileInZip(mZip) == ZIP_OK;
        ++mCount;
    }
    void AddBytes(const std::string& name, bool deflate, const std::string& data) {
        Add(name, deflate, data.size(), [&](std::string& c, std::size_t) { c = data; });
    }
    bool Close() {
        const bool closed = mZip && zipClose(mZip, "Brisquel benchmark package") == ZIP_OK;
        mZip = nullptr;
        return closed && mOk;
    }

private:
    zipFile mZip;
    bool mOk = true;
    int mCount = 0;
};

bool BuildPackage(const std::filesystem::path& path) {
    std::mt19937_64 rng(20240607);
    // Picture pools: real PNG and JPEG data of varied sizes.
    std::vector<std::string> pngs, jpgs;
    for (int i = 0; i < 80; ++i) {
        int side = 16 + int(rng() % 180);
        if (i % 10 == 0) side = 200 + int(rng() % 300);
        const double noise = (rng() % 100) * (rng() % 100) / 10000.0;
        pngs.push_back(Encode(MakeImage(rng, side, side + int(rng() % 40), noise, i % 2 == 0), "PNG"));
    }
    for (int i = 0; i < 30; ++i) {
        const int w = 100 + int(rng() % 500);
        jpgs.push_back(Encode(MakeImage(rng, w, w * 3 / 4, 0.3 + (rng() % 60) / 100.0, false), "JPEG", 85));
    }
    const std::string defaultPng = Encode(MakeImage(rng, 640, 960, 0.4, false), "PNG");
    const std::string artwork = Encode(MakeImage(rng, 512, 512, 0.5, false), "JPEG", 90);
    std::string infoPlist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>CFBundleIdentifier</key>\n\t<string>com.example.bench</string>\n"
        "\t<key>CFBundleVersion</key>\n\t<string>1.0</string>\n</dict>\n</plist>\n";
    const std::string metadata =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>itemName</key>\n\t<string>Bench</string>\n\t<key>softwareIconNeedsShine</key>\n\t<true/>\n"
        "</dict>\n</plist>\n";

    PackageWriter zip(path);
    auto noise = [&](std::string& c, std::size_t n) { FillData(rng, c, n, false); };
    auto text = [&](std::string& c, std::size_t n) { FillData(rng, c, n, true); };
    const std::string app = "Payload/Bench.app/";
    // Row 0 is a picture, so the first preview decodes one.
    zip.AddBytes(app + "AppIcon60x60@2x.png", true, pngs[3]);
    zip.AddBytes(app + "Info.plist", true, infoPlist);
    zip.AddBytes(app + "Default.png", false, defaultPng);
    zip.Add(app + "Bench", true, 30u << 20, text);  // the executable
    for (int i = 0; i < 13000 - 8; ++i) {
        const std::string n = std::to_string(i);
        const int kind = int(rng() % 1000);
        if (i % 1000 == 500) {  // large incompressible media
            zip.Add(app + "Media/clip" + n + (i % 2000 == 500 ? ".mp4" : ".m4v"), false,
                    (6u << 20) + rng() % (8u << 20), noise);
        } else if (i % 1200 == 5) {  // framework binaries, unlisted
            zip.Add(app + "Frameworks/F" + n + ".framework/F" + n, true, (3u << 20) + rng() % (2u << 20), text);
            zip.AddBytes(app + "Frameworks/F" + n + ".framework/Info.plist", true, infoPlist);
            ++i;
        } else if (kind < 470) {
            const bool caps = kind % 37 == 0;
            zip.AddBytes(app + "Images/img" + n + (caps ? ".PNG" : ".png"), kind % 3 != 0,
                         pngs[rng() % pngs.size()]);
        } else if (kind < 560) {
            zip.AddBytes(app + "Photos/photo" + n + ".jpg", kind % 2 == 0, jpgs[rng() % jpgs.size()]);
        } else if (kind < 612) {
            zip.Add(app + "Texts/t" + n + ".txt", true, 500 + rng() % 30000, text);
        } else if (kind < 615) {
            zip.Add(app + "Sounds/s" + n + (kind % 2 ? ".caf" : ".wav"), kind % 3 == 0, 50000 + rng() % 700000,
                    noise);
        } else if (kind < 850) {
            zip.Add(app + "Base.lproj/V" + n + ".nib", true, 800 + rng() % 9000, text);
        } else if (kind < 930) {
            zip.Add(app + "Settings/P" + n + ".plist", true, 300 + rng() % 4000, text);
        } else {
            zip.Add(app + "Data/blob" + n + ".dat", kind % 2 == 0, 2000 + rng() % 30000, noise);
        }
    }
    zip.AddBytes(app + "Settings.bundle/Default.png", false, defaultPng);
    zip.AddBytes("Payload/Other.bundle/Default.png", true, defaultPng);
    zip.AddBytes("iTunesArtwork", false, artwork);
    zip.AddBytes("iTunesMetadata.plist", true, metadata);
    return zip.Close();
}

// Counts what the walk lists, from the directory alone.
bool CountListed() {
    UnZipMBS zip(*FolderItem::At(gPackage));
    gEntryCount = zip.Count();
    gListedBytes = gListedCount = 0;
    zip.GoToFirstFile();
    while (zip.Lasterror == 0) {
        if (IsListedEntry(zip.FileName())) {
            gListedBytes += zip.FileInfo()->UncompressedSize;
            ++gListedCount;
        }
        zip.GoToNextFile();
    }
    return gListedCount > 0;
}

bool PreparePackage() {
    // The user's scratch root, not this run's folder: the measuring processes
    // find the package there, and it outlives the run.
    FolderItemPtr root = PrivateTemp::UserRoot();
    if (!root) return false;
    const auto folder = root->Path() / kCacheName;
    if (!PrivateTemp::EnsurePrivateFolder(folder)) return false;
    gPackage = folder / "Bench Package.ipa";
    const auto done = folder / "complete";
    std::error_code ec;
    if (!std::filesystem::exists(done, ec) || !std::filesystem::exists(gPackage, ec)) {
        std::fprintf(stderr, "building %s ...\n", gPackage.c_str());
        std::filesystem::remove(done, ec);
        if (!BuildPackage(gPackage)) return false;
        std::ofstream(done) << "ok\n";
    }
    // Many records sharing one deflated GiB of zeros, or 200 MiB (which the
    // walk's bound lets it hold once).
    for (const std::uint64_t mib : {1024, 200}) {
        gHostile.push_back(folder / ("Hostile" + std::to_string(mib) + ".ipa"));
        if (!WriteOverlapZip(gHostile.back(), mib, 2000)) return false;
    }
    // Into the page cache, so that no measurement pays for the first disk read.
    std::ifstream in(gPackage, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) {
    }
    return CountListed();
}

// ------------------------------------------------------ measurement processes

ChildRun RunProgram(const std::filesystem::path& package) { return RunToFirstPaint(BRISQUEL_PROGRAM, package); }

struct Summary {
    double program = 0, zipfile = 0, unzip = 0, peakMB = 0;
};
Summary gSummary;

// Each iteration is one round: the program, zipfile and unzip -p in a
// rotating order. The iteration's time is the program's.
void BM_OpenPackageAgainstPeers(benchmark::State& state) {
    std::vector<double> program, zipfile, unzip;
    double peak = 0;
    int round = 0;
    for (auto _ : state) {
        ChildRun ours;
        for (int k = 0; k < 3; ++k) {
            switch ((round + k) % 3) {
            case 0:
                ours = RunProgram(gPackage);
                if (!ours.ok) return state.SkipWithError("the program failed");
                program.push_back(ours.seconds);
                peak = std::max(peak, ours.peakMB);
                break;
            case 1: {
                ChildRun o = SpawnChild({"python3", "-c", kZipfileScript, gPackage.string()});
                if (!o.ok || o.bytes != gListedBytes) return state.SkipWithError("zipfile failed or held other bytes");
                zipfile.push_back(o.seconds);
                break;
            }
            default: {
                std::vector<std::string> args = {"unzip", "-p", "-C", gPackage.string()};
                args.insert(args.end(), kUnzipPatterns.begin(), kUnzipPatterns.end());
                // 11: a pattern matched nothing (a kind the package lacks).
                ChildOptions options;
                options.countOnly = true;
                options.exitCodes = {0, 11};
                ChildRun o = SpawnChild(args, options);
                if (!o.ok || o.bytes != gListedBytes) return state.SkipWithError("unzip -p failed or gave other bytes");
                unzip.push_back(o.seconds);
            }
            }
        }
        state.SetIterationTime(ours.seconds);
        ++round;
    }
    gSummary = {Median(program), Median(zipfile), Median(unzip), peak};
    state.counters["vs_zipfile"] = gSummary.program / gSummary.zipfile;
    state.counters["vs_unzip"] = gSummary.program / gSummary.unzip;
    state.counters["peak_MB"] = peak;
    state.counters["listed_MB"] = gListedBytes / 1048576.0;
    state.SetBytesProcessed(std::int64_t(state.iterations() * gListedBytes));
}

void BM_OpenHostilePackage(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        ChildRun o = RunProgram(gHostile.at(std::size_t(state.range(0))));
        if (!o.ok) return state.SkipWithError("the program failed");
        state.SetIterationTime(o.seconds);
        peak = std::max(peak, o.peakMB);
    }
    state.counters["peak_MB"] = peak;
}

BENCHMARK(BM_OpenPackageAgainstPeers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_OpenHostilePackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!PreparePackage()) {
        std::fprintf(stderr, "could not build or read the package\n");
        return 1;
    }
    std::printf("package: %s, %.1f MB, %" PRIu64 " entries, %" PRIu64 " listed, %.1f MB listed\n",
                gPackage.c_str(), std::filesystem::file_size(gPackage) / 1048576.0, gEntryCount, gListedCount,
                gListedBytes / 1048576.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const Summary& s = gSummary;
    if (s.program > 0) {
        std::printf("medians: program %.3f s, zipfile %.3f s, unzip -p %.3f s\n", s.program, s.zipfile, s.unzip);
        std::printf("program / zipfile: %.3f (target <= 0.4)\n", s.program / s.zipfile);
        std::printf("program / unzip -p: %.3f (target <= 0.7)\n", s.program / s.unzip);
        std::printf("program peak: %.0f MB = listed + %.0f MB (target: listed + 60)\n", s.peakMB,
                    s.peakMB - gListedBytes / 1048576.0);
    }
    benchmark::Shutdown();
    return 0;
}
