// For the tests that need a real X server, where a window is drawn only once
// the server has mapped and exposed it and a grab shows what the server shows.
// Each test process starts an Xvfb of its own, so that windows of tests
// running side by side never lie over each other's grabs; the server ends
// with the process. The application object is the program's App.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>

class App;
class QWidget;

// Nil when no X server could be started (the test then skips).
App* DisplayTestApp();

#define REQUIRE_DISPLAY() \
    if (!DisplayTestApp()) GTEST_SKIP() << "no X server (Xvfb) could be started"

// Keeps the event loop turning until condition holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
// Shows a top-level window at geometry and waits until the server exposes it.
bool ShowAt(QWidget& window, const QRect& geometry);
// What the X server shows over the widget's rectangle (overlapping windows
// included).
QImage ScreenShot(const QWidget& widget);
