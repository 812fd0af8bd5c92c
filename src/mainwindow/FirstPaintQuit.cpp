/*
 * Watches a window's paint events through an application-wide event filter. On the first paint of
 * the window or any widget inside it, it schedules printing the peak memory and quitting.
 */
#include "mainwindow/FirstPaintQuit.h"

#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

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
            std::printf("peak_kB %ld\n", ProcessMemory::PeakKB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    // Returns false so every event, the first paint included, still reaches its widget.
    return false;
}
