// The start-up benchmark's peer: a minimal Qt Widgets program that shows an
// empty window of the main window's size and quits after its first paint,
// reporting it as the program does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (mPainted) return;
        mPainted = true;
        QTimer::singleShot(0, qApp, [] {
            std::fputs("first paint\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool mPainted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyWindow w;
    w.resize(760, 520);
    w.show();
    return app.exec();
}
