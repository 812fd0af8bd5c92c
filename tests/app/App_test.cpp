/*
 * Exercises the application object through hooks the fixture installs: the music-folder lookup
 * points into a temporary home, the open dialog records each request and answers dialogAnswer, the
 * main-window factory records the paths it receives, and the exception reporter collects messages.
 * TearDown clears every hook so that no test leaks into the next. The tests cover where the open
 * dialog starts, the open command and menu dispatch with no window present, command-line documents
 * and their bytes, quitting when no main window remains, exceptions caught while opening documents
 * or handling events, and cleanup of scratch folders at launch and quit.
 */
#include "TestApp.h"

#include "app/ExceptionTrap.h"
#include "app/MenuBar1.h"
#include "app/MenuDispatch.h"
#include "app/MenuItems.h"
#include "kit/MyGlobal.h"
#include "platform/InstanceFolder.h"
#include "platform/PrivateTemp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

QString PathOf(const FolderItemPtr& f) {
    // The native path is a byte string, and decodeName turns it into the QString the expectations
    // compare against. A null item gives an empty string.
    return f ? QFile::decodeName(QByteArray::fromStdString(f->NativePath())) : QString();
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = TestApp();
        ASSERT_TRUE(home.isValid());
        music = home.path() + "/Music";
        app->SetMusicFolderLookup([this] { return FolderItem::At(QFile::encodeName(music).toStdString()); });
        app->SetOpenDialog([this](const QString& title, const QString& start, const FileType& filter) {
            dialogs.append({title, start, filter.Name, filter.Extensions});
            // A null dialogAnswer acts as a cancelled dialog, so no window is opened.
            return dialogAnswer;
        });
        App::SetMainWindowFactory([this](const FolderItemPtr& f) { opened << PathOf(f); });
        ExceptionTrap::SetReporter([this](const QString& w, const QString& m) { reports << w + ": " + m; });
        // QuitCount keeps counting across tests, so Quits reports only the quits since this
        // baseline.
        quitsBefore = QuitCount();
    }
    void TearDown() override {
        app->SetOpenDialog(nullptr);
        app->SetMusicFolderLookup(nullptr);
        App::SetMainWindowFactory(nullptr);
        ExceptionTrap::SetReporter(nullptr);
    }
    void MakeFolder(const QString& relative) { ASSERT_TRUE(QDir(home.path()).mkpath(relative)); }
    QString MakeFile(const QString& name) {
        const QString p = home.path() + "/" + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK");
        return p;
    }
    int Quits() const { return QuitCount() - quitsBefore; }

    struct Dialog {
        QString title, start, filterName, extensions;
    };
    App* app = nullptr;
    QTemporaryDir home;
    QString music;
    QList<Dialog> dialogs;
    FolderItemPtr dialogAnswer;
    QStringList opened;
    QStringList reports;
    int quitsBefore = 0;
};

TEST_F(AppTest, StartFolderChain) {
    const QString iTunes = music + "/iTunes";
    struct Case {
        const char* what;
        QStringList folders;  // made under home before the lookup
        QString candidate;
        QString handedToDialog;
    };
    // Each case builds a deeper chain of folders. The candidate is the folder the dialog ought to
    // open, even when it is missing. The handed-to-dialog path is its nearest existing ancestor:
    // with no music folder at all, that is the home folder. A folder named Mobile Applications
    // directly under the player folder wins over the deeper one.
    const Case cases[] = {
        {"no music folder at all", {}, iTunes + "/iTunes Media", home.path()},
        {"music folder only", {"Music"}, iTunes + "/iTunes Media", music},
        {"iTunes without either", {"Music/iTunes"}, iTunes + "/iTunes Media", iTunes},
        {"iTunes Media without Mobile Applications", {"Music/iTunes/iTunes Media"},
         iTunes + "/iTunes Media/Mobile Applications", iTunes + "/iTunes Media"},
        {"iTunes Media with Mobile Applications",
         {"Music/iTunes/iTunes Media/Mobile Applications"},
         iTunes + "/iTunes Media/Mobile Applications",
         iTunes + "/iTunes Media/Mobile Applications"},
        {"Mobile Applications in iTunes wins",
         {"Music/iTunes/Mobile Applications", "Music/iTunes/iTunes Media/Mobile Applications"},
         iTunes + "/Mobile Applications",
         iTunes + "/Mobile Applications"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folders are cleared between cases because each case adds only the folders it needs.
        QDir(music).removeRecursively();
        for (const QString& f : c.folders) MakeFolder(f);
        const FolderItemPtr candidate = App::OpenDialogStartFolder(FolderItem::At(QFile::encodeName(music).toStdString()));
        EXPECT_EQ(PathOf(candidate), c.candidate);
        EXPECT_EQ(App::DialogFolderPath(candidate), c.handedToDialog);

        dialogs.clear();
        // The open command must arrive at the same start folder as the two helpers traced above.
        app->DoOpenFile(nullptr);
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].start, c.handedToDialog);
    }
    // Without a music folder there is no candidate at all.
    EXPECT_EQ(App::OpenDialogStartFolder(nullptr), nullptr);
}

