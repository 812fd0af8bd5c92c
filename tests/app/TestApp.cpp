/*
 * Gives the test binary one App, started through _Startup on first use with its cache root in a
 * temporary folder, and turns the App's quit requests into a count. FakeWindow takes its menu bar
 * from the shared MenuBar1 and registers handlers on itself and on its FakeList, whose enabling
 * rules read two fields that tests set. A global environment releases the module objects after all
 * tests run. ShowActive keeps events turning until the window is active.
 */
#include "TestApp.h"

#include "app/MenuBar1.h"
#include "app/Startup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Ends the App before the program's static objects go, as the program does.
class AppEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (App::Instance()) _ReleaseModuleObjects();
    }
};

[[maybe_unused]] ::testing::Environment* const gAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

App* TestApp() {
    // Static because the application keeps argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!App::Instance()) {
        // A scratch root of the binary's own: the launch sweeps the scratch root.
        static QTemporaryDir cache;
        ::setenv("XDG_CACHE_HOME", cache.path().toLocal8Bit().constData(), 1);
        _Startup(argc, argv);
        // A quit request then only bumps QuitCount, so the binary keeps running.
        App::Instance()->SetQuitAction([] { ++QuitCount(); });
    }
    return App::Instance();
}

int& QuitCount() {
    static int n = 0;
    return n;
}

void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void FakeList::Event_EnableMenuItems() {
    MenuBar1* bar = MenuBar1::Instance();
    bar->Item(QStringLiteral("FileExport"))->setEnabled(hasCurrentRow);
    // With checkedRows at 1 this item is disabled; at 2 or more it is enabled.
    bar->Item(QStringLiteral("FileExportChecked"))->setEnabled(checkedRows >= 2);
}

FakeWindow::FakeWindow() : MenuWindow(this) {
    // The App is started before MenuBar1::Instance is asked for a menu bar widget.
    TestApp();
    setMenuBar(MenuBar1::Instance()->NewMenuBarWidget());
    list = new FakeList(this);
    setCentralWidget(list);
    resize(400, 300);
    AddMenuHandler(QStringLiteral("FileClose"), [this] {
        ++closeCalls;
        return true;
    });
    for (const char* name : {"FileExport", "FileExportAll", "FileExportChecked", "FileExportSelected",
                             "FileExportSelectedasm4a", "EditCopy"}) {
        list->AddMenuHandler(QString::fromLatin1(name), [] { return true; });
    }
}

void FakeWindow::Event_EnableMenuItems() {
    FileClose()->setEnabled(true);
}

void FakeWindow::ShowActive() {
    show();
    activateWindow();
    Settle();
    // On a busy X server activation can take longer than a few turns.
    QElapsedTimer clock;
    clock.start();
    // Gives up after 5000 ms without reporting it; callers see only whether the window became
    // active.
    while (QApplication::activeWindow() != this && clock.elapsed() < 5000) {
        activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
