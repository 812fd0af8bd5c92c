// The main window: one per opened package. On the left the application icon
// with its name and information lines, the entry list and the view and
// background buttons; on the right, beyond the splitter bar, the preview area:
// the picture view, with the key/value table, the text area and the movie
// player laid over the same rectangle and shown instead of it for the entry
// kinds that need them.
//
// Controls are placed at fixed positions in the content area and keep their
// distance to the edges they are locked to when the window is resized.
#pragma once

#include "app/MenuWindow.h"
#include "mainwindow/ControlLocks.h"
#include "package/PackagePrefetch.h"
#include "package/ipaInfoClass.h"
#include "platform/FolderItem.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class BackdropCanvas;
class MoviePlayer;
class MyIPAListBox;
class PicCC;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class WindowSplitter;
class Window1Content;

class Window1 : public QMainWindow, public MenuWindow {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 760;
    static constexpr int kContentHeight = 520;

    Window1();
    ~Window1() override;

    // --- Properties filled when the package opens. ---
    FolderItemPtr mFile;
    QString mFileName;                    // the package's name without blanks and dots
    std::unique_ptr<ipaInfoClass> mInfo;  // nil without store metadata

    // --- Controls. ---
    QLabel* GlobalCommentST() const { return mGlobalCommentST; }
    QLabel* FileCountST() const { return mFileCountST; }
    MyIPAListBox* plb() const { return mPlb; }
    PicCC* pngcc() const { return mPngcc; }
    WindowSplitter* wsp() const { return mWsp; }
    BackdropCanvas* artwrk() const { return mArtwrk; }
    QLabel* InfoST() const { return mInfoST; }
    QPushButton* viewBB(int index) const;
    QPushButton* BackTypeBB() const { return mBackTypeBB; }
    // The key/value table and the text area are built when first asked for.
    QTreeWidget* itmLb() const;
    QLabel* AppNameST() const { return mAppNameST; }
    QLabel* AppInfoST() const { return mAppInfoST; }
    QPlainTextEdit* itmEF() const;
    MoviePlayer* itmMP() const { return mItmMP; }
    // Shown over the preview area instead of the player when a sound or
    // movie cannot be given to it.
    QLabel* MediaNoteST() const { return mMediaNoteST; }
    // The content area the controls are placed in (below the menu bar).
    QWidget* Content() const;

    // --- Opening a package. ---
    // prefetched: the package as read ahead of the window (PackagePrefetch),
    // taken instead of reading it again.
    void ExtractZip(const FolderItemPtr& item, std::optional<PrefetchedPackage> prefetched = std::nullopt);
    // Packages from this size on show the busy cursor while they open; a
    // smaller one opens in milliseconds, and loading the animated cursor
    // would only delay its first paint.
    static constexpr std::uint64_t kBusyCursorBytes = 1u << 20;
    // The application icon's side, in pixels.
    static constexpr int kArtworkSide = 80;
    void ListupInfoData();

    // --- Preview. ---
    void plb_Change();
    void viewBB_Action(int index);
    void BackTypeBB_Action(int row);
    void plb_DoubleClick();
    void SetMoviePlayerPos();
    static QString kMediaNotWritten();
    static QString kMediaUnavailable();
    void DrawSoundImage();
    bool _FileClose_Action();

    // Asks for the background colour; an invalid colour means cancelled.
    // Replaceable so that tests need no modal dialog.
    std::function<QColor(const QColor& initial, const QString& title)> mColorPicker;

    void Event_EnableMenuItems() override;
    MenuHandlerOwner* MenuEntryList() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Window1Content;
    void CreateControls();
    void BackTypeBB_Open();
    void Event_Resized();
    void Event_Paint(QPainter& painter);
    void AddMenuHandlers();
    void ShowPane(int picType);
    void ShowMedia();
    void PlaceEmptyPlayer();
    void ShowCurrentEntry();
    // Most packages are browsed without either pane ever being shown, and
    // building them was a good share of opening the window: until first
    // needed, a hidden placeholder holds each one's place, locks and splitter
    // registration, so the pane starts where it would have been all along.
    QTreeWidget* MetadataPane();
    QPlainTextEdit* TextPane();
    void TakePaneSlot(QWidget*& slot, QWidget* pane);
    void FillMetadataRows();

    Window1Content* mContent = nullptr;
    ControlLocks mLocks;
    QLabel* mGlobalCommentST = nullptr;
    QLabel* mFileCountST = nullptr;
    MyIPAListBox* mPlb = nullptr;
    PicCC* mPngcc = nullptr;
    WindowSplitter* mWsp = nullptr;
    BackdropCanvas* mArtwrk = nullptr;
    QLabel* mInfoST = nullptr;
    std::array<QPushButton*, 3> mViewBB{};
    QPushButton* mBackTypeBB = nullptr;
    QMenu* mBackTypeMenu = nullptr;
    QTreeWidget* mItmLb = nullptr;
    QWidget* mItmLbSlot = nullptr;
    int mKeyColumnWidth = 0;
    QLabel* mAppNameST = nullptr;
    QLabel* mAppInfoST = nullptr;
    QPlainTextEdit* mItmEF = nullptr;
    QWidget* mItmEFSlot = nullptr;
    MoviePlayer* mItmMP = nullptr;
    QLabel* mMediaNoteST = nullptr;
    bool mClosed = false;
};
