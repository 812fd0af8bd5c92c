#include "app/App.h"
#include "app/Startup.h"
#include "mainwindow/FirstPaintQuit.h"
#include "mainwindow/Window1.h"

int main(int argc, char** argv) {
    App::SetMainWindowFactory([](const FolderItemPtr& file) {
        auto* w = new Window1();
        w->show();
        w->ExtractZip(file);
        FirstPaintQuit::WatchIfAsked(w);
    });
    return _Main(argc, argv);
}
