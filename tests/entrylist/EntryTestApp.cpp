/*
 * Creates one QApplication on demand, after pointing XDG_RUNTIME_DIR at a private temporary folder
 * once, and places the scratch root inside that folder.
 */
#include "EntryTestApp.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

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
    static char name[] = "entrylist_tests";
    static char* argv[] = {name, nullptr};
    // Made only when none exists and never deleted.
    if (!QApplication::instance()) new QApplication(argc, argv);
}

std::filesystem::path TestScratchRoot() {
    EnsureTestApp();
    // The scratch root is the runtime folder's path followed by "brisquel".
    return std::filesystem::path(RuntimeDir().path().toStdString()) / "brisquel";
}
