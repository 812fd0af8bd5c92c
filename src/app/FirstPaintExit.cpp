#include "app/FirstPaintExit.h"

#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !mSeen) {
            mSeen = true;
            // After the paint has gone to the screen: the event loop's next turn.
            QTimer::singleShot(0, qApp, [] {
                // The mark goes out first: reading the peak memory is the
                // benchmark's own work, not the program's.
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                std::printf("peak_kB %ld\n", ProcessMemory::PeakKB());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mSeen = false;
};

}  // namespace

void FirstPaintExit::WatchIfAsked(QWidget* widget) {
    if (!widget || !qEnvironmentVariableIsSet(kVariable)) return;
    widget->installEventFilter(new Watcher(widget));
}