TEST_F(AppTest, OpenDialogTitleFilterAndCancel) {
    EXPECT_TRUE(app->_FileOpen_Action());  // cancelled: still handled
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].title, "Select a zip/ipa file");
    EXPECT_EQ(dialogs[0].filterName, "zipipa");
    EXPECT_EQ(dialogs[0].extensions, "zip;ipa");
    EXPECT_TRUE(opened.isEmpty());

    // A new dialog each time, and every choice opens a new window, also the same file twice.
    const QString file = MakeFile("Game.ipa");
    dialogAnswer = FolderItem::At(QFile::encodeName(file).toStdString());
    app->_FileOpen_Action();
    app->_FileOpen_Action();
    // Three dialogs means one per call: the cancelled one above and the two just made.
    EXPECT_EQ(dialogs.size(), 3);
    EXPECT_EQ(opened, (QStringList{file, file}));
}

TEST_F(AppTest, FileOpenMenuReachesTheApplicationWithoutWindow) {
    // With no frontmost window, the menu item still has to be enabled and routed to the
    // application.
    ASSERT_EQ(MenuDispatch::Frontmost(), nullptr);
    MenuDispatch::UpdateEnabledStates();
    ASSERT_TRUE(::FileOpen()->isEnabled());
    ::FileOpen()->trigger();
    EXPECT_EQ(dialogs.size(), 1);
}

TEST_F(AppTest, EnablingEventEnablesOpenAndAbout) {
    ::FileOpen()->setEnabled(false);
    ::AboutBrisquel()->setEnabled(false);
    app->Event_EnableMenuItems();
    EXPECT_TRUE(::FileOpen()->isEnabled());
    EXPECT_TRUE(::AboutBrisquel()->isEnabled());
}

TEST_F(AppTest, AboutCommandReachesTheApplicationWithoutWindow) {
    int shown = 0;
    app->SetAboutBoxShower([&] { ++shown; });
    MenuDispatch::UpdateEnabledStates();
    ASSERT_TRUE(::AboutBrisquel()->isEnabled());
    ::AboutBrisquel()->trigger();
    app->SetAboutBoxShower(nullptr);
    EXPECT_EQ(shown, 1);
}

TEST_F(AppTest, CommandLineDocuments) {
    const QString a = MakeFile("A.ipa");
    const QString b = MakeFile("B.zip");
    const QString notZip = MakeFile("notes.txt");
    MakeFolder("Folder.ipa");
    const QString folder = home.path() + "/Folder.ipa";
    // A symbolic link that leads to a folder must be refused, just like the folder itself.
    QFile::link(folder, home.path() + "/link");

    struct Case {
        const char* what;
        QStringList args;
        QStringList opened;
        int dialogs;
        int quits;  // nothing came up on screen: the program ends
    };
    // Files are passed on in argument order, repeats included, and no check is made of their names
    // or whether they exist. Only folders are dropped. With no arguments at all, the open dialog
    // comes up instead and, since no answer is set, is cancelled.
    const Case cases[] = {
        {"one file", {a}, {a}, 0, 1},
        {"several files in order", {b, a, b}, {b, a, b}, 0, 3},
        {"any file is handed on untested", {notZip, home.path() + "/missing.ipa"},
         {notZip, home.path() + "/missing.ipa"}, 0, 1},
        {"a folder opens nothing", {folder}, {}, 0, 1},
        {"a link to a folder opens nothing", {home.path() + "/link"}, {}, 0, 1},
        {"folder among files", {a, folder, b}, {a, b}, 0, 1},
        {"nothing: the dialog, cancelled", {}, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        dialogs.clear();
        // The baseline is reset for every case so that each launch's quits are counted apart.
        quitsBefore = QuitCount();
        // The first entry is the program name, which DocumentArguments leaves out.
        QStringList argv{"brisquel"};
        argv << c.args;
        app->DeliverLaunchEvents(App::DocumentArguments(argv));
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(dialogs.size(), c.dialogs);
        // The stand-in factory puts up no window, so each launch ends in one quit.
        EXPECT_EQ(Quits(), 1);
    }
}

TEST_F(AppTest, LaunchKeepsRunningWhileAMainWindowIsUp) {
    FakeWindow* window = nullptr;
    // This factory shows a real window that deletes itself on close, so the program has a main
    // window on screen.
    App::SetMainWindowFactory([&](const FolderItemPtr&) {
        window = new FakeWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    app->DeliverLaunchEvents({MakeFile("A.ipa")});
    Settle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Quits(), 0);
    // Closing the last main window ends the program.
    window->close();
    Settle();
    EXPECT_EQ(Quits(), 1);
}

TEST_F(AppTest, DocumentArgumentsAreAbsolute) {
    // Empty arguments are dropped and relative ones are resolved against the current folder, so
    // these four entries give two documents.
    const QStringList docs = App::DocumentArguments({"brisquel", "rel/A.ipa", "/abs/B.zip", ""});
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0], QDir::current().absoluteFilePath("rel/A.ipa"));
    EXPECT_EQ(docs[1], "/abs/B.zip");
    EXPECT_TRUE(App::DocumentArguments({"brisquel"}).isEmpty());
}

