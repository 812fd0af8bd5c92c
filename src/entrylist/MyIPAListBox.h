// The entry list of a main window: one row (EntryRow) per listed package entry,
// the state of the entry decoded last, and the window's scratch folders.
//
// How the main window uses it:
//   plb->mParent = this;
//   plb->setHeaderLabels(...);                 // six headings
//   plb->CreatePackageFolders(mFileName);      // mIpfFolder, mOpfFolder
//   plb->DeleteConvertFiles(false);
//   int r = plb->AddEntryRow(name, ext, readSize, zipSize, dateTime, path, bytes);
//   plb->SetCell(r, 1, "jpg");                 // the root artwork
//   plb->WriteArtworkCopy(artworkBytes);       // mArtWrkFile
//   connect(plb, &MyIPAListBox::Change, this, &Window1::plb_Change);
//   plb->SetCurrentRow(0);                     // always raises Change()
//   PicturePtr pic = plb->GetIPAPicture(plb->CurrentRow());
//   ... read mPicType, mFixPic, mFixMsk, mFixPicFile, mFixRawData ...
//   plb->DeleteConvertFiles(true);             // when the window closes
//   Window2::AttachTo(plb, this);              // batch exports run on the export sheet
//   MenuEntryList() returns plb: its handlers (EditCopy, FileExport...) are
//   registered by its constructor.
//
// Row indexes are positions in the list as shown (after any sorting).
#pragma once

#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "entrylist/AheadPictures.h"
#include "entrylist/EntryKind.h"
#include "app/MenuHandlerOwner.h"
#include "entrylist/EntryRow.h"
#include "entrylist/ExportFailures.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"

class ExportDialogs;
class Window1;

class MyIPAListBox : public QTreeWidget, public MenuHandlerOwner {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 6;

    explicit MyIPAListBox(QWidget* parent = nullptr);

    // --- The entry decoded last (replaced by every GetIPAPicture call). ---
    PicturePtr mFixPic;          // its picture, or nil
    PicturePtr mFixMsk;          // its mask (black opaque), or nil
    FolderItemPtr mFixPicFile;   // its scratch file (artwork copy, sound, movie), or nil
    SharedBytes mFixRawData;     // bytes kept for export, or the text to show (UTF-8); shared with the row
    bool mFixPicFileFailed = false;  // a sound or movie whose scratch file could not be written
    std::int32_t mPicType = 0;   // its PicType

    // --- Scratch folders and files. ---
    FolderItemPtr mOpfFolder;    // PackageTempFolder
    FolderItemPtr mIpfFolder;    // PackageOrgFolder
    FolderItemPtr mArtWrkFile;   // "iTunesArtwork.jpg" in PackageTempFolder, set when the artwork decodes
    std::string mFixPngExecPath; // unused
    // This window's own folder holding the two above (private, uniquely named).
    FolderItemPtr mScratchParent;

    // --- Window state. ---
    Window1* mParent = nullptr;  // the owning window; not owned (the window owns the list)
    std::int32_t mViewType = 0;  // ViewType: 0 picture with mask, 1 picture, 2 mask

    // --- Rows. ---
    int RowCount() const { return topLevelItemCount(); }
    EntryRow* Row(int row) const;  // nil when out of range
    // Appends a row as opening the package fills it: column 0 an unchecked
    // check box, alignments set per cell, tag 0 = bytes, tag 1 = false.
    // Returns the new row's index (the row last added).
    int AddEntryRow(const QString& name, const QString& ext, const QString& readSize,
                    const QString& zipSize, const QString& dateTime, const QString& path,
                    std::string bytes);
    void RemoveAllRows();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool IsRowSelected(int row) const;

    // The current row: the focused row while it is selected, else -1.
    int CurrentRow() const;
    EntryRow* CurrentEntry() const;  // the same row, nil when there is none
    // Makes row current (and the only selected row); -1 clears the selection.
    // Raises Change() every time, also when row was current already.
    void SetCurrentRow(int row);
    // Lays the rows out now, with the scroll bar they call for, instead of at
    // the next paint: a list painted first at the width without the bar would
    // be laid out and painted again right after.
    void SettleLayout();

    // Whether the row may be dragged out of the list: never.
    bool Event_DragRow(int row) const;

