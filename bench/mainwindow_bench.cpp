// Opening a large generated package: the listing walk alone, the whole
// Window1::ExtractZip up to the first preview, and `unzip -p` of exactly the
// same listed entries, in the same run. Each measurement runs in a process of
// its own (this program started again, or unzip) so that its peak resident
// memory can be read from the kernel when it ends.
//
// The package (about 400 MB, 13,000 entries, 8,000 listed) is built once and
// kept in the user's private scratch root under a fixed name; delete it to rebuild.
#include "mainwindow/Window1.h"
#include "entrylist/MyIPAListBox.h"
#include "kit/UnZipMBS.h"
#include "package/PackageListing.h"
#include "platform/PrivateTemp.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

extern char** environ;

namespace {

constexpr const char* kCacheName = "mainwindow-bench-v3";

std::filesystem::path gPackage;
std::string gSelf;
std::uint64_t gListedBytes = 0;
std::uint64_t gListedCount = 0;
std::uint64_t gEntryCount = 0;
std::vector<std::string> gUnzipPatterns;  // selects exactly the listed entries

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
        const std::string path = zip.FileName();
        if (IsListedEntry(path)) {
            gListedBytes += zip.FileInfo()->UncompressedSize;
            ++gListedCount;
            // unzip stops with an error for a pattern that matches nothing: only
            // patterns for what is there. "*" spans "/"; -C ignores case.
            std::string pattern;
            if (EqualsNoCase(path, "iTunesArtwork") || EqualsNoCase(path, "iTunesMetadata.plist") ||
                EqualsNoCase(path, "Info.plist"))
                pattern = path;
            else if (EqualsNoCase(SplitEntryName(path).lastPart, "Info.plist"))
                pattern = "*/Info.plist";
            else
                pattern.append(1, '*').append(SplitEntryName(path).dotted);
            std::transform(pattern.begin(), pattern.end(), pattern.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (std::find(gUnzipPatterns.begin(), gUnzipPatterns.end(), pattern) == gUnzipPatterns.end())
                gUnzipPatterns.push_back(pattern);
        }
        zip.GoToNextFile();
    }
    return gListedCount > 0;
}

bool PreparePackage(bool child) {
    // The user's scratch root, not this run's folder: the measuring processes
    // find the package there, and it outlives the run.
    FolderItemPtr root = PrivateTemp::UserRoot();
    if (!root) return false;
    const auto folder = root->Path() / kCacheName;
    if (!PrivateTemp::EnsurePrivateFolder(folder)) return false;
    gPackage = folder / "Bench Package.ipa";
    const auto done = folder / "complete";
    std::error_code ec;
    if (child) return std::filesystem::exists(done, ec);
    if (!std::filesystem::exists(done, ec) || !std::filesystem::exists(gPackage, ec)) {
        std::fprintf(stderr, "building %s ...\n", gPackage.c_str());
        std::filesystem::remove(done, ec);
        if (!BuildPackage(gPackage)) return false;
        std::ofstream(done) << "ok\n";
    }
    // Into the page cache, so that no measurement pays for the first disk read.
    std::ifstream in(gPackage, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) {
    }
    return CountListed();
}

// ------------------------------------------------------ measurement processes

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// This process's peak resident memory in kB (VmHWM starts afresh at exec,
// unlike the rusage figure, which keeps the launching process's own peak).
long PeakKB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Child: prints "seconds rows bytes peak-kB".
int RunListingChild() {
    const auto t0 = std::chrono::steady_clock::now();
    PackageListing l = ReadPackageListing(*FolderItem::At(gPackage));
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    std::uint64_t bytes = 0;
    for (const auto& e : l.entries) bytes += e.bytes.size();
    std::printf("%.6f %zu %" PRIu64 " %ld\n", s, l.entries.size(), bytes, PeakKB());
    std::fflush(stdout);
    std::_Exit(0);  // skip freeing 300 MB in 8,000 pieces: not part of the measurement
}

int RunWindowChild(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Window1 w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    const auto t0 = std::chrono::steady_clock::now();
    w.ExtractZip(FolderItem::At(gPackage));
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    std::uint64_t bytes = 0;
    const int rows = w.plb()->RowCount();
    for (int i = 0; i < rows; ++i)
        if (EntryRow* r = w.plb()->Row(i)) bytes += r->mBytes.size();
    const bool previewed = w.plb()->CurrentRow() >= 0 && w.plb()->Cell(w.plb()->CurrentRow(), 0) == "Default.png";
    std::printf("%.6f %d %" PRIu64 " %ld\n", previewed ? s : -1.0, rows, bytes, PeakKB());
    std::fflush(stdout);
    w.plb()->DeleteConvertFiles(true);
    std::_Exit(0);
}

