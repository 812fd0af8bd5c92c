// Reads a ZIP archive (Zip64 included) entry by entry, over minizip.
//
// Every step records its outcome in Lasterror with minizip's codes: 0 success,
// -100 past the last entry, -102 when the file could not be opened as an
// archive (then every step fails with -102), -103 damaged archive, -105 CRC
// mismatch found on closing an entry that was read to its end.
#pragma once

#include "kit/UnZipFileInfoMBS.h"
#include "platform/FolderItem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class UnZipMBS {
public:
    // Never throws for a file that is no archive, a folder or a missing file.
    explicit UnZipMBS(const FolderItem& file);
    UnZipMBS(const UnZipMBS&) = delete;
    UnZipMBS& operator=(const UnZipMBS&) = delete;

    std::string Comment();  // raw bytes, "" when none
    std::uint64_t Count();  // entries in the directory

    std::int32_t Lasterror = 0;

    void GoToFirstFile();
    void GoToNextFile();
    std::string FileName();  // the current entry's stored path, raw bytes
    std::shared_ptr<UnZipFileInfoMBS> FileInfo();  // nil without a current entry

    // Leaves Lasterror as it was; a failure shows in the next ReadCurrentFile.
    void OpenCurrentFile();
    // Up to n decompressed bytes of the open entry, continuing where the last
    // call stopped. Memory grows only as bytes arrive (never to what the
    // directory claims), and never past n. Nothing when no byte could be read
    // or the data is damaged.
    std::optional<std::string> ReadCurrentFile(std::uint64_t n);
    void CloseCurrentFile();

private:
    struct Closer {
        void operator()(void* handle) const noexcept;
    };

    bool NoArchive();
    void SetStep(int result);
    void DropOpenEntry();

    std::string mTailComment;
    std::unique_ptr<void, Closer> mZip;
    bool mHasCurrent = false;
    std::string mCurrentName;
    UnZipFileInfoMBS mCurrentInfo;
    unsigned long mCurrentMethod = 0;
    bool mCurrentEncrypted = false;
    bool mEntryOpen = false;
    int mOpenResult;
    std::uint64_t mOpenDeclaredSize = 0;
};
