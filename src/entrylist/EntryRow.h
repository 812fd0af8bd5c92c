// One row of the entry list: one listed package entry.
//
// Columns: 0 file name (check box), 1 extension (centred), 2 bytes read
// (right), 3 compressed size (right), 4 date and time (centred), 5 stored path.
// The six tags travel with the item, so sorting the list, which moves items,
// keeps every row's texts, check box and tags together.
#pragma once

#include <QTreeWidgetItem>
#include <cstdint>
#include <string>
#include <string_view>

#include "entrylist/SharedBytes.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"

class EntryRow : public QTreeWidgetItem {
public:
    static constexpr int kUserType = QTreeWidgetItem::UserType + 1;

    // serial names the row's own scratch sub-folder; it never changes.
    explicit EntryRow(int serial);

    // The entry's last path part and whole path as the archive stores them
    // (bytes in whatever encoding the packer used); columns 0 and 5 show them
    // as NameText gives them.
    std::string mStoredName;
    std::string mStoredPath;
    // A stored name as text: UTF-8 as it is; other bytes converted from the
    // Japanese encoding they are guessed to be in (Shift_JIS, EUC-JP, ...).
    static QString NameText(std::string_view storedName);

    // Tag 0: the entry's whole uncompressed bytes (empty when unreadable).
    SharedBytes mBytes;
    // Tag 1: true once tags 2 to 5 hold the row's decoding result.
    bool mDecoded = false;
    // Tags 2 and 3: the decoded picture and its mask, or nil.
    PicturePtr mPic;
    PicturePtr mMsk;
    // Tag 4: the entry's scratch file (sounds and movies), or nil.
    FolderItemPtr mFile;
    // True when the entry needed a scratch file and it could not be written
    // (no room left, for example), so the preview can say so.
    bool mFileFailed = false;
    // Tag 5: the kept bytes or text, or empty. Kept bytes that are the entry's
    // own (JPEG, TIFF, PNG read by a later decoder, text) are not copied:
    // mKeptIsBytes makes tag 5 refer to mBytes. Read it through Kept(); the
    // current-entry state shares what it gives.
    SharedBytes mKept;
    bool mKeptIsBytes = false;
    const SharedBytes& Kept() const { return mKeptIsBytes ? mBytes : mKept; }

    // For the bound on decoded pictures: when the row was last shown or
    // exported, and the bytes its cached picture and mask occupy.
    std::uint64_t mLastUse = 0;
    std::uint64_t mPictureBytes = 0;

    int Serial() const { return mSerial; }

    // Columns 2 and 3 sort by their number (9 before 10, an empty cell is 0);
    // the others by text.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int mSerial;
};
