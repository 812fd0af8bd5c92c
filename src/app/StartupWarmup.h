// Start-up work the first window needs that depends on nothing the main
// thread builds, run on helper threads while the main thread sets up the
// application: reading the font configuration (the first text measured or
// drawn would read it) and loading Qt's picture-reader plugins (the menu
// bar's extension button has Qt's reader try every one of them for its icon).
// The plugins' libraries are mapped before the application exists, while it
// connects to the display; Qt then finds them in memory. The session bus
// connection, which the event loop's start asks for, too. All land in
// process-wide state, so the main thread later finds them done.
#pragma once

#include <atomic>
#include <thread>

class StartupWarmup {
public:
    StartupWarmup() = default;
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup&) = delete;
    StartupWarmup& operator=(const StartupWarmup&) = delete;

    // Needs no application object: call it first. Also maps the libraries of
    // the picture-reader plugins, for StartPictureReaders to find.
    void StartFonts();
    // Needs the application object (the plugin folders come from it).
    void StartPictureReaders();
    // Needs the application object. The event loop's start hands the
    // application to the accessibility bridge, which connects to the session
    // bus and waits for that; with no bus running the wait is for a failed
    // attempt to launch one. Connected here, the bridge finds it done.
    void StartSessionBus();
    // True while the session bus connection started above is under way: the
    // event loop's start would wait for it, so the main thread is free until then.
    bool SessionBusPending() const;
    // Waits for whatever was started; harmless when nothing runs.
    void Finish();

private:
    std::thread mFonts;
    std::thread mReaders;
    std::thread mSessionBus;
    std::atomic<bool> mSessionBusDone{false};
};
