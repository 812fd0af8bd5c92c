// Start-up work the first window needs that depends on nothing the main
// thread builds, run on helper threads while the main thread sets up the
// application: reading the font configuration (the first text measured or
// drawn would read it) and loading Qt's picture-reader plugins (the menu
// bar's extension button has Qt's reader try every one of them for its icon).
// The session bus connection, which the event loop's start asks for, too.
// All land in process-wide state, so the main thread later finds them done.
#pragma once

#include <thread>

class StartupWarmup {
public:
    StartupWarmup() = default;
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup&) = delete;
    StartupWarmup& operator=(const StartupWarmup&) = delete;

    // Needs no application object: call it first.
    void StartFonts();
    // Needs the application object (the plugin folders come from it).
    void StartPictureReaders();
    // Needs the application object. The event loop's start hands the
    // application to the accessibility bridge, which connects to the session
    // bus and waits for that; with no bus running the wait is for a failed
    // attempt to launch one. Connected here, the bridge finds it done.
    void StartSessionBus();
    // Waits for whatever was started; harmless when nothing runs.
    void Finish();

private:
    std::thread mFonts;
    std::thread mReaders;
    std::thread mSessionBus;
};
