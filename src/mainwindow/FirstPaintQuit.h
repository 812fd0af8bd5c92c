// For benchmarks of the whole program: with BRISQUEL_QUIT_AFTER_FIRST_PREVIEW
// set, the program writes its peak resident memory to standard output and
// quits once a window opened on a package has painted (its first preview
// included). Without the variable nothing happens.
#pragma once

#include <QObject>

class QWidget;

class FirstPaintQuit : public QObject {
public:
    // Watches window when the variable is set; the watcher belongs to window.
    static void WatchIfAsked(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstPaintQuit(QWidget* window);
    QWidget* mWindow;
    bool mDone = false;
};