    // --- Scratch folders. ---
    // Makes this window's own pair of folders, named mFileName + "ORG"
    // (mIpfFolder, made first) and mFileName (mOpfFolder), inside a new private
    // folder of its own, so windows never share them. False when either
    // could not be made (the properties are set all the same).
    bool CreatePackageFolders(const QString& fileName);
    // Deletes what is in both folders, sub-folders included, never following a
    // link; with deleteFolders also the folders and the window's own folder.
    void DeleteConvertFiles(bool deleteFolders);
    // Sets mArtWrkFile to "iTunesArtwork.jpg" in mOpfFolder and writes the
    // artwork's bytes there; false when the file could not be written.
    bool WriteArtworkCopy(const std::string& jpegBytes);

    // --- Decoding. ---
    // Decodes the row (or takes it from its cache), replaces the current-entry
    // state and returns mFixPic. The artwork is decoded on every call, the
    // metadata row never; any other row is decoded once, and later calls
    // return the same objects and write nothing, as long as the decoded
    // pictures of all rows together stay within mPictureCacheBudget.
    PicturePtr GetIPAPicture(int row);
    // Bytes that the rows' cached pictures and masks may occupy together.
    // Beyond it the pictures used longest ago are dropped from their rows
    // (never the one just decoded) and decoded again when next needed, so a
    // package of pictures that each declare a huge size cannot use up memory.
    std::uint64_t mPictureCacheBudget = std::uint64_t(2) << 30;
    std::uint64_t PictureCacheBytes() const { return mPictureCacheBytes; }
    // Pictures decoded ahead for rows 0..n (by row index, as the rows were
    // added): decoding such a row takes its picture instead. Until dropped.
    void AdoptAheadPictures(AheadPictures pictures);
    void DropAheadPictures();

    // --- Commands (handlers registered under their menu items' names). ---
    void Event_EnableMenuItems() override;
    bool _EditCopy_Action();    // the current picture, in the view mode, on the clipboard
    bool _FileExport_Action();  // Export One through the save dialog
    // The batch exports: a folder dialog, then mBatchExport with mode 0 to 3.
    bool _FileExportAll_Action();
    bool _FileExportChecked_Action();
    bool _FileExportSelected_Action();
    bool _FileExportSelectedasm4a_Action();

    enum class SaveResult { Written, Nothing, Failed };
    // Writes the current entry's kept bytes, or its picture encoded anew as
    // PNG, to item. Nothing (and no file) when there are neither.
    SaveResult DoSavePNG(const FolderItemPtr& item);
    // What the copy puts on the clipboard: an opaque picture of mFixPic's
    // size in the view mode mViewType; nil without a picture.
    PicturePtr CopyPicture() const;

    // The dialogs of the commands; the standard ones when not set.
    std::shared_ptr<ExportDialogs> mDialogs;
    // The batch export itself (the window's export sheet); gives what could
    // not be written. Without it the batch commands stop after the folder dialog.
    using BatchExport =
        std::function<ExportFailures(MyIPAListBox& list, const FolderItemPtr& folder, std::int32_t mode)>;
    BatchExport mBatchExport;

    // --- Repair-tool path (nothing calls it; see MyGlobal::gFixPngAppPath). ---
    static constexpr int kRepairTimeoutMs = 60000;
    PicturePtr GetIPAPictureX(int row);
    PicturePtr GetIPAPictureXX(int row);
    // Exchanges red and blue of the PNG file's picture and writes it anew.
    void FlipForFile(const FolderItemPtr& file);

    // Forgets the current entry's picture, file and bytes, so no command acts on it.
    void ClearEntryState();

signals:
    // The current row was set, by the user or by SetCurrentRow.
    void Change();

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void RegisterMenuHandlers();
    ExportDialogs& Dialogs();
    bool RunBatchExport(std::int32_t mode);
    void RepairPngRow(EntryRow& row, const QString& name, bool pictureWhenPngHasNone);
    void OnCurrentMoved();
    void OnSelectionChanged();
    void KeepCurrentAmongSelected();
    void RaiseChange(EntryRow* current);
    void DecodeRow(EntryRow& row, EntryKind kind, const QString& name);
    FolderItemPtr WriteMediaFile(const EntryRow& row, const QString& name) const;
    void KeepPictureCacheInBudget(const EntryRow& keep);

    int mNextSerial = 0;
    std::uint64_t mPictureCacheBytes = 0;
    std::uint64_t mUseTick = 0;
    EntryRow* mLastCurrent = nullptr;  // the current row Change() was raised for last
    std::map<int, DecodedPicture> mAhead;  // by row serial
    bool mChangeRaised = false;
};
