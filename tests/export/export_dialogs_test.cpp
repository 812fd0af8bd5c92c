// The standard save and folder dialogs of the export commands: each opens in
// the folder that the run's last export went to, the first folder given
// (the user's Documents folder in the program) before any.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>
#include <filesystem>

#include "TestApp.h"
#include "app/FileTypes1.h"
#include "entrylist/ExportDialogs.h"

namespace fs = std::filesystem;

namespace {

enum class Ask { Save, Folder };

struct Step {
    Ask ask;
    const char* startsIn;  // the folder the dialog must show, under the test root
    const char* answer;    // what the user chooses there; nullptr cancels
};

// Answers the next modal file dialog: notes the folder it shows, then
// chooses answer (an absolute path) or cancels.
class DialogAnswer {
public:
    explicit DialogAnswer(QString answer) : mAnswer(std::move(answer)) {
        QObject::connect(&mPoll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            mPoll.stop();
            shownFolder = QDir(dialog->directory()).absolutePath();
            if (mAnswer.isEmpty()) {
                dialog->reject();
                return;
            }
            // The dialog leaves its name field alone while that has the focus.
            if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
            dialog->selectFile(mAnswer);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the answer
            if (dialog->isVisible()) dialog->reject();  // the answer was refused
        });
        mPoll.start(10);
    }
    QString shownFolder;

private:
    QString mAnswer;
    QTimer mPoll;
};

TEST(ExportDialogsStart, EachOpensWhereTheLastExportWent) {
    EnsureTestApp();
    const fs::path root = NewTestFolder();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(root / "settings"));
    for (const char* f : {"Documents", "pictures", "sounds", "other"}) fs::create_directories(root / f);
    auto path = [&](const char* rel) { return QDir::cleanPath(QString::fromStdString(root / rel)); };

    const Step steps[] = {
        {Ask::Save, "Documents", "pictures/photo.jpg"},
        {Ask::Save, "pictures", nullptr},  // a cancel changes nothing
        {Ask::Folder, "pictures", "sounds"},
        {Ask::Save, "sounds", "other/Icon.png"},
        {Ask::Folder, "other", nullptr},
        {Ask::Save, "other", nullptr},
    };
    const std::shared_ptr<ExportDialogs> dialogs = ExportDialogs::NewStandard(path("Documents"));
    FileTypes1::Zipipa();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.startsIn) + " -> " + (step.answer ? step.answer : "cancel"));
        DialogAnswer answer(step.answer ? path(step.answer) : QString());
        const FolderItemPtr chosen = step.ask == Ask::Save
                                         ? dialogs->SaveFile(nullptr, FileTypes1::ByName("pngf"), "photo.jpg")
                                         : dialogs->SelectFolder(nullptr);
        EXPECT_EQ(answer.shownFolder.toStdString(), path(step.startsIn).toStdString());
        if (step.answer) {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(QDir::cleanPath(QString::fromStdString(chosen->NativePath())).toStdString(),
                      path(step.answer).toStdString());
        } else {
            EXPECT_FALSE(chosen);
        }
    }
}

}  // namespace
