#include "mainwindow/FirstPaintQuit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The kernel's figure for this process since it started, in kB.
long PeakKB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

}  // namespace

FirstPaintQuit::FirstPaintQuit(QWidget* window) : QObject(window), mWindow(window) {}

void FirstPaintQuit::WatchIfAsked(QWidget* window)
{
    if (window && qEnvironmentVariableIsSet("BRISQUEL_QUIT_AFTER_FIRST_PREVIEW"))
        QCoreApplication::instance()->installEventFilter(new FirstPaintQuit(window));
}

bool FirstPaintQuit::eventFilter(QObject* watched, QEvent* event)
{
    if (!mDone && event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == mWindow || mWindow->isAncestorOf(static_cast<QWidget*>(watched)))) {
        mDone = true;
        // After the whole paint pass, which this event only starts.
        QTimer::singleShot(0, this, [] {
            std::printf("peak_kB %ld\n", PeakKB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return false;
}