struct Outcome {
    bool ok = false;
    double seconds = 0;
    std::uint64_t rows = 0, bytes = 0;
    double peakMB = 0;
};

// Starts argv with stdout on a pipe; counts (and discards) what it writes, or
// keeps it as text (our own children report their time and peak memory). For
// unzip the peak comes from wait4, which never reports less than this
// process's own peak: a ceiling for unzip, good enough for a reference.
Outcome Spawn(std::vector<std::string> args, bool countOnly) {
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0) return o;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    std::uint64_t bytes = 0;
    if (err == 0) {
        static std::vector<char> buffer(1 << 20);
        ssize_t got;
        while ((got = read(fds[0], buffer.data(), buffer.size())) > 0) {
            bytes += std::uint64_t(got);
            if (!countOnly) text.append(buffer.data(), std::size_t(got));
        }
    }
    close(fds[0]);
    int status = 0;
    rusage ru{};
    if (err != 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return o;
    o.peakMB = ru.ru_maxrss / 1024.0;
    if (countOnly) {
        o.seconds = Seconds(std::chrono::steady_clock::now() - t0);
        o.bytes = bytes;
        o.ok = true;
    } else {
        unsigned long long rows = 0, b = 0;
        long peak = 0;
        o.ok = std::sscanf(text.c_str(), "%lf %llu %llu %ld", &o.seconds, &rows, &b, &peak) == 4 &&
               o.seconds >= 0 && peak > 0;
        o.rows = rows;
        o.bytes = b;
        o.peakMB = peak / 1024.0;
    }
    return o;
}

void Report(benchmark::State& state, const std::vector<Outcome>& runs) {
    double peak = 0;
    for (const auto& o : runs) peak = std::max(peak, o.peakMB);
    state.counters["peak_MB"] = peak;
    state.counters["listed_MB"] = gListedBytes / 1048576.0;
    state.counters["limit_MB"] = 1.2 * gListedBytes / 1048576.0 + 200;
    state.SetBytesProcessed(std::int64_t(state.iterations() * gListedBytes));
}

void RunChildBenchmark(benchmark::State& state, const char* mode) {
    std::vector<Outcome> runs;
    for (auto _ : state) {
        Outcome o = Spawn({gSelf, mode}, false);
        if (!o.ok || o.rows != gListedCount || o.bytes != gListedBytes) {
            state.SkipWithError("wrong listing");
            return;
        }
        state.SetIterationTime(o.seconds);
        runs.push_back(o);
    }
    Report(state, runs);
}

void BM_ReadPackageListing(benchmark::State& state) { RunChildBenchmark(state, "--child-listing"); }
void BM_ExtractZip(benchmark::State& state) { RunChildBenchmark(state, "--child-window"); }

// unzip -p of the listed entries, selected by the filter's own patterns
// matched without regard to case; the byte count checks the selection.
void BM_UnzipListed(benchmark::State& state) {
    std::vector<Outcome> runs;
    for (auto _ : state) {
        std::vector<std::string> args = {"unzip", "-p", "-C", gPackage.string()};
        args.insert(args.end(), gUnzipPatterns.begin(), gUnzipPatterns.end());
        Outcome o = Spawn(args, true);
        if (!o.ok || o.bytes != gListedBytes) {
            state.SkipWithError("unzip -p failed or gave other bytes");
            return;
        }
        state.SetIterationTime(o.seconds);
        runs.push_back(o);
    }
    Report(state, runs);
}

BENCHMARK(BM_UnzipListed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadPackageListing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExtractZip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::pair<double, double>> results;  // time, peak MB
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                results[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.counters.at("peak_MB")};
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool child = argc == 2 && std::strncmp(argv[1], "--child-", 8) == 0;
    if (!PreparePackage(child)) {
        std::fprintf(stderr, "could not build or read the package\n");
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--child-listing") == 0) return RunListingChild();
    if (argc == 2 && std::strcmp(argv[1], "--child-window") == 0) return RunWindowChild(argc, argv);
    gSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("package: %s, %.1f MB, %" PRIu64 " entries, %" PRIu64 " listed, %.1f MB listed\n",
                gPackage.c_str(), std::filesystem::file_size(gPackage) / 1048576.0, gEntryCount, gListedCount,
                gListedBytes / 1048576.0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& r = reporter.results;
    const double limit = 1.2 * gListedBytes / 1048576.0 + 200;
    if (r.count("BM_UnzipListed")) {
        const double unzip = r.at("BM_UnzipListed").first;
        for (const char* name : {"BM_ReadPackageListing", "BM_ExtractZip"})
            if (r.count(name))
                std::printf("%s: %.3f x unzip -p (target <= 1.2), peak %.0f MB (target <= %.0f MB)\n", name,
                            r.at(name).first / unzip, r.at(name).second, limit);
    }
    benchmark::Shutdown();
    return 0;
}
