// The entry list's menu commands: enabling, copy, Export One and the four
// batch exports (which hand the work to the window's export sheet).
#include "entrylist/MyIPAListBox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "app/FileTypes1.h"
#include "app/MenuItems.h"
#include "entrylist/ExportDialogs.h"
#include "entrylist/ExportFailures.h"
#include "kit/PictureDecoders.h"

namespace {

void SetEnabled(QAction* item, bool enabled) {
    if (item) item->setEnabled(enabled);
}

// Looks a type up by its name, after making sure the type table exists.
const FileType* TypeNamed(const char* name) {
    FileTypes1::Zipipa();  // makes the types when start-up has not
    return FileTypes1::ByName(QString::fromLatin1(name));
}

// The program's file type matching the file's extension; nil when none does.
const FileType* TypeOfFile(const QString& fileName) {
    FileTypes1::Zipipa();
    return FileTypes1::ForFileName(fileName);
}

// Compares by what the paths resolve to, not by text, so two spellings of one file match; any
// filesystem error (such as the chosen file not existing yet) yields false.
bool SameFile(const FolderItem& a, const FolderItem& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a.Path(), b.Path(), ec);
}

}  // namespace

// Each handler returns what its action returns, which is true on every path below.
void MyIPAListBox::RegisterMenuHandlers() {
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    AddMenuHandler("FileExport", [this] { return _FileExport_Action(); });
    AddMenuHandler("FileExportAll", [this] { return _FileExportAll_Action(); });
    AddMenuHandler("FileExportChecked", [this] { return _FileExportChecked_Action(); });
    AddMenuHandler("FileExportSelected", [this] { return _FileExportSelected_Action(); });
    AddMenuHandler("FileExportSelectedasm4a", [this] { return _FileExportSelectedasm4a_Action(); });
}

// Falls back to the standard dialogs on first use, so tests or callers may set mDialogs
// beforehand.
ExportDialogs& MyIPAListBox::Dialogs() {
    if (!mDialogs) mDialogs = ExportDialogs::Standard();
    return *mDialogs;
}

// Export One needs a current row (focused and selected), Copy needs a decoded picture, and Export
// All any row at all.
void MyIPAListBox::Event_EnableMenuItems() {
    SetEnabled(FileExport(), CurrentRow() >= 0);
    SetEnabled(FileExportAll(), RowCount() > 0);
    SetEnabled(EditCopy(), mFixPic != nullptr);

    // Two are enough to know; the count stops there.
    int checked = 0;
    // The loop stops at two, so checked == 2 means "two or more", and a single checked row leaves
    // the batch item disabled.
    for (int i = 0; i < RowCount() && checked < 2; ++i)
        if (IsChecked(i)) ++checked;
    SetEnabled(FileExportChecked(), checked == 2);

    int selected = 0;
    for (int i = 0; i < RowCount() && selected < 2; ++i)
        if (IsRowSelected(i)) ++selected;
    SetEnabled(FileExportSelected(), selected == 2);
}

// Every case starts from a new opaque 24-bit picture of mFixPic's size; a failed allocation of it
// or of any helper picture yields nil.
PicturePtr MyIPAListBox::CopyPicture() const {
    if (!mFixPic) return nullptr;
    const int w = mFixPic->Width(), h = mFixPic->Height();
    PicturePtr result = Picture::Create(w, h, 24);
    if (!result) return nullptr;
    switch (mViewType) {
    case 0: {
        // The picture composited on white through its mask.
        PicturePtr layer = Picture::Create(w, h, 24);
        if (!layer) return nullptr;
        layer->DrawPicture(*mFixPic, 0, 0);
        if (mFixMsk) {
            // Drawing into the layer's mask makes the mask's black parts the visible ones when the
            // layer is drawn over the white fill.
            if (PicturePtr m = layer->Mask(true)) m->DrawPicture(*mFixMsk, 0, 0);
        }
        result->FillRect(0, 0, w, h, QColor(0xFF, 0xFF, 0xFF));
        result->DrawPicture(*layer, 0, 0);
        break;
    }
    case 1: {
        // The stored colours, also under transparent parts: no mask at all.
        PicturePtr bare = CloneMBS(mFixPic);
        if (!bare) return nullptr;
        bare->SetMask(nullptr);
        result->DrawPicture(*bare, 0, 0);
        break;
    }
    case 2:
        // Without a mask the whole picture counts as opaque, which shows as solid black.
        if (mFixMsk)
            result->DrawPicture(*mFixMsk, 0, 0);
        else
            result->FillRect(0, 0, w, h, QColor(0, 0, 0));
        break;
    default:
        break;
    }
    return result;
}

