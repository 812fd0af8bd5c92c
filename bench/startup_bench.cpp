// Start-up to the first painted window, whole processes: the program opening
// a 29-entry package against a minimal Qt Widgets program that shows an empty
// window, run alternately A B A B in one run. Each process quits right after
// its first paint (the program through its BRISQUEL_EXIT_AFTER_FIRST_PAINT
// hook) and reports it on its standard output; the time runs from the spawn
// to that line. The ratio of the medians is the result.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/startup_bench
//
// Without a display the children run on the offscreen platform.
// STARTUP_BENCH_PROGRAM names another build of the program to measure;
// STARTUP_BENCH_KEEP=<path> also writes the package there, to run it by hand
// (the bench's own copy lives in a scratch folder removed at exit).
#include "ChildProcess.h"
#include "app/FirstPaintExit.h"
#include "platform/PrivateTemp.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string gPackage;

struct Entry {
    std::string name, data;
};

std::string Encode(const QImage& img, const char* format) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out.toStdString();
}

bool WriteZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string XmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

QImage Picture(int w, int h, int seed, bool alpha) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, w, h / 2, QColor::fromHsv(seed * 37 % 360, 160, 220));
    p.setBrush(QColor::fromHsv(seed * 71 % 360, 200, 180, alpha ? 160 : 255));
    p.drawEllipse(w / 6, h / 6, w * 2 / 3, h * 2 / 3);
    return img;
}

// 29 entries of the kinds a package lists: artwork, metadata, Info.plist,
// pictures (the first and "Default.png" are shown at opening), texts, a sound.
std::vector<Entry> Package() {
    std::vector<Entry> e;
    const std::string app = "Payload/Bench.app/";
    e.push_back({app + "Icon.png", Encode(Picture(57, 57, 1, true), "png")});
    e.push_back({"iTunesArtwork", Encode(Picture(512, 512, 2, false), "jpg")});
    e.push_back({"iTunesMetadata.plist", XmlPlist("<key>itemName</key><string>Bench</string><key>genre</key>"
                                                  "<string>Games</string><key>artistName</key><string>Someone</string>")});
    e.push_back({app + "Info.plist", XmlPlist("<key>CFBundleName</key><string>Bench</string>")});
    e.push_back({app + "Default.png", Encode(Picture(320, 480, 3, false), "png")});
    e.push_back({app + "Default@2x.png", Encode(Picture(640, 960, 4, false), "png")});
    e.push_back({app + "Icon@2x.png", Encode(Picture(114, 114, 5, true), "png")});
    for (int i = 0; i < 14; ++i)
        e.push_back({app + "art/sprite" + std::to_string(i) + ".png",
                     Encode(Picture(64 + 16 * i, 64 + 8 * i, 10 + i, true), "png")});
    for (int i = 0; i < 4; ++i)
        e.push_back({app + "photo" + std::to_string(i) + ".jpg",
                     Encode(Picture(200, 150, 30 + i, false), "jpg")});
    e.push_back({app + "readme.txt", std::string(2000, 'x')});
    e.push_back({app + "credits.txt", "Made for the start-up benchmark.\n"});
    e.push_back({app + "en.lproj/Info.plist", XmlPlist("<key>CFBundleDisplayName</key><string>Bench</string>")});
    // A sound (RIFF header only): listed, never shown at opening.
    e.push_back({app + "tap.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0')});
    return e;
}

// Seconds from the spawn to the child's "first paint" line; negative on failure.
double TimeToFirstPaint(const std::string& program, const std::vector<std::string>& args) {
    ChildOptions options;
    options.env = {std::string(FirstPaintExit::kVariable) + "=1"};
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) options.env.push_back("QT_QPA_PLATFORM=offscreen");
    options.quiet = true;
    options.timeoutSeconds = 30;
    options.doneMark = "first paint";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    const ChildRun run = SpawnChild(argv, options);
    return run.ok && run.done ? run.seconds : -1;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    const char* other = std::getenv("STARTUP_BENCH_PROGRAM");
    const std::string program = other && *other ? other : BRISQUEL_STARTUP_PROGRAM;
    const std::string peer = BRISQUEL_STARTUP_PEER;
    // Once each untimed, so both start from a warm file cache.
    if (TimeToFirstPaint(program, {gPackage}) < 0 || TimeToFirstPaint(peer, {}) < 0) {
        state.SkipWithError("a program did not report its first paint");
        return;
    }
    std::vector<double> a, b, ratios;
    bool programFirst = true;
    for (auto _ : state) {
        // The order flips every round: a process started right after another
        // has exited starts measurably slower, so neither side always pays it.
        double ta, tb;
        if (programFirst) {
            ta = TimeToFirstPaint(program, {gPackage});
            tb = TimeToFirstPaint(peer, {});
        } else {
            tb = TimeToFirstPaint(peer, {});
            ta = TimeToFirstPaint(program, {gPackage});
        }
        programFirst = !programFirst;
        if (ta < 0 || tb < 0) {
            state.SkipWithError("a program did not report its first paint");
            return;
        }
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(ta / tb);
        state.SetIterationTime(ta);
    }
    state.counters["program_ms"] = Median(a) * 1000;
    state.counters["empty_window_ms"] = Median(b) * 1000;
    state.counters["ratio"] = Median(a) / Median(b);
    state.counters["ratio_of_pairs"] = Median(ratios);
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt's picture writers for the package
    FolderItemPtr dir = PrivateTemp::MakeUniqueFolder("startup-bench");
    if (!dir) return 1;
    gPackage = dir->Child("Bench App 1.0.ipa")->NativePath();
    if (!WriteZip(gPackage, Package())) return 1;
    if (const char* keep = std::getenv("STARTUP_BENCH_KEEP"); keep && *keep) {
        if (!WriteZip(keep, Package())) return 1;
        std::printf("package written to %s\n", keep);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dir->DeleteTree();
    return 0;
}
