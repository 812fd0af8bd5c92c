/*
 * Runs launch and file opening. DeliverLaunchEvents fires the open event and then one opening per
 * document, or the open dialog, each under the exception trap; every opening hands its file to the
 * main-window factory. Quitting is decided only in QuitIfNoMainWindow, which queued callbacks
 * invoke. The open dialog, the music folder, the About box and quitting can each be replaced by a
 * callback, with built-in defaults when none is set.
 */
#include "app/App.h"

#include "app/AboutWindow.h"
#include "app/ExceptionTrap.h"
#include "app/FileDialogSize.h"
#include "app/FileTypes1.h"
#include "app/Localize.h"
#include "app/MenuDispatch.h"
#include "app/MenuItems.h"
#include "app/ShownPath.h"
#include "kit/MyGlobal.h"
#include "platform/PrivateTemp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// A function-local static, so SetMainWindowFactory works before any App exists.
App::MainWindowFactory& Factory() {
    static App::MainWindowFactory f;
    return f;
}

// Converts through the local file-name encoding rather than UTF-8, so the path keeps the bytes the
// system uses.
FolderItemPtr ItemForPath(const QString& path) {
    return FolderItem::At(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

QString PathOf(const FolderItemPtr& item) {
    return QFile::decodeName(QByteArray::fromStdString(item->NativePath()));
}

// Counts an opening under way, so that the quit check waits for its window.
class OpeningGuard {
public:
    // Each opening increments the count, and the destructor undoes it on every exit path, returns
    // and exceptions included.
    explicit OpeningGuard(int& n) : mN(n) { ++mN; }
    ~OpeningGuard() { --mN; }
    OpeningGuard(const OpeningGuard&) = delete;
    OpeningGuard& operator=(const OpeningGuard&) = delete;

private:
    int& mN;
};

}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    // Quitting follows the main windows (QuitIfNoMainWindow), not every window:
    // the open dialog closing before its package's window opens must not quit.
    setQuitOnLastWindowClosed(false);
    MenuDispatch::SetApplicationOwner(this);
    // Queued, so the check runs on a later event-loop turn rather than in the middle of the
    // closing window's teardown.
    MenuDispatch::SetWindowGoneCallback([this] {
        QMetaObject::invokeMethod(this, [this] { QuitIfNoMainWindow(); }, Qt::QueuedConnection);
    });
    connect(this, &QGuiApplication::lastWindowClosed, this, [this] { QuitIfNoMainWindow(); },
            Qt::QueuedConnection);
    // Nothing this run wrote stays behind: the decoding chain's files, then the
    // run's whole scratch folder (windows still open have no more use for theirs).
    connect(this, &QCoreApplication::aboutToQuit, this, [] {
        MyGlobal::EmptyDecodingScratchFolder();
        PrivateTemp::RemoveInstance();
    });
}

App::~App() {
    // Cleared so the dispatcher cannot call into a destroyed App; the owner is reset only if it is
    // still this object.
    MenuDispatch::SetWindowGoneCallback(nullptr);
    if (MenuDispatch::ApplicationOwner() == this) MenuDispatch::SetApplicationOwner(nullptr);
}

App* App::Instance() {
    return qobject_cast<App*>(QCoreApplication::instance());
}

void App::Event_Open() {
    MyGlobal::Initilize();
}

void App::Event_EnableMenuItems() {
    ::AboutBrisquel()->setEnabled(true);
    ::FileOpen()->setEnabled(true);
}

void App::Event_NewDocument() {
    DoOpenFile(nullptr);
}

void App::Event_OpenDocument(const FolderItemPtr& item) {
    if (!item) return;
    // A link to a folder is a folder here too.
    std::error_code ec;
    // Both the item's own test and the filesystem's are consulted, so a link to a directory is
    // refused too; an error from is_directory counts as not a directory.
    if (item->IsFolder() || std::filesystem::is_directory(item->Path(), ec)) return;
    DoOpenFile(item);
}

bool App::_FileOpen_Action() {
    DoOpenFile(nullptr);
    return true;
}

bool App::_AboutBrisquel_Action() {
    if (mAboutBoxShower) {
        mAboutBoxShower();
        return true;
    }
    AboutWindow* about = AboutWindow::Instance();
    about->exec();
    // A later About command makes a new window.
    delete about;
    return true;
}

void App::DoOpenFile(const FolderItemPtr& item) {
    // Held for the whole call. The dialog's nested event loop can run a queued quit check, and
    // that check finds an opening under way and returns.
    OpeningGuard opening(mOpening);
    FolderItemPtr file = item;
    if (!file) {
        // An injected lookup or dialog takes precedence; without one, the defaults are used.
        const FolderItemPtr music = mMusicFolder ? mMusicFolder() : DefaultMusicFolder();
        const QString start = DialogFolderPath(OpenDialogStartFolder(music));
        const QString title = Localize::kSelectazipipafile();
        file = mOpenDialog ? mOpenDialog(title, start, FileTypes1::Zipipa())
                           : ShowOpenDialog(title, start, FileTypes1::Zipipa());
        if (!file) return;
    }
    if (!Factory()) {
        std::fprintf(stderr, "Brisquel: no main window to open %s in\n", file->NativePath().c_str());
        return;
    }
    Factory()(file);
}