bool MyIPAListBox::_EditCopy_Action() {
    if (!mFixPic) return true;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return true;
    PicturePtr result = CopyPicture();
    if (!result) return true;
    // An opaque 24-bit picture.
    clipboard->setImage(result->Image().convertToFormat(QImage::Format_RGB888));
    return true;
}

// Kept bytes win over the picture: an entry that was decoded from a file keeps its original bytes.
// The result is Nothing only when there are neither bytes nor a picture, even if item is nil.
MyIPAListBox::SaveResult MyIPAListBox::DoSavePNG(const FolderItemPtr& item) {
    // The kept bytes are written from where they are, not copied first.
    const std::string* bytes = &mFixRawData.str();
    std::string encoded;
    if (bytes->empty()) {
        if (!mFixPic) return SaveResult::Nothing;
        encoded = mFixMsk ? PictureToPNGStringMBS(mFixPic, mFixMsk, 0.0) : PictureToPNGStringMBS(mFixPic, 0.0);
        if (encoded.empty()) return SaveResult::Failed;  // a picture that did not encode
        bytes = &encoded;
    }
    // The item is checked only after encoding, so a nil item with something to write reports
    // Failed rather than Nothing.
    if (!item) return SaveResult::Failed;
    return item->WriteAll(*bytes) ? SaveResult::Written : SaveResult::Failed;
}

bool MyIPAListBox::_FileExport_Action() {
    const int r = CurrentRow();
    EntryRow* row = Row(r);
    if (!row) return true;  // nothing is current (the item is disabled then)
    ExportFailures failures;
    QWidget* parent = window();

    // The metadata row is never decoded, so its raw bytes are written straight from the row,
    // offered under its list name as a property list.
    if (mPicType == kPicMetadata) {
        FolderItemPtr item = Dialogs().SaveFile(parent, TypeNamed("plist"), Cell(r, 0));
        if (!item) return true;
        if (!item->WriteAll(row->mBytes)) failures.Add(QString::fromStdString(item->Name()), ExportFailures::kNotWritten());
    } else if (mFixPicFile && mFixPicFile->Exists()) {
        const QString name = QString::fromStdString(mFixPicFile->Name());
        FolderItemPtr item = Dialogs().SaveFile(parent, TypeOfFile(name), name);
        if (!item) return true;
        // Saving onto the scratch file itself counts as done, since copying a file onto itself is
        // skipped.
        if (!SameFile(*mFixPicFile, *item) && !mFixPicFile->CopyFileTo(*item))
            failures.Add(QString::fromStdString(item->Name()), ExportFailures::kNotCopied());
    } else {
        // Every other entry is saved as PNG, from kept bytes or a fresh encoding.
        FolderItemPtr item = Dialogs().SaveFile(parent, TypeNamed("pngf"), Cell(r, 0));
        if (!item) return true;
        if (DoSavePNG(item) == SaveResult::Failed)
            failures.Add(QString::fromStdString(item->Name()), ExportFailures::kNotWritten());
    }

    if (!failures.IsEmpty()) Dialogs().ReportFailures(parent, failures);
    return true;
}

// The folder dialog is shown before checking for an export sheet, so without one the user picks a
// folder and nothing happens.
bool MyIPAListBox::RunBatchExport(std::int32_t mode) {
    QWidget* parent = window();
    FolderItemPtr folder = Dialogs().SelectFolder(parent);
    if (!folder) return true;
    if (!mBatchExport) return true;  // no export sheet attached to this list
    const ExportFailures failures = mBatchExport(*this, folder, mode);
    if (!failures.IsEmpty()) Dialogs().ReportFailures(parent, failures);
    return true;
}

// Modes: 0 all rows, 1 checked rows, 2 selected rows, 3 selected rows as m4a.
bool MyIPAListBox::_FileExportAll_Action() { return RunBatchExport(0); }
bool MyIPAListBox::_FileExportChecked_Action() { return RunBatchExport(1); }
bool MyIPAListBox::_FileExportSelected_Action() { return RunBatchExport(2); }
bool MyIPAListBox::_FileExportSelectedasm4a_Action() { return RunBatchExport(3); }
