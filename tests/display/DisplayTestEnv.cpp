// The tests here need a real X display (painting, exposure, the clipboard):
// the X platform is chosen whenever DISPLAY names one, whatever the test
// runner set. Run as a second X client (see RealDisplay.h), the binary only
// reads the clipboard into a file and ends.
#include "RealDisplay.h"

#include "TestApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
        EnsureTestApp();
        const QString out = qEnvironmentVariable(realdisplay::kClipboardOutVar);
        if (out.isEmpty()) return;
        const QImage img = QGuiApplication::clipboard()->image();
        std::_Exit(!img.isNull() && img.save(out, "PNG") ? 0 : 3);
    }
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

}  // namespace
