// The application object: one per run, the QApplication itself. It opens
// packages (the open dialog, or documents named on the command line, which is
// how the desktop hands documents over on Linux) and handles the "FileOpen"
// and "AboutBrisquel" commands. It keeps no main windows: each lives until it
// is closed. Every event, handler and Qt event delivery runs under the
// exception trap (notify()).
//
// The main windows belong to a module that builds on this one, so App creates
// them through a factory that the program sets before start-up:
//
//     App::SetMainWindowFactory([](const FolderItemPtr& file) {
//         auto* w = new Window1();       // registers itself (MenuWindow)
//         w->show();
//         w->ExtractZip(file);
//     });
//
// Linux has no menu bar without a window, so the program quits once no main
// window is left on screen: after the launch documents (or the dialog at
// launch) opened none, and when the last main window closes.
#pragma once

#include "app/FileType.h"
#include "app/MenuHandlerOwner.h"
#include "platform/FolderItem.h"

#include <QApplication>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

class MenuBar1;

class App : public QApplication, public MenuHandlerOwner {
    Q_OBJECT
public:
    using MainWindowFactory = std::function<void(const FolderItemPtr& file)>;
    // Shows an open dialog; the chosen file or nil when cancelled.
    using OpenDialog =
        std::function<FolderItemPtr(const QString& title, const QString& startFolder, const FileType& filter)>;
    using FolderLookup = std::function<FolderItemPtr()>;

    App(int& argc, char** argv);
    ~App() override;

    // The application object (nullptr before start-up).
    static App* Instance();

    void SetMenuBar(MenuBar1* bar) { mMenuBar = bar; }
    MenuBar1* MenuBar() const { return mMenuBar; }

    void Event_Open();
    void Event_EnableMenuItems() override;
    void Event_NewDocument();
    void Event_OpenDocument(const FolderItemPtr& item);
    bool _FileOpen_Action();
    bool _AboutBrisquel_Action();
    void DoOpenFile(const FolderItemPtr& item);

    // The launch: Event_Open, then one Event_OpenDocument per document (or
    // Event_NewDocument without any), then quits when no main window came up.
    void DeliverLaunchEvents(const std::vector<std::filesystem::path>& documents);
    void DeliverLaunchEvents(const QStringList& documents);
    // Command-line arguments after the program's name as absolute paths. The
    // paths keep the bytes the system gave: a name that is no valid UTF-8
    // would not survive a trip through text, and another file would be opened.
    static std::vector<std::filesystem::path> DocumentPaths(int argc, const char* const* argv);
    static QStringList DocumentArguments(const QStringList& arguments);

    // The open dialog's start folder: music/iTunes/Mobile Applications, else
    // music/iTunes/iTunes Media/Mobile Applications when "iTunes Media"
    // exists, else music/iTunes/iTunes Media. Nil without a music folder.
    static FolderItemPtr OpenDialogStartFolder(const FolderItemPtr& musicFolder);
    // What the dialog is handed: the candidate, or its nearest existing
    // ancestor when it is missing (a dialog cannot show a missing folder).
    static QString DialogFolderPath(const FolderItemPtr& candidate);
    // The user's music folder (QStandardPaths::MusicLocation).
    static FolderItemPtr DefaultMusicFolder();

    static void SetMainWindowFactory(MainWindowFactory factory);
    void SetOpenDialog(OpenDialog dialog);      // nullptr: QFileDialog
    void SetMusicFolderLookup(FolderLookup lookup);  // nullptr: DefaultMusicFolder
    void SetAboutBoxShower(std::function<void()> shower);  // nullptr: the modal About box
    void SetQuitAction(std::function<void()> quit);        // nullptr: QCoreApplication::quit

    // Quits when no main window is on screen and no opening is under way.
    void QuitIfNoMainWindow();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    FolderItemPtr ShowOpenDialog(const QString& title, const QString& startFolder, const FileType& filter);

    MenuBar1* mMenuBar = nullptr;
    OpenDialog mOpenDialog;
    FolderLookup mMusicFolder;
    std::function<void()> mAboutBoxShower;
    std::function<void()> mQuitAction;
    int mOpening = 0;
    bool mLaunched = false;
};