void App::DeliverLaunchEvents(const std::vector<std::filesystem::path>& documents) {
    {
        OpeningGuard opening(mOpening);
        // What runs that ended without cleaning up left (a crash, a kill).
        ExceptionTrap::Run("start-up", [] { PrivateTemp::RemoveStaleInstances(); });
        ExceptionTrap::Run("Open event", [this] { Event_Open(); });
        if (documents.empty()) {
            ExceptionTrap::Run("NewDocument event", [this] { Event_NewDocument(); });
        } else {
            for (const std::filesystem::path& path : documents) {
                const FolderItemPtr item = FolderItem::At(path);
                ExceptionTrap::Run("OpenDocument event", [this, &item] { Event_OpenDocument(item); });
            }
        }
        // Launch only counts as done here. Until this point, and while this block's guard is still
        // held, every quit check returns without quitting.
        mLaunched = true;
    }
    // Quits right away when neither the dialog nor any document brought up a window.
    QuitIfNoMainWindow();
}

void App::DeliverLaunchEvents(const QStringList& documents) {
    std::vector<std::filesystem::path> paths;
    for (const QString& path : documents) paths.push_back(ItemForPath(path)->Path());
    DeliverLaunchEvents(paths);
}

std::vector<std::filesystem::path> App::DocumentPaths(int argc, const char* const* argv) {
    std::vector<std::filesystem::path> documents;
    for (int i = 1; i < argc && argv; ++i) {
        // Null and empty arguments are skipped. A path that cannot be made absolute is kept as it
        // was given.
        if (!argv[i] || !*argv[i]) continue;
        const std::filesystem::path given(argv[i]);
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
        documents.push_back(ec ? given : absolute);
    }
    return documents;
}

QStringList App::DocumentArguments(const QStringList& arguments) {
    QStringList documents;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].isEmpty()) documents << QFileInfo(arguments[i]).absoluteFilePath();
    }
    return documents;
}

FolderItemPtr App::OpenDialogStartFolder(const FolderItemPtr& musicFolder) {
    // Child() builds paths that may not exist; only the two existence checks decide which path
    // comes back.
    if (!musicFolder) return nullptr;
    const FolderItemPtr iTunes = musicFolder->Child("iTunes");
    const FolderItemPtr candidate = iTunes->Child("Mobile Applications");
    if (candidate->Exists()) return candidate;
    const FolderItemPtr media = iTunes->Child("iTunes Media");
    if (media->Exists()) return media->Child("Mobile Applications");
    return media;
}

QString App::DialogFolderPath(const FolderItemPtr& candidate) {
    // Walks up the parents to the first existing directory: for music/x/y where only music exists,
    // the music folder's path is returned. The walk stops at the root or at an empty path.
    for (FolderItemPtr f = candidate; f; f = f->Parent()) {
        std::error_code ec;
        if (std::filesystem::is_directory(f->Path(), ec)) return PathOf(f);
        if (f->Path() == f->Path().root_path() || f->Path().empty()) break;
    }
    return QDir::homePath();
}

FolderItemPtr App::DefaultMusicFolder() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // With no music location there is no start folder, so DialogFolderPath falls back to the home
    // folder.
    if (music.isEmpty()) return nullptr;
    return ItemForPath(music);
}

void App::SetMainWindowFactory(MainWindowFactory factory) {
    Factory() = std::move(factory);
}

void App::SetOpenDialog(OpenDialog dialog) {
    mOpenDialog = std::move(dialog);
}

void App::SetMusicFolderLookup(FolderLookup lookup) {
    mMusicFolder = std::move(lookup);
}

void App::SetAboutBoxShower(std::function<void()> shower) {
    mAboutBoxShower = std::move(shower);
}

void App::SetQuitAction(std::function<void()> quit) {
    mQuitAction = std::move(quit);
}

void App::QuitIfNoMainWindow() {
    // A check made before launch completes, or during an opening, never quits, so a window that is
    // about to open is waited for.
    if (!mLaunched || mOpening > 0) return;
    if (MenuDispatch::VisibleWindowCount() > 0) return;
    if (mQuitAction) mQuitAction();
    else QCoreApplication::quit();
}

FolderItemPtr App::ShowOpenDialog(const QString& title, const QString& startFolder, const FileType& filter) {
    // A new dialog every time: no folder is remembered.
    QFileDialog dialog(nullptr, title, startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter.NameFilter());
    FileDialogSize::Fit(dialog);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return nullptr;
    // Qt hands back text: a name that is no valid UTF-8 is found again by how it is shown.
    return FolderItem::At(ShownPath::Resolve(chosen.first()));
}

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ExceptionTrap::ReportCurrent("event handling");
        return false;
    }
}
