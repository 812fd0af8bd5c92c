#include "TestApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <string>

namespace {

QTemporaryDir& RuntimeDir() {
    // QTemporaryDir makes its folder with mode 0700, as a runtime dir must be.
    static QTemporaryDir dir;
    return dir;
}

}  // namespace

void EnsureTestApp() {
    static bool once = [] {
        const QByteArray dir = RuntimeDir().path().toLocal8Bit();
        ::setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
        // The scratch root lives in the cache folder.
        ::setenv("XDG_CACHE_HOME", (dir + "/cache").constData(), 1);
        return true;
    }();
    (void)once;
    static int argc = 1;
    static char name[] = "brisquel_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

std::filesystem::path TestScratchRoot() {
    EnsureTestApp();
    // The test binary's own instance folder: the one folder the program made
    // in the cache root of this binary.
    const auto root = std::filesystem::path(RuntimeDir().path().toStdString()) / "cache" / "brisquel";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("instance-", 0) == 0) return it->path();
    return root / "no instance";
}

std::filesystem::path NewTestFolder() {
    EnsureTestApp();
    static std::atomic<int> n{0};
    auto p = std::filesystem::path(RuntimeDir().path().toStdString()) / ("folder" + std::to_string(++n));
    std::filesystem::create_directories(p);
    return p;
}
