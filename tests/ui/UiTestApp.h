// One QApplication for the whole test binary, and a wait that keeps the
// event loop turning until a condition holds.
#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

inline QApplication& UiTestApp() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing it down among the other exit-time statics
    // crashes inside Qt.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void Pump(int ms) {
    WaitFor([] { return false; }, ms);
}
