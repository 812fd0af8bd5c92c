// Steps through the records of a ZIP archive's central directory, reading
// the directory through a window so that a record costs no system call of
// its own. Results are the reader's codes: 0, -100 past the last entry, -103
// a damaged record.
#pragma once

#include "kit/ZipCentralRecord.h"
#include "kit/ZipEndRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

class ZipArchiveFile;

class ZipDirectoryCursor {
public:
    ZipDirectoryCursor(const ZipArchiveFile& file, const ZipEndRecord::Directory& directory);

    int First();
    int Next();
    // Goes to the record at a position an earlier step reported.
    int GoTo(std::uint64_t position, std::uint64_t index);

    const ZipCentralRecord& Current() const { return mCurrent; }
    std::uint64_t Position() const { return mPosition; }
    std::uint64_t Index() const { return mIndex; }

private:
    int ReadRecord(std::uint64_t position);
    bool View(std::uint64_t at, std::size_t n, std::string_view& out);

    const ZipArchiveFile& mFile;
    ZipEndRecord::Directory mDirectory;
    ZipCentralRecord mCurrent;
    std::uint64_t mPosition = 0;
    std::uint64_t mIndex = 0;
    std::uint64_t mRecordSize = 0;
    std::string mWindow;
    std::uint64_t mWindowAt = 0;
};