TEST_F(AppTest, CommandLinePathsKeepTheirBytes) {
    // A name that is no valid UTF-8 names a real file; that file is opened.
    const std::filesystem::path folder(QFile::encodeName(home.path()).toStdString());
    // The file names are written as raw bytes through std::filesystem, so no step through QString
    // can change them.
    const std::filesystem::path latin1 = folder / "caf\xe9.ipa";
    const std::filesystem::path sjis = folder / "\x8c\xf8\x89\xca.zip";
    for (const auto& p : {latin1, sjis}) std::ofstream(p, std::ios::binary) << "PK";
    std::vector<FolderItemPtr> items;
    App::SetMainWindowFactory([&](const FolderItemPtr& f) { items.push_back(f); });

    const std::string a = latin1.string(), b = sjis.string();
    const char* argv[] = {"brisquel", a.c_str(), "", b.c_str()};
    // As with DocumentArguments, the program name and the empty entry are left out, so four
    // arguments give two paths.
    const std::vector<std::filesystem::path> paths = App::DocumentPaths(4, argv);
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{latin1, sjis}));
    app->DeliverLaunchEvents(paths);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Path(), latin1);
    EXPECT_TRUE(items[0]->Exists());
    EXPECT_EQ(items[1]->Path(), sjis);
    EXPECT_TRUE(items[1]->Exists());

    // Relative paths are taken from the working folder, byte for byte.
    const char* relative[] = {"brisquel", "sub/caf\xe9.ipa"};
    EXPECT_EQ(App::DocumentPaths(2, relative),
              std::vector<std::filesystem::path>{std::filesystem::current_path() / "sub/caf\xe9.ipa"});
}

TEST_F(AppTest, ExceptionWhileOpeningOneDocumentLeavesTheOthers) {
    const QString a = MakeFile("A.ipa");
    const QString b = MakeFile("B.ipa");
    // Opening the first document throws. That must produce exactly one report, and the second
    // document must still be opened.
    App::SetMainWindowFactory([&](const FolderItemPtr& f) {
        if (PathOf(f) == a) throw std::runtime_error("broken window");
        opened << PathOf(f);
    });
    app->DeliverLaunchEvents({a, b});
    EXPECT_EQ(opened, QStringList{b});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("broken window"));
}

TEST_F(AppTest, ExceptionFromAnEventHandlerIsCaughtByNotify) {
    class Thrower : public QObject {
    public:
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("from an event");
            return QObject::event(e);
        }
    } thrower;
    QEvent e(QEvent::User);
    // The application's event delivery catches the exception, so sendEvent returns false instead
    // of letting it escape, and the reporter receives its message.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &e));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("from an event"));
}

TEST_F(AppTest, QuittingRemovesTheDecodingFilesAndTheRunsScratchFolder) {
    const FolderItemPtr decoding = MyGlobal::DecodingScratchFolder();
    ASSERT_TRUE(decoding);
    const FolderItemPtr run = PrivateTemp::Root();
    ASSERT_TRUE(decoding->Child("2012371359.bmp")->WriteAll(std::string(1000, 'x')));
    // Queuing the quit lets exec start its loop and then end it the usual way, which runs the
    // cleanup on quit.
    QTimer::singleShot(0, app, [] { QCoreApplication::quit(); });
    app->exec();
    EXPECT_FALSE(decoding->Child("2012371359.bmp")->Exists());
    EXPECT_FALSE(run->Exists());
    // A later scratch file gets a new folder.
    ASSERT_TRUE(PrivateTemp::Root());
    // The next scratch request makes a new run folder instead of reusing the removed one.
    EXPECT_NE(PrivateTemp::Root()->Path(), run->Path());
}

TEST_F(AppTest, LaunchRemovesWhatEndedRunsLeftAndKeepsItsOwn) {
    const FolderItemPtr mine = PrivateTemp::Root();
    ASSERT_TRUE(mine);
    std::filesystem::path ended;
    {
        InstanceFolder gone(mine->Parent()->Path());
        ASSERT_TRUE(gone.Folder());
        ended = gone.Folder()->Path();
        ASSERT_TRUE(gone.Folder()->Child("Pellorin Utilities")->CreateAsFolder());
    }
    // A launch with no documents is enough to sweep away the leftovers of ended runs while keeping
    // this run's folder.
    app->DeliverLaunchEvents(std::vector<std::filesystem::path>{});
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(mine->IsFolder());
}

}  // namespace
