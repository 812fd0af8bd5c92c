/*
 * Builds inputs for the main-window tests: a zip of the given entries, written into a fresh
 * scratch folder and opened in a Window1, plus a store-metadata property list, a solid-colour JPEG
 * and a short PCM WAV sound.
 */
#include "MainWindowTestEnv.h"

#include "EntryFixtures.h"
#include "TestApp.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>

using namespace entryfix;

namespace {

void PutLE(std::string& s, std::uint32_t v, int bytes) {
    // Appends the low `bytes` bytes of v, least significant first, as the WAV header and samples
    // need.
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

}  // namespace

void EnsureMainWindowApp() { EnsureTestApp(); }

std::filesystem::path MainWindowScratch() { return NewTestFolder(); }

std::unique_ptr<Window1> OpenPackage(const std::vector<TestZipEntry>& entries, const std::string& fileName) {
    const auto dir = MainWindowScratch();
    const auto path = dir / fileName;
    // A failed write gives nullptr instead of a window.
    if (!WriteTestZip(path, entries)) return nullptr;
    auto w = std::make_unique<Window1>();
    // With WA_DeleteOnClose off, closing the window does not delete it, so the unique_ptr stays
    // its only owner.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->ExtractZip(FolderItem::At(path));
    return w;
}

std::string MetadataXml(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Each value is inserted as given, so it must already be a complete plist element.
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
    // RIFF size is 36 + data bytes. The fmt chunk is 16 bytes: PCM (1), one channel, 8000 Hz,
    // 16000 bytes per second, 2-byte frames of 16 bits. The data chunk follows.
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
    // A square wave with a 40-sample period, 20 samples at +3000 and 20 at -3000; the negative
    // value is masked to its 16-bit two's complement.
    for (std::uint32_t i = 0; i < samples; ++i) PutLE(s, (i % 40) < 20 ? 3000 : uint32_t(-3000) & 0xffff, 2);
    return s;
}
