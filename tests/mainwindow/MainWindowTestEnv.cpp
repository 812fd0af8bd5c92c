#include "MainWindowTestEnv.h"

#include "EntryFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>

using namespace entryfix;

namespace {

QTemporaryDir& RuntimeDir() {
    static QTemporaryDir dir;
    return dir;
}

void PutLE(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

}  // namespace

void EnsureMainWindowApp() {
    static bool once = [] {
        ::setenv("XDG_RUNTIME_DIR", RuntimeDir().path().toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)once;
    static int argc = 1;
    static char name[] = "mainwindow_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

std::filesystem::path MainWindowScratch() {
    EnsureMainWindowApp();
    static std::atomic<int> n{0};
    auto p = std::filesystem::path(RuntimeDir().path().toStdString()) / ("pkg" + std::to_string(++n));
    std::filesystem::create_directories(p);
    return p;
}

std::unique_ptr<Window1> OpenPackage(const std::vector<TestZipEntry>& entries, const std::string& fileName) {
    const auto dir = MainWindowScratch();
    const auto path = dir / fileName;
    if (!WriteTestZip(path, entries)) return nullptr;
    auto w = std::make_unique<Window1>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->ExtractZip(FolderItem::At(path));
    return w;
}

std::string MetadataXml(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : entries) s += "\t<key>" + k + "</key>\n\t" + v + "\n";
    return s + "</dict>\n</plist>\n";
}

std::string JpegBytes(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    return Encode(img, "JPEG");
}

std::string WavBytes() {
    const std::uint32_t samples = 8000;  // one second of 8 kHz mono 16-bit
    std::string s = "RIFF";
    PutLE(s, 36 + samples * 2, 4);
    s += "WAVEfmt ";
    PutLE(s, 16, 4);
    PutLE(s, 1, 2);
    PutLE(s, 1, 2);
    PutLE(s, 8000, 4);
    PutLE(s, 16000, 4);
    PutLE(s, 2, 2);
    PutLE(s, 16, 2);
    s += "data";
    PutLE(s, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) PutLE(s, (i % 40) < 20 ? 3000 : uint32_t(-3000) & 0xffff, 2);
    return s;
}
