#include "app/StartupWarmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QImageReader>
#include <QLibraryInfo>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <system_error>

namespace {

// Maps every shared object in the folder and keeps it: Qt loads each of them
// for the menu bar anyway and keeps them for the run, and loading one that is
// already mapped costs Qt next to nothing.
void MapLibrariesIn(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".so" || !it->is_regular_file(ec)) continue;
        dlopen(it->path().c_str(), RTLD_LAZY | RTLD_LOCAL);
    }
}

}  // namespace

StartupWarmup::~StartupWarmup() { Finish(); }

void StartupWarmup::StartFonts() {
    if (mFonts.joinable()) return;
    // Asked here, on the main thread: Qt reads its configuration unguarded.
    const std::filesystem::path readers =
        std::filesystem::path(QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)).toStdString()) /
        "imageformats";
    mFonts = std::thread([readers] {
        FcInit();
        MapLibrariesIn(readers);
    });
}

void StartupWarmup::StartPictureReaders() {
    if (mReaders.joinable() || !QCoreApplication::instance()) return;
    mReaders = std::thread([] {
        // A reader told its format but left to detect asks every plugin
        // whether it reads that format, which loads them all.
        QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        QBuffer device(&signature);
        if (!device.open(QIODevice::ReadOnly)) return;
        QImageReader reader(&device, "png");
        reader.canRead();
    });
}

void StartupWarmup::StartSessionBus() {
    if (mSessionBus.joinable() || !QCoreApplication::instance()) return;
    // Qt keeps the connection (or the failed attempt) for whoever asks next.
    mSessionBus = std::thread([this] {
        QDBusConnection::sessionBus();
        mSessionBusDone.store(true, std::memory_order_release);
    });
}

bool StartupWarmup::SessionBusPending() const {
    return mSessionBus.joinable() && !mSessionBusDone.load(std::memory_order_acquire);
}

void StartupWarmup::Finish() {
    if (mFonts.joinable()) mFonts.join();
    if (mReaders.joinable()) mReaders.join();
    if (mSessionBus.joinable()) mSessionBus.join();
}
