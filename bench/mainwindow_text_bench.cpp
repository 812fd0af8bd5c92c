// Opening a small package that holds one huge one-line text (200 MB that
// deflate to a few hundred KB): the main window opened, shown and the text
// previewed, as the program does when the package is chosen. Reports the
// time per opening and the process's peak resident memory.
//
// The package is built once (streamed, never held in memory) and kept in the
// user's private scratch root under a fixed name; delete it to rebuild.
#include "entrylist/MyIPAListBox.h"
#include "mainwindow/PaneText.h"
#include "mainwindow/Window1.h"
#include "package/PackageListing.h"
#include "platform/PrivateTemp.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::uint64_t kTextBytes = std::uint64_t(200) << 20;
std::filesystem::path gPackage;

bool BuildPackage(const std::filesystem::path& path) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return false;
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip64(z, "Payload/Huge.app/huge.txt", &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, 9, 1) == ZIP_OK;
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += "one line of text that never ends, ";
    chunk.resize(1u << 20);
    for (std::uint64_t done = 0; ok && done < kTextBytes; done += chunk.size())
        ok = zipWriteInFileInZip(z, chunk.data(), unsigned(chunk.size())) == ZIP_OK;
    ok = zipCloseFileInZip(z) == ZIP_OK && ok;
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

bool PreparePackage() {
    const FolderItemPtr root = PrivateTemp::UserRoot();
    if (!root) return false;
    const auto folder = root->Path() / "mainwindow-text-bench-v1";
    if (!PrivateTemp::EnsurePrivateFolder(folder)) return false;
    gPackage = folder / "Huge Text.ipa";
    const auto done = folder / "complete";
    std::error_code ec;
    if (std::filesystem::exists(done, ec) && std::filesystem::exists(gPackage, ec)) return true;
    std::fprintf(stderr, "building %s ...\n", gPackage.c_str());
    if (!BuildPackage(gPackage)) return false;
    std::ofstream(done) << "ok\n";
    return true;
}

double PeakResidentMiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

void BM_OpenHugeOneLineText(benchmark::State& state) {
    const FolderItemPtr item = FolderItem::At(gPackage);
    qsizetype shown = 0;
    for (auto _ : state) {
        Window1 w;
        w.show();
        w.ExtractZip(item);
        QCoreApplication::processEvents();
        w.repaint();
        shown = w.itmEF()->toPlainText().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["package_bytes"] = double(std::filesystem::file_size(gPackage));
    state.counters["shown_chars"] = double(shown);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_OpenHugeOneLineText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of the opening: the archive walk that reads the entry, and the
// text pane given what it shows of the text.
void BM_ListHugeOneLineText(benchmark::State& state) {
    const FolderItemPtr item = FolderItem::At(gPackage);
    for (auto _ : state) {
        PackageListing listing = ReadPackageListing(*item);
        benchmark::DoNotOptimize(listing.entries.size());
    }
}
BENCHMARK(BM_ListHugeOneLineText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextPaneShowsThePrefix(benchmark::State& state) {
    std::string text;
    while (text.size() < 2 * PaneText::kShownBytes) text += "one line of text that never ends, ";
    for (auto _ : state) {
        QPlainTextEdit pane;
        pane.setLineWrapMode(QPlainTextEdit::NoWrap);
        pane.resize(500, 400);
        pane.show();
        pane.setPlainText(PaneText::ForPane(text));
        QCoreApplication::processEvents();
        pane.repaint();
    }
}
BENCHMARK(BM_TextPaneShowsThePrefix)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (!PreparePackage()) {
        std::fprintf(stderr, "cannot build the package\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
