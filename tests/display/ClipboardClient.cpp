#include "ClipboardClient.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Set in the client's environment: where it writes the clipboard's picture.
constexpr char kOutVar[] = "BRISQUEL_TEST_CLIPBOARD_OUT";

// In the client, before any test: read on the server named by DISPLAY, then end.
class ClientEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const QString out = qEnvironmentVariable(kOutVar);
        if (out.isEmpty()) return;
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "clipboard_client";
        static char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        const QImage img = QGuiApplication::clipboard()->image();
        std::_Exit(!img.isNull() && img.save(out, "PNG") ? 0 : 3);
    }
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ClientEnvironment);

}  // namespace

QImage ClipboardOfAnotherClient() {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString out = dir.filePath(QStringLiteral("clipboard.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();  // DISPLAY: this process's server
    env.insert(QString::fromLatin1(kOutVar), out);
    QProcess client;
    client.setProcessEnvironment(env);
    // Any one test makes the binary set up its environment, which reads and ends.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                               QString::fromUtf8(test->name()))});
    const QDeadlineTimer deadline(30000);
    while (client.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        client.waitForFinished(10);
    }
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
        return {};
    }
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}
