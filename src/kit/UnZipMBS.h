// Reads a ZIP archive (Zip64 included) entry by entry.
//
// Every step records its outcome in Lasterror with minizip's codes: 0 success,
// -100 past the last entry, -102 when the file could not be opened as an
// archive (then every step fails with -102), -103 damaged archive, -105 CRC
// mismatch found on closing an entry that was read to its end.
#pragma once

#include "kit/UnZipFileInfoMBS.h"
#include "platform/FolderItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class ZipArchiveFile;
class ZipDirectoryCursor;
class ZipEntryStream;

class UnZipMBS {
public:
    // Never throws for a file that is no archive, a folder or a missing file.
    explicit UnZipMBS(const FolderItem& file);
    ~UnZipMBS();
    UnZipMBS(const UnZipMBS&) = delete;
    UnZipMBS& operator=(const UnZipMBS&) = delete;

    std::string Comment();  // raw bytes, "" when none
    std::uint64_t Count();  // entries in the directory

    std::int32_t Lasterror = 0;

    void GoToFirstFile();
    void GoToNextFile();
    std::string FileName();  // the current entry's stored path, raw bytes
    std::shared_ptr<UnZipFileInfoMBS> FileInfo();  // nil without a current entry

    // Where the current entry's record lies, so that another reader of the
    // same file can go straight to it.
    struct FilePos {
        std::uint64_t position = 0;
        std::uint64_t index = 0;
    };
    std::optional<FilePos> GetFilePos() const;
    void GoToFilePos(const FilePos& pos);

    // Leaves Lasterror as it was; a failure shows in the next ReadCurrentFile.
    void OpenCurrentFile();
    // Up to n decompressed bytes of the open entry, continuing where the last
    // call stopped, never more than the directory's uncompressed size. Memory
    // is taken at once when the entry's compressed data can fill it, else it
    // grows only as bytes arrive (never to what the directory claims); never
    // past n. Nothing when no byte could be read or the data is damaged.
    std::optional<std::string> ReadCurrentFile(std::uint64_t n);
    // The same into out, using the memory out has reserved when it is enough:
    // one thread can take the memory and another fill it. False when nothing
    // was read (out is then empty).
    bool ReadCurrentFile(std::uint64_t n, std::string& out);
    void CloseCurrentFile();

private:
    bool NoArchive();
    void SetStep(int result);
    void DropOpenEntry();
    bool ReadAtOnce(std::string& out, std::size_t n);
    bool ReadGrowing(std::string& out, std::uint64_t limit);

    std::unique_ptr<ZipArchiveFile> mFile;
    std::uint64_t mShift = 0;
    std::uint64_t mCount = 0;
    std::string mComment;
    std::unique_ptr<ZipDirectoryCursor> mCursor;
    bool mHasCurrent = false;
    UnZipFileInfoMBS mCurrentInfo;  // all but the date
    std::unordered_map<std::uint32_t, QDateTime> mDates;  // by DOS stamp
    std::unique_ptr<ZipEntryStream> mEntry;
    int mOpenResult;
};
