#include "app/Startup.h"

#include "app/App.h"
#include "app/ExceptionTrap.h"
#include "app/FileTypes1.h"
#include "app/MenuBar1.h"
#include "app/StartupWarmup.h"
#include "app/Translations.h"

#include <QTimer>

#include <memory>

namespace {

std::unique_ptr<App>& TheApp() {
    static std::unique_ptr<App> app;
    return app;
}

StartupWarmup& Warmup() {
    static StartupWarmup warmup;
    return warmup;
}

PackagePrefetch& Prefetch() {
    static PackagePrefetch prefetch;
    return prefetch;
}

PackagePrefetch::Options& PrefetchOptions() {
    static PackagePrefetch::Options options;
    return options;
}

StartupIdleWork& IdleWork() {
    static StartupIdleWork work;
    return work;
}

}  // namespace

int _Main(int& argc, char** argv) {
    int status = 1;
    ExceptionTrap::Run("start-up", [&] {
        _Startup(argc, argv);
        App* app = App::Instance();
        // From argv itself (QApplication has taken its own options out of it):
        // arguments() would turn the paths into text.
        const std::vector<std::filesystem::path> documents = App::DocumentPaths(argc, argv);
        // The first window opens the first package: it is read while the
        // event loop starts and the window is built.
        if (!documents.empty()) Prefetch().Start(documents.front(), PrefetchOptions());
        if (IdleWork()) IdleWork()([] { return Warmup().SessionBusPending(); });
        // Delivered from inside the event loop, so that a quit they ask for ends it.
        QTimer::singleShot(0, app, [app, documents] { app->DeliverLaunchEvents(documents); });
        status = app->exec();
    });
    _ReleaseModuleObjects();
    return status;
}

void _Startup(int& argc, char** argv) {
    Warmup().StartFonts();
    // The kit's functions are linked in; nothing to bind at run time.
    _InitFileTypes();
    _NewAppInstance(argc, argv);
    _ApplicationAddMenuHandlers();
}

void _InitFileTypes() {
    FileTypes1::_Initialize();
}

void _NewAppInstance(int& argc, char** argv) {
    TheApp() = std::make_unique<App>(argc, argv);
    Warmup().StartPictureReaders();
    Warmup().StartSessionBus();
    App* app = TheApp().get();
    QCoreApplication::setApplicationName(QStringLiteral("Brisquel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRISQUEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("brisquel"));
    // Before the menu bar: its texts are looked up once, as it is built.
    Translations::Install(Translations::Folder());
    app->SetMenuBar(MenuBar1::Instance());
}

void _ApplicationAddMenuHandlers() {
    App* app = App::Instance();
    app->AddMenuHandler(QStringLiteral("FileOpen"), [app] { return app->_FileOpen_Action(); });
    app->AddMenuHandler(QStringLiteral("AboutBrisquel"), [app] { return app->_AboutBrisquel_Action(); });
}

void _SetStartupIdleWork(StartupIdleWork work) { IdleWork() = std::move(work); }

void _SetPrefetchOptions(PackagePrefetch::Options options) { PrefetchOptions() = std::move(options); }

std::optional<PrefetchedPackage> _TakePrefetchedPackage(const FolderItem& item) {
    return Prefetch().Take(item);
}

void _AwaitStartupWarmup() {
    Warmup().Finish();
}

void _ReleaseModuleObjects() {
    // Its threads use the App.
    _AwaitStartupWarmup();
    Prefetch().Finish();
    MenuBar1::Release();
    FileTypes1::Release();
    Translations::Uninstall();
    TheApp().reset();
}
