/*
 * Wires the main window into start-up: a factory that creates, shows and fills a Window1 for each
 * opened file with its prefetched package, prefetching sized to the window's artwork, and
 * TextWarmup as idle work, before _Main takes over.
 */
#include "app/App.h"
#include "app/FirstPaintExit.h"
#include "app/Startup.h"
#include "entrylist/AheadPictures.h"
#include "mainwindow/TextWarmup.h"
#include "mainwindow/Window1.h"

int main(int argc, char** argv) {
    App::SetMainWindowFactory([](const FolderItemPtr& file) {
        auto* w = new Window1();
        FirstPaintExit::WatchIfAsked(w->Content());
        w->show();
        w->ExtractZip(file, _TakePrefetchedPackage(*file));
    });
    _SetPrefetchOptions({Window1::kArtworkSide, Window1::kArtworkSide, [](const PackageListing& listing) {
                             return std::any(AheadPictures::ForListing(listing));
                         }});
    _SetStartupIdleWork(&TextWarmup::Run);
    return _Main(argc, argv);
}
