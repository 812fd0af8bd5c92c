#include "app/StartupWarmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

StartupWarmup::~StartupWarmup() { Finish(); }

void StartupWarmup::StartFonts() {
    if (mFonts.joinable()) return;
    mFonts = std::thread([] { FcInit(); });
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
    mSessionBus = std::thread([] { QDBusConnection::sessionBus(); });
}

void StartupWarmup::Finish() {
    if (mFonts.joinable()) mFonts.join();
    if (mReaders.joinable()) mReaders.join();
    if (mSessionBus.joinable()) mSessionBus.join();
}
