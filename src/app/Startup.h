// The program's start-up, in order: a helper thread for the font
// configuration, file types, the application object, helper threads for the
// picture-reader plugins and the session bus (StartupWarmup), the menu bar,
// the application's menu handlers, a helper thread reading the first package
// named (PackagePrefetch), work for the main thread while the session bus
// connects, then the event loop, whose first events are the launch events
// (App::DeliverLaunchEvents).
#pragma once

#include "package/PackagePrefetch.h"

#include <functional>
#include <optional>

// Runs the program; returns the event loop's exit status.
int _Main(int& argc, char** argv);

void _Startup(int& argc, char** argv);
void _InitFileTypes();
// Creates the App (the QApplication), installs the user's translation table
// and gives the App the MenuBar1, which is built here.
void _NewAppInstance(int& argc, char** argv);
void _ApplicationAddMenuHandlers();
// Waits for the work _Startup began on helper threads (fonts, picture-reader
// plugins). Nothing needs to: whoever needs the fonts or a picture reader
// first finds the work done or waits inside Qt and fontconfig for it.
void _AwaitStartupWarmup();
// Work for the main thread while it would only wait: the event loop's start
// waits for the session bus. The work is handed a test that stays true while
// that wait lasts, to ask between its steps.
using StartupIdleWork = std::function<void(const std::function<bool()>& stillWaiting)>;
void _SetStartupIdleWork(StartupIdleWork work);
// What is made of the first package besides its listing while it is read
// ahead (PackagePrefetch::Options); set before _Main.
void _SetPrefetchOptions(PackagePrefetch::Options options);
// The package named first on the command line, read on a helper thread from
// start-up on; nothing when item is another file or the file has changed.
std::optional<PrefetchedPackage> _TakePrefetchedPackage(const FolderItem& item);
// Releases the menu bar, the file types and the App.
void _ReleaseModuleObjects();
