// One QApplication for every test of the picture view (offscreen platform).
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Offscreen is only a default; a platform already set in the environment is kept, and it
        // must be set before the QApplication exists.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) mApp = std::make_unique<QApplication>(mArgc, mArgv);
    }
    void TearDown() override { mApp.reset(); }

private:
    int mArgc = 1;
    char mName[16] = "preview_tests";
    // QApplication keeps using argc and argv, so both live as members as long as mApp does.
    char* mArgv[2] = {mName, nullptr};
    std::unique_ptr<QApplication> mApp;
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
