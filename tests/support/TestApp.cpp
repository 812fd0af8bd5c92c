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
        ::setenv("XDG_RUNTIME_DIR", RuntimeDir().path().toLocal8Bit().constData(), 1);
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
    return std::filesystem::path(RuntimeDir().path().toStdString()) / "brisquel";
}

std::filesystem::path NewTestFolder() {
    EnsureTestApp();
    static std::atomic<int> n{0};
    auto p = std::filesystem::path(RuntimeDir().path().toStdString()) / ("folder" + std::to_string(++n));
    std::filesystem::create_directories(p);
    return p;
}
