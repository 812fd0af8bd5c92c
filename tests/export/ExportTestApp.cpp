#include "ExportTestApp.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

void EnsureExportTestApp() {
    // QTemporaryDir makes its folder with mode 0700, as a runtime dir must be.
    static QTemporaryDir runtime;
    static bool once = [] {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)once;
    static int argc = 1;
    static char name[] = "export_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}
