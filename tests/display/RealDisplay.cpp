/*
 * Helpers for display tests. WaitFor turns the event loop for up to five seconds, and ServerPixels
 * grabs a widget's rectangle from its top-level window. ClipboardOfAnotherClient reruns this
 * binary, filtered to the current test, with kClipboardOutVar set so that the child writes the
 * clipboard image to a temporary file. The pixel and clipboard helpers return a null image on
 * failure.
 */
#include "RealDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace realdisplay {

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    // done is checked before the deadline, so a condition already true returns true at once.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QImage ServerPixels(const QWidget& widget) {
    const QWidget* top = widget.window();
    QScreen* screen = top->screen();
    if (!screen) return {};
    // Grab coordinates are relative to the top-level window, so the widget's offset inside it is
    // needed.
    const QPoint at = widget.mapTo(top, QPoint(0, 0));
    return screen->grabWindow(top->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage ClipboardOfAnotherClient() {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString out = dir.filePath(QStringLiteral("clipboard.png"));
    // Must be called inside a running test: the filter names that test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kClipboardOutVar), out);
    client.setProcessEnvironment(env);
    // Any one test makes the binary set up its environment, which reads and ends.
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                               QString::fromUtf8(test->name()))});
    QDeadlineTimer deadline(30000);
    // Short waits alternate with event processing, because this process must answer the child's
    // clipboard requests; blocking would stall both.
    while (client.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        client.waitForFinished(10);
    }
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
        return {};
    }
    // The child exits with 3 when the clipboard holds no image or the PNG cannot be saved.
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

}  // namespace realdisplay
